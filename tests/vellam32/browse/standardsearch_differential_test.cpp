// The standard text search against a plain reading of the stored records: a
// generated mail archive and a generated forum, and one search window open
// through a few hundred steps, as a user works it: a search text typed or
// kept, case and whole words, the scope, the direction, the date range, the
// browse's tab and filter changed (partner, sender, receiver, thread,
// section, key word, topic, the search result from its current message),
// Next pressed again and again, the window closed and opened again. Each
// Next must stop at the message that the view's order, the date range and
// the texts say comes next, or at the end of the view.
#include <optional>

#include "tests/vellam32/browse/archive_fixture.h"
#include "vellam32/browse/mailfind.h"
#include "vellam32/browse/prosearch_browse.h"
#include "vellam32/browse/searchstate.h"

namespace {

using archivetest::Message;
using archivetest::Rng;
using archivetest::upper;
using Step = v32::StandardSearch::Step;

// The tabs of the two browses (the mail tab numbers are the mail browse's).
enum ForumTab : uint8_t { FMsgNo = 1, FThread, FSection, FSender, FReceiver, FDate, FKeyWord,
                          FTopic, FSearchTab };

// A key's order on one message: a sequence of parts, each compared as text
// without regard to case or as a number, ascending or descending.
struct Part {
  std::string text;
  int64_t number = 0;
  bool descending = false;
};
using Key = std::vector<Part>;
bool keyLess(const Key& a, const Key& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    const int c = a[i].text != b[i].text ? (a[i].text < b[i].text ? -1 : 1)
                  : a[i].number != b[i].number ? (a[i].number < b[i].number ? -1 : 1)
                                               : 0;
    if (c) return a[i].descending ? c > 0 : c < 0;
  }
  return false;
}
// A text key part: compared without regard to case, trailing blanks ignored.
std::string noCase(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return upper(s);
}
Part text(const std::string& s) { return {noCase(s), 0, false}; }
Part up(int64_t n) { return {{}, n, false}; }
Part down(int64_t n) { return {{}, n, true}; }

class StandardSearchDifferential : public archivetest::ArchiveTest {
 protected:
  void TearDown() override {
    v32::setProSearchRunner(nullptr);
    search.reset();
    OP_CLOSE(OpCloseCounted, FnSearch);
    ArchiveTest::TearDown();
  }

  void run(int steps) {
    generate(rng, 250);
    ASSERT_FALSE(HasFatalFailure());
    // What a professional search left in the Search file.
    OP_CLOSE(OpOpenShared, FnSearch);
    for (const auto& [id, m] : messages)
      if (rng.chance(0.3)) {
        SEA.ID = id;
        ASSERT_EQ(Search.add(), 0);
        searchFile.insert(id);
      }
    changeView();
    openWindow();
    for (int step = 1; step <= steps && !HasFailure(); ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      act();
    }
  }

  // ---- the window and the user -------------------------------------------------

  void openWindow() {
    search.reset();
    search = std::make_unique<v32::StandardSearch>(forum ? v32::SearchKind::Forum
                                                         : v32::SearchKind::Mail);
    from = search->dateFrom();
    to = search->dateTo();
    ASSERT_EQ(to, today);
    int32_t oldest = today;
    for (const auto& [id, m] : messages) oldest = std::min(oldest, m.date);
    ASSERT_EQ(from, oldest);
    forward = true;
    subjectOnly = false;
    pattern.clear();
    stored = context;
    ended = false;
    reset();
  }

  void act() {
    if (rng.chance(0.03)) openWindow();
    if (rng.chance(0.5) || pattern.empty()) {
      pattern = somePattern();
      SearchState.SearchText = pattern;
    }
    if (rng.chance(0.15)) SearchState.MatchCase = SearchState.MatchCase ? 0 : 1;
    if (rng.chance(0.15)) SearchState.WholeWords = SearchState.WholeWords ? 0 : 1;
    if (rng.chance(0.1)) {
      subjectOnly = !subjectOnly;
      search->setScope(subjectOnly ? v32::ScopeSubjectOnly : v32::ScopeSubjectAndText);
    }
    if (rng.chance(0.08)) {
      forward = !forward;
      search->setDirection(forward ? v32::DirectionForward : v32::DirectionBackward);
      reset();
    }
    if (rng.chance(0.08)) {
      const int32_t day = today - rng.below(420);
      if (rng.chance(0.5)) {
        from = day;
        search->setDateFrom(day);
      } else {
        to = day;
        search->setDateTo(day);
      }
    }
    if (rng.chance(0.25)) changeView();
    if (rng.chance(0.05)) newSearchResult();
    next();
  }

  // A professional search stores another result; the browse shows it on its
  // Search tab, from its first message.
  void newSearchResult() {
    std::set<uint32_t> chosen;
    for (uint32_t id : ids())
      if (rng.chance(0.25)) chosen.insert(id);
    if (chosen.empty()) chosen.insert(ids().begin(), std::next(ids().begin()));
    v32::setProSearchRunner([&](ProSearchQueues& q, int32_t) {
      q.results.clear();
      for (uint32_t id : chosen) q.results.push_back({id, {}});
      GlobalResponse = 1;
    });
    v32::BrowseProSearch pro;
    rt::RecordFile& headers = forum ? MsgNmbr : Mail;
    ASSERT_EQ(pro.search(forum ? 1 : 2, false, {&headers, &MasIdx, &SIndex, &Search},
                         [](SearchResultQ&) {}),
              v32::ProSearchOutcome::Found);
    v32::setProSearchRunner(nullptr);
    searchFile = chosen;
    ++results;
    if (forum) {
      context.forum = ContextGroup{};
      context.forum.SORTORDER = FSearchTab;
      context.forum.XMSGID = *chosen.rbegin();
    } else {
      context.mail = MailContextGroup{};
      context.mail.SORTORDER = v32::TabSearch;
      context.mail.XMAILID = *chosen.rbegin();
    }
    storeContext();
  }

  // Next, and the ticks until the scan stops; then the browse shows the hit.
  void next() {
    const uint32_t expected = expectNext();
    ASSERT_TRUE(search->next());
    uint32_t hit = 0;
    for (int i = 0; i < 100000 && hit == 0; ++i) {
      const Step s = search->tick();
      if (s == Step::Hit) hit = SearchState.FoundMsgId;
      if (s == Step::EndOfView) break;
      ASSERT_NE(s, Step::Idle) << "the scan stopped without a hit or the end of the view";
    }
    ASSERT_EQ(hit, expected) << describe() << whereIs(hit) << whereIs(expected);
    if (hit) {
      EXPECT_EQ(search->hitCode(), expectedCode) << describe();
      moveBrowseTo(hit);
    } else {
      EXPECT_TRUE(search->ended());
    }
    EXPECT_EQ(SearchState.NewSearch, newSearch ? 1 : 0);
    EXPECT_EQ(SearchState.SearchText.clip(), pattern) << "the search text as the entry shows it";
  }

  // The browse moves to the hit and stores its context.
  void moveBrowseTo(uint32_t id) {
    if (forum)
      context.forum.XMSGID = id;
    else
      context.mail.XMAILID = id;
    storeContext();
  }

  // ---- the views -------------------------------------------------------------

  uint8_t tabOf(ForumTab f, v32::MailTab m) const {
    return forum ? static_cast<uint8_t>(f) : static_cast<uint8_t>(m);
  }
  struct Contexts {
    MailContextGroup mail;
    ContextGroup forum;
  };
  void storeContext() {
    if (forum)
      Context(ContextStore, context.forum);
    else
      MailContext(ContextStore, context.mail);
  }

  // The user picks another tab, and perhaps a filter on it, and the browse
  // stores its context.
  void changeView() {
    namespace a = archivetest;
    const uint8_t tab = static_cast<uint8_t>(rng.between(1, forum ? 9 : 8));
    const bool filter = rng.chance(0.7);
    const auto one = [&](uint32_t first, size_t count, size_t skip = 0) {
      if (!filter) return uint32_t{0};
      return first + static_cast<uint32_t>(skip + rng.below(static_cast<int>(count - skip)));
    };
    const auto alpha = [&](uint32_t id, size_t n) { return id ? nameOf(id).substr(0, n) : ""; };
    const uint32_t sender = one(a::kFirstPerson, std::size(a::kLastNames));
    const uint32_t receiver = one(a::kFirstPerson, std::size(a::kLastNames));
    const uint32_t topic = one(a::kFirstTopic, a::kTopics);
    uint32_t word = 0;
    if (filter && !wordIds.empty())
      word = static_cast<uint32_t>(rng.pick(wordIds).second);
    const bool onSearch = tab == tabOf(FSearchTab, v32::TabSearch) && !searchFile.empty();
    const uint32_t at = rng.pick(onSearch ? searchFile : ids());
    if (forum) {
      ContextGroup& c = context.forum;
      c = ContextGroup{};
      c.SORTORDER = tab;
      c.XMSGID = at;
      if (tab == FThread && filter) {
        const uint32_t thread = one(a::kFirstThread, a::kThreads);
        c.XTHREADNUMBER = thread;
        c.XTHREADALPHA = headings[thread].substr(0, 10);
      }
      if (tab == FSection) c.XSECSYSID = one(a::kFirstSection, a::kSections);
      if (tab == FSender) c.XSENDID = sender, c.XSENDERALPHA = alpha(sender, 10);
      if (tab == FReceiver) c.XRECEIVEID = receiver, c.XRECEIVERALPHA = alpha(receiver, 10);
      if (tab == FKeyWord) c.XSINDEXID = word;
      if (tab == FTopic) c.XTOPICSID = topic;
    } else {
      MailContextGroup& c = context.mail;
      c = MailContextGroup{};
      c.SORTORDER = tab;
      c.XMAILID = at;
      if (tab == v32::TabPartner) {
        const uint32_t pair = one(a::kFirstPerson, std::size(a::kLastNames), 1);  // not the owner
        c.XPAIRID = pair;
        c.XPAIRALPHA = alpha(pair, 25);
      }
      if (tab == v32::TabSender) c.XSENDID = sender, c.XSENDERALPHA = alpha(sender, 10);
      if (tab == v32::TabReceiver) c.XRECEIVEID = receiver, c.XRECEIVERALPHA = alpha(receiver, 10);
      if (tab == v32::TabKeyWord) c.XSINDEXID = word;
      if (tab == v32::TabTopic) c.XTOPICSID = topic;
    }
    storeContext();
  }

  std::set<uint32_t> ids() const {
    std::set<uint32_t> s;
    for (const auto& [id, m] : messages) s.insert(id);
    return s;
  }

  // A person filter (or a thread's): off, or the same ID and name.
  static bool passes(uint32_t filterId, const std::string& filterName, uint32_t id,
                     const std::string& name) {
    return !filterId || (id == filterId && noCase(name) == noCase(filterName));
  }
  static Key then(Key k, const Key& rest) {
    k.insert(k.end(), rest.begin(), rest.end());
    return k;
  }

  // Where a forum message stands in the view of the stored context, if it
  // is in it: its key in the order the view is walked.
  std::optional<Key> forumKey(const Message& m) const {
    const ContextGroup& c = stored.forum;
    const std::string thread = headings.at(m.thread).substr(0, 10);
    const std::string sender = nameOf(m.from).substr(0, 10), receiver = nameOf(m.to).substr(0, 10);
    switch (c.SORTORDER) {
      case FThread:
        if (!passes(c.XTHREADNUMBER, c.XTHREADALPHA.clip(), m.thread, thread)) return {};
        return Key{text(thread), up(m.thread), up(m.id)};
      case FSection:
        if (m.section != c.XSECSYSID) return {};
        return Key{up(m.section), text(thread), up(m.thread), up(m.id)};
      case FSender:
        if (!passes(c.XSENDID, c.XSENDERALPHA.clip(), m.from, sender)) return {};
        return Key{text(sender), up(m.from), down(m.id)};
      case FReceiver:
        if (!passes(c.XRECEIVEID, c.XRECEIVERALPHA.clip(), m.to, receiver)) return {};
        return Key{text(receiver), up(m.to), down(m.id)};
      case FDate:  // from the date that begins the range in the direction
        if (forward ? m.date > to : m.date < from) return {};
        return Key{down(m.date), down(m.id)};
      default: return Key{down(m.id)};
    }
  }
  std::optional<Key> mailKey(const Message& m) const {
    const MailContextGroup& c = stored.mail;
    const Key when = {down(m.date), down(m.time), down(m.id)};
    const std::string sender = nameOf(m.from).substr(0, 10), receiver = nameOf(m.to).substr(0, 10);
    switch (c.SORTORDER) {
      case v32::TabSubject: return then({text(m.subject)}, when);
      case v32::TabPartner:
        if (!passes(c.XPAIRID, c.XPAIRALPHA.clip(), m.pair, nameOf(m.pair))) return {};
        return then({text(nameOf(m.pair)), up(m.pair)}, when);
      case v32::TabSender:
        if (!passes(c.XSENDID, c.XSENDERALPHA.clip(), m.from, sender)) return {};
        return then({text(sender), up(m.from)}, when);
      case v32::TabReceiver:
        if (!passes(c.XRECEIVEID, c.XRECEIVERALPHA.clip(), m.to, receiver)) return {};
        return then({text(receiver), up(m.to)}, when);
      default: return when;
    }
  }
  // The views of both browses that walk index rows: the postings of the key
  // word, the topic's links, the search result from the current message.
  std::optional<Key> rowKey(const Message& m, bool& rows) const {
    const uint8_t tab = forum ? stored.forum.SORTORDER : stored.mail.SORTORDER;
    const uint32_t current = forum ? stored.forum.XMSGID : stored.mail.XMAILID;
    rows = true;
    if (tab == tabOf(FKeyWord, v32::TabKeyWord)) {
      const uint32_t word = forum ? stored.forum.XSINDEXID : stored.mail.XSINDEXID;
      for (const auto& [w, id] : wordIds)
        if (static_cast<uint32_t>(id) == word && m.holds(w)) return Key{up(m.id)};
      return {};
    }
    if (tab == tabOf(FTopic, v32::TabTopic)) {
      const uint32_t topic = forum ? stored.forum.XTOPICSID : stored.mail.XTOPICSID;
      if (!m.topics.count(topic)) return {};
      return Key{down(m.id)};
    }
    if (tab == tabOf(FSearchTab, v32::TabSearch)) {
      if (!searchFile.count(m.id) || (forward ? m.id > current : m.id <= current)) return {};
      return Key{down(m.id)};
    }
    rows = false;
    return {};
  }

  // The messages of the stored context's view in the walk's order, from its
  // start in the direction.
  std::vector<uint32_t> view() const {
    std::vector<std::pair<Key, uint32_t>> rows;
    for (const auto& [id, m] : messages) {
      bool indexRows = false;
      std::optional<Key> k = rowKey(m, indexRows);
      if (!indexRows) k = forum ? forumKey(m) : mailKey(m);
      if (k) rows.emplace_back(std::move(*k), id);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
    std::vector<uint32_t> v;
    for (const auto& r : rows) v.push_back(r.second);
    if (!forward) std::reverse(v.begin(), v.end());
    return v;
  }

  // ---- the scan as the texts say it goes --------------------------------------

  void reset() {
    walk = view();
    at = 0;
    newSearch = true;
    resultsAtReset = results;
  }

  bool sameView(const Contexts& a, const Contexts& b) const {
    if (forum) {
      const ContextGroup &x = a.forum, &y = b.forum;
      return x.SORTORDER == y.SORTORDER && x.XTHREADNUMBER == y.XTHREADNUMBER &&
             x.XTHREADALPHA == y.XTHREADALPHA && x.XSECSYSID == y.XSECSYSID &&
             x.XSENDID == y.XSENDID && x.XSENDERALPHA == y.XSENDERALPHA &&
             x.XRECEIVEID == y.XRECEIVEID && x.XRECEIVERALPHA == y.XRECEIVERALPHA &&
             x.XSINDEXID == y.XSINDEXID && x.XTOPICSID == y.XTOPICSID;
    }
    const MailContextGroup &x = a.mail, &y = b.mail;
    return x.SORTORDER == y.SORTORDER && x.XPAIRID == y.XPAIRID && x.XPAIRALPHA == y.XPAIRALPHA &&
           x.XSENDID == y.XSENDID && x.XSENDERALPHA == y.XSENDERALPHA &&
           x.XRECEIVEID == y.XRECEIVEID && x.XRECEIVERALPHA == y.XRECEIVERALPHA &&
           x.XSINDEXID == y.XSINDEXID && x.XTOPICSID == y.XTOPICSID;
  }

  // Whether the search text stands in s as the options ask.
  bool standsIn(std::string s) {
    std::string p = pattern;
    if (!SearchState.MatchCase) s = upper(s);
    for (size_t k = s.find(p); k != std::string::npos; k = s.find(p, k + 1)) {
      const auto letter = [&](size_t i) { return std::isalpha(static_cast<unsigned char>(s[i])) != 0; };
      const bool before = k > 0 && letter(k - 1);
      const bool after = k + p.size() < s.size() && letter(k + p.size());
      if (!SearchState.WholeWords || (!before && !after)) return true;
    }
    return false;
  }

  // The message the next Next must stop at, 0 for the end of the view.
  uint32_t expectNext() {
    if (ended) reset();
    ended = false;
    const bool searchTab = (forum ? context.forum.SORTORDER : context.mail.SORTORDER) ==
                           tabOf(FSearchTab, v32::TabSearch);
    // Another result on the Search tab is another view.
    const bool same = sameView(stored, context) && !(searchTab && resultsAtReset != results);
    stored = context;
    if (!same) reset();
    const uint32_t currentAtNext = forum ? stored.forum.XMSGID : stored.mail.XMAILID;
    const bool dateTab = forum && stored.forum.SORTORDER == FDate;
    for (; at < walk.size(); ++at) {
      const Message& m = messages.at(walk[at]);
      if (dateTab && (m.date < from || m.date > to)) break;
      if (m.date < from || m.date > to) continue;
      if (!SearchState.MatchCase) pattern = upper(pattern);
      expectedCode = v32::HitSubject;
      bool hit = standsIn(m.subject);
      if (!hit && !subjectOnly) {
        expectedCode = v32::HitText;
        hit = standsIn(m.text);
      }
      if (!hit) continue;
      ++at;
      if (m.id != currentAtNext) newSearch = false;
      return m.id;
    }
    ended = true;
    reset();
    return 0;
  }

  std::string somePattern() {
    std::string p;
    const Message& m = rng.pick(messages).second;
    const int kind = rng.below(10);
    if (kind < 2 && m.textWords.size() >= 2) {
      const size_t i = static_cast<size_t>(rng.below(static_cast<int>(m.textWords.size() - 1)));
      p = m.textWords[i] + " " + m.textWords[i + 1];  // two words as they may stand
    } else {
      p = someWord(rng);
      if (kind < 5 && p.size() > 3) {  // a piece of a word
        const size_t len = static_cast<size_t>(rng.between(2, static_cast<int>(p.size()) - 1));
        p = p.substr(static_cast<size_t>(rng.below(static_cast<int>(p.size() - len) + 1)), len);
      }
    }
    p = p.substr(0, 20);
    const int casing = rng.below(3);
    for (size_t k = 0; k < p.size(); ++k)
      if (casing == 0 || (casing == 1 && k > 0))
        p[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(p[k])));
    return p;
  }

  // Where a message stands in the walk, for a failure's message.
  std::string whereIs(uint32_t id) const {
    if (!messages.count(id)) return {};
    const auto it = std::find(walk.begin(), walk.end(), id);
    std::string s = "; mail " + std::to_string(id) + " (" +
                    std::to_string(today - messages.at(id).date) + " days old) ";
    if (it == walk.end()) return s + "is not in the view";
    return s + "is row " + std::to_string(it - walk.begin()) + " of " +
           std::to_string(walk.size()) + ", the scan was at " + std::to_string(at);
  }
  std::string describe() const {
    const uint8_t tab = forum ? stored.forum.SORTORDER : stored.mail.SORTORDER;
    return "tab " + std::to_string(tab) + (forward ? " forward" : " backward") + ", \"" + pattern +
           "\"" + (SearchState.MatchCase ? " case" : "") + (SearchState.WholeWords ? " word" : "") +
           (subjectOnly ? " subject only" : "") + ", dates " + std::to_string(today - to) + "-" +
           std::to_string(today - from) + " days ago";
  }

  Rng rng{archivetest::testSeed()};
  std::unique_ptr<v32::StandardSearch> search;
  std::set<uint32_t> searchFile;
  Contexts context, stored;  // the browse's, and the one the scan last took
  std::string pattern;       // as SearchState holds it
  bool forward = true, subjectOnly = false;
  int32_t from = 0, to = 0;
  std::vector<uint32_t> walk;
  size_t at = 0;
  bool ended = false, newSearch = true;
  int results = 0, resultsAtReset = 0;  // professional search results stored
  uint8_t expectedCode = 0;
};

TEST_F(StandardSearchDifferential, MailTabsAndFilters) { run(400); }

TEST_F(StandardSearchDifferential, ForumTabsAndFilters) {
  useForum();
  run(400);
}

}  // namespace
