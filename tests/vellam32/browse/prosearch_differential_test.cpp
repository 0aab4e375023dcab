// The professional search against a plain reading of the stored texts: a
// generated mail archive, word-indexed by the real indexer, and a few hundred
// searches run one after another in one browse, each through the calls the
// search window makes (the word lookup, the STEP 1 list, the OR and AND
// lists, "Not", "Delete", "DeleteAll", "Get Msgs", "Next Block", a phrase,
// the answers to "Search More?", a cancelled lookup or window), now and
// then on the Search tab (within the previous result), with the archive
// growing or re-indexed in between. After each search the Search file, the
// tab, the phrase flag and the hit words are compared with what the texts
// say the search must find, block by block.
#include <deque>

#include "tests/vellam32/browse/archive_fixture.h"
#include "vellam32/browse/forumbrowse.h"
#include "vellam32/browse/mailbrowse.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/wordindex/prosearch_session.h"
#include "vmfil32/wordindex/word_lookup.h"

namespace {

using archivetest::Rng;
using List = vm::ProSearchSession::List;

struct Asked {
  std::string caption, text;
  int answer = 0;
};

// The boxes of the run: "Search More?" and "Too Many Matches" answered at
// random, every other box with its default; all kept in order.
class Boxes : public rt::ui::MessageSink {
 public:
  explicit Boxes(Rng& rng) : rng_(rng), previous_(rt::ui::setMessageSink(this)) {}
  ~Boxes() override { rt::ui::setMessageSink(previous_); }
  Boxes(const Boxes&) = delete;
  Boxes& operator=(const Boxes&) = delete;
  int show(const rt::ui::MessageBox& box) override {
    int answer = box.buttons & -box.buttons;  // the first button
    if (box.caption == "Search More?")
      answer = rng_.chance(0.5) ? rt::ui::ButtonYes : rt::ui::ButtonCancel;
    else if (box.caption == "Too Many Matches")
      answer = rng_.chance(0.8) ? rt::ui::ButtonOk : rt::ui::ButtonCancel;
    asked.push_back({box.caption, box.text, answer});
    return answer;
  }
  bool saw(const std::string& caption) const {
    for (const Asked& a : asked)
      if (a.caption == caption) return true;
    return false;
  }
  std::deque<Asked> asked;

 private:
  Rng& rng_;
  rt::ui::MessageSink* previous_;
};

using Lists = std::map<std::string, bool>;  // word -> NOT

// What the user does in one call of the search window.
enum class Action { Lists, Phrase, NextBlock, Cancel };
struct Plan {
  Action action = Action::Lists;
  bool cancelFirstLookup = false;  // the lookup that comes up at once is cancelled
  bool deleteAll = false;
  int deleteRows = 0, toggleRows = 0;
  bool fromStepOne = false;  // words taken from the STEP 1 list as it stands
  std::vector<std::pair<std::string, bool>> andWords, orWords;  // looked up and added (NOT)
  std::string prefix;  // a starts-with lookup whose words all go to one list
  bool prefixToAnd = false;
  std::vector<std::string> phrase;
  bool nextInLookup = false;  // continuing: "Next" in the lookup that came up
};

// How a call ended.
enum class Ran { Nothing, NewSearch, Continued };

// Where a paused search stands: the driving word, or the OR words in list
// order, and the posting last read.
struct Stream {
  bool andDrives = true;
  std::vector<std::string> words;
  size_t word = 0;
  uint32_t after = 0;
};

class ProSearchDifferential : public archivetest::ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    OP_CLOSE(OpOpenShared, FnStopWords);
  }
  void TearDown() override {
    v32::setProSearchRunner(nullptr);
    vm::setFinderRunner({});
    OP_CLOSE(OpCloseCounted, FnStopWords);
    ArchiveTest::TearDown();
  }

  // ---- the user at the search window -------------------------------------------

  void window(ProSearchQueues& q, int32_t type) {
    GlobalRequest = 0;
    GlobalResponse = 2;
    ASSERT_FALSE(vm::wordIndexBusy());
    OP_CLOSE(OpOpenShared, FnMsgText, FnMasIdx, FnWordList);
    vm::ProSearchSession session(q, type);
    session.begin();
    EXPECT_EQ(q.state.PHRASEMODE != 0, phraseMode) << "the phrase flag carried over";
    if (rebuilt) {
      // After a rebuilt index a paused search may go on only where its
      // postings stayed where they were.
      EXPECT_TRUE(canContinue || !session.nextBlockEnabled()) << "Next Block after a rebuild";
      canContinue = session.nextBlockEnabled();
      rebuilt = false;
    }
    EXPECT_EQ(session.nextBlockEnabled(), canContinue) << "Next Block";
    const bool lookupFirst = session.lookupFirst();
    EXPECT_EQ(lookupFirst, phraseMode || !canContinue);
    ran = Ran::Nothing;
    const int result = play(session, q, lookupFirst);
    session.finish(result);
    if (result == 2) ran = Ran::Nothing;
    OP_CLOSE(OpCloseCounted, FnMsgText, FnMasIdx, FnWordList);
  }

  // The user's steps in the window; the result it closes with.
  int play(vm::ProSearchSession& session, ProSearchQueues& q, bool lookupFirst) {
    if (lookupFirst && (plan.cancelFirstLookup || plan.action == Action::NextBlock ||
                        plan.action == Action::Cancel)) {
      if (plan.action == Action::NextBlock && plan.nextInLookup && session.nextBlockEnabled()) {
        vm::FoundWordQ found;
        vm::WordLookup lookup(found, info, q.state, q.phrase);
        EXPECT_TRUE(lookup.open());
        EXPECT_EQ(lookup.controls().next, q.state.PHRASEMODE != 0);
        lookup.next();
        ran = Ran::Continued;
        return session.lookupDone(found);
      }
      cancelledLookup(q);
    }
    switch (plan.action) {
      case Action::NextBlock:
        if (!session.nextBlockEnabled()) return 2;
        ran = Ran::Continued;
        return session.nextBlock() ? 1 : 2;
      case Action::Phrase: {
        const int r = lookUp(session, q, plan.phrase, true, true);
        if (r <= 0) return 2;  // the lookup failed: the user gives up
        // The phrase's indexed words make the AND list; the search ran.
        orList.clear();
        andList.clear();
        for (const std::string& w : plan.phrase)
          if (w != archivetest::kStopWord) andList[w] = false;
        EXPECT_EQ(listOf(session.andQ), andList);
        EXPECT_TRUE(session.orQ.empty());
        ran = Ran::NewSearch;
        phraseSearch = true;
        return r;
      }
      case Action::Cancel:
      case Action::Lists: break;
    }
    buildLists(session, q);
    EXPECT_EQ(listOf(session.andQ), andList);
    EXPECT_EQ(listOf(session.orQ), orList);
    if (plan.action == Action::Cancel || !session.listsPresent()) return 2;
    ran = Ran::NewSearch;
    phraseSearch = false;
    return session.getMessages() ? 1 : 2;
  }

  void cancelledLookup(ProSearchQueues& q) {
    vm::FoundWordQ found;
    vm::WordLookup lookup(found, info, q.state, q.phrase);
    EXPECT_TRUE(lookup.open());
  }

  // "Insert": the lookup dialog with a line. 0 when it did not close with
  // response 1 (the user then cancels it), -1 when the search window stays
  // open after it, else the result the window closes with.
  int lookUp(vm::ProSearchSession& session, ProSearchQueues& q,
             const std::vector<std::string>& words, bool wholeWord, bool phrase) {
    vm::FoundWordQ found;
    vm::WordLookup lookup(found, info, q.state, q.phrase);
    if (!lookup.open()) return 0;
    lookup.setPhrase(phrase);
    lookup.wholeWord = wholeWord;
    lookup.startsWith = true;
    std::string line;
    for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lookup.setLine(line);
    if (!lookup.ok() || lookup.result() != 1) return 0;
    const int r = session.lookupDone(found);
    // The STEP 1 list: the indexed words typed, or those that start so.
    std::set<std::string> expected, shown;
    for (const std::string& w : vocabulary())
      for (const std::string& typed : words)
        if (wholeWord ? w == typed : w.rfind(typed, 0) == 0) expected.insert(w);
    for (const SearchWordEntry& e : q.words) shown.insert(e.THEWORD.clip());
    if (!expected.empty()) {
      EXPECT_EQ(shown, expected) << "STEP 1 after looking up " << line;
    }
    return r == 0 ? -1 : r;
  }

  static Lists listOf(const SearchListQ& q) {
    Lists l;
    for (const SearchListEntry& e : q) l[e.THEWORD.clip()] = !e.CONDITION.blank();
    return l;
  }

  // Marks one row (the selection sets the marks) and makes its list current.
  static void markOnly(vm::ProSearchSession& session, List list, size_t row) {
    SearchListQ& rows = list == List::Or ? session.orQ : session.andQ;
    for (SearchListEntry& e : rows) e.MARKFLAG = 0;
    rows[row].MARKFLAG = 1;
    session.current = list;
  }
  static void markWord(ProSearchQueues& q, size_t row) {
    for (SearchWordEntry& w : q.words) w.MARKFLAG = 0;
    q.words[row].MARKFLAG = 1;
  }
  // Takes a STEP 1 row to a list as "OR ---->" or "AND ---->" does.
  void take(vm::ProSearchSession& session, ProSearchQueues& q, size_t row, List list,
            bool negate) {
    markWord(q, row);
    const std::string word = q.words[row].THEWORD.clip();
    ASSERT_TRUE(session.takeWords(list));
    Lists& model = list == List::Or ? orList : andList;
    if (model.count(word)) return;  // already in the list: nothing added
    model[word] = false;
    if (!negate) return;
    SearchListQ& rows = list == List::Or ? session.orQ : session.andQ;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].THEWORD.clip() == word) markOnly(session, list, i);
    ASSERT_TRUE(session.toggleNot());
    model[word] = true;
  }

  void buildLists(vm::ProSearchSession& session, ProSearchQueues& q) {
    if (plan.deleteAll && session.listsPresent()) {
      session.deleteAll();
      andList.clear();
      orList.clear();
    }
    for (int k = 0; k < plan.deleteRows + plan.toggleRows; ++k) {
      const List list = rng.chance(0.5) ? List::Or : List::And;
      SearchListQ& rows = list == List::Or ? session.orQ : session.andQ;
      Lists& model = list == List::Or ? orList : andList;
      if (rows.empty()) continue;
      const size_t row = static_cast<size_t>(rng.below(static_cast<int>(rows.size())));
      const std::string word = rows[row].THEWORD.clip();
      markOnly(session, list, row);
      if (k < plan.deleteRows) {
        ASSERT_TRUE(session.deleteMarked());
        model.erase(word);
      } else {
        ASSERT_TRUE(session.toggleNot());
        model[word] = !model[word];
      }
    }
    if (plan.fromStepOne)
      for (int k = rng.between(1, 3); k > 0 && !q.words.empty(); --k)
        take(session, q, static_cast<size_t>(rng.below(static_cast<int>(q.words.size()))),
             rng.chance(0.7) ? List::Or : List::And, false);
    std::vector<std::string> typed;
    for (const auto* words : {&plan.andWords, &plan.orWords})
      for (const auto& [w, negate] : *words) typed.push_back(w);
    if (!typed.empty() && lookUp(session, q, typed, true, false) != 0) {
      for (const auto* words : {&plan.andWords, &plan.orWords})
        for (const auto& [w, negate] : *words)
          for (size_t i = 0; i < q.words.size(); ++i)
            if (q.words[i].THEWORD.clip() == w)
              take(session, q, i, words == &plan.andWords ? List::And : List::Or, negate);
    }
    if (!plan.prefix.empty() && lookUp(session, q, {plan.prefix}, false, false) != 0 &&
        !q.words.empty()) {
      session.selectAll();
      const List list = plan.prefixToAnd ? List::And : List::Or;
      Lists& model = plan.prefixToAnd ? andList : orList;
      for (const SearchWordEntry& w : q.words) model.try_emplace(w.THEWORD.clip(), false);
      ASSERT_TRUE(session.takeWords(list));
    }
  }

  Plan makePlan() {
    Plan p;
    p.cancelFirstLookup = rng.chance(0.4);
    const int roll = rng.below(100);
    if (canContinue && roll < 35) {
      p.action = Action::NextBlock;
      p.nextInLookup = rng.chance(0.5);
      return p;
    }
    if (roll >= 35 && roll < 50) {
      p.action = Action::Phrase;
      p.phrase = somePhrase();
      return p;
    }
    p.action = roll < 53 ? Action::Cancel : Action::Lists;
    p.deleteAll = rng.chance(0.5);
    p.deleteRows = rng.chance(0.2) ? 1 : 0;
    p.toggleRows = rng.chance(0.2) ? 1 : 0;
    p.fromStepOne = rng.chance(0.25);
    if (rng.chance(0.3)) {
      // No lookup: the lists as they stand, perhaps with words of STEP 1.
      p.deleteAll = p.deleteAll && rng.chance(0.5);
      p.fromStepOne = p.fromStepOne || rng.chance(0.5);
      return p;
    }
    if (rng.chance(0.2)) {
      const std::string w = someWord(rng);
      const int length = rng.between(2, std::max<int>(2, static_cast<int>(w.size())));
      p.prefix = w.substr(0, static_cast<size_t>(length));
      p.prefixToAnd = rng.chance(0.3);
    }
    for (int k = rng.between(p.prefix.empty() ? 1 : 0, 3); k > 0; --k)
      p.orWords.emplace_back(someWord(rng), rng.chance(0.15));
    for (int k = rng.between(0, 3); k > 0; --k)
      p.andWords.emplace_back(someWord(rng), rng.chance(0.3));
    return p;
  }

  // Two or three words in a row out of a message now and then, else words
  // of the vocabulary (with the stop word at times).
  std::vector<std::string> somePhrase() {
    std::vector<std::string> p;
    if (rng.chance(0.6) && !messages.empty()) {
      const archivetest::Message& m =
          std::next(messages.begin(), rng.below(static_cast<int>(messages.size())))->second;
      const auto& words = rng.chance(0.3) ? m.subjectWords : m.textWords;
      if (words.size() >= 2) {
        const size_t n = static_cast<size_t>(rng.between(2, 3));
        const size_t at = static_cast<size_t>(rng.below(static_cast<int>(words.size() - 1)));
        for (size_t i = at; i < words.size() && i < at + n; ++i) p.push_back(words[i]);
        return p;
      }
    }
    for (int k = rng.between(2, 3); k > 0; --k)
      p.push_back(rng.chance(0.15) ? std::string(archivetest::kStopWord) : someWord(rng));
    return p;
  }

  // ---- what the texts say ------------------------------------------------------

  bool holds(const Lists& list, uint32_t id, bool any) const {
    const archivetest::Message& m = messages.at(id);
    if (list.empty()) return true;
    for (const auto& [w, negate] : list) {
      const bool ok = m.holds(w) != negate;
      if (any && ok) return true;
      if (!any && !ok) return false;
    }
    return !any;
  }
  bool matches(uint32_t id) const {
    return messages.count(id) && holds(andList, id, false) && holds(orList, id, true);
  }
  static bool inOrder(const std::vector<std::string>& words,
                      const std::vector<std::string>& phrase) {
    return std::search(words.begin(), words.end(), phrase.begin(), phrase.end()) != words.end();
  }

  const Asked* nextAsked() {
    while (!sink_->asked.empty()) {
      const Asked& a = sink_->asked.front();
      if (a.caption == "Search More?" || a.caption == "Too Many Matches") return &a;
      sink_->asked.pop_front();
    }
    return nullptr;
  }

  // The messages one call finds: the blocks of the driving word(s) with the
  // conditions tested, as many as the answers to "Search More?" let run.
  std::set<uint32_t> blocks(int n, bool& paused) {
    std::set<uint32_t> found;
    for (;;) {
      std::vector<uint32_t> block;
      paused = false;
      for (; stream.word < stream.words.size(); ++stream.word, stream.after = 0) {
        for (uint32_t id : postings(stream.words[stream.word])) {
          if (id <= stream.after) continue;
          if (static_cast<int>(block.size()) >= n) {
            paused = true;
            break;
          }
          stream.after = id;
          if (!stream.andDrives &&
              (found.count(id) || std::find(block.begin(), block.end(), id) != block.end()))
            continue;
          block.push_back(id);
        }
        if (paused) break;
      }
      for (uint32_t id : block)
        if (matches(id)) found.insert(id);
      if (!paused) return found;
      const Asked* a = nextAsked();
      if (!a || a->caption != "Search More?") {
        ADD_FAILURE() << "no \"Search More?\" after a full block of " << n;
        return found;
      }
      EXPECT_EQ(a->text.substr(0, a->text.find(' ')),
                found.empty() ? std::string("No") : std::to_string(found.size()));
      const bool more = a->answer == rt::ui::ButtonYes;
      sink_->asked.pop_front();
      if (!more) return found;
    }
  }

  // A new search over the lists: the driving side, then the blocks; or the
  // walk of the newest messages when no word can drive.
  std::set<uint32_t> newSearch(int n, bool& paused, bool& notOnly) {
    paused = notOnly = false;
    stream = Stream{};
    int32_t andCount = 0, orCount = 0;
    std::string driver;
    for (const auto& [w, negate] : andList) {
      const auto c = static_cast<int32_t>(postings(w).size());
      if (!negate && (driver.empty() || c < andCount)) driver = w, andCount = c;
    }
    for (const auto& [w, negate] : orList) {
      if (negate) {
        orCount = 0;
        break;
      }
      orCount += static_cast<int32_t>(postings(w).size());
    }
    if (andCount == 0 && orCount == 0) {
      notOnly = true;
      const Asked* a = nextAsked();
      if (!a || a->caption != "Too Many Matches") {
        ADD_FAILURE() << "no \"Too Many Matches\" for a search without a positive word";
        return {};
      }
      const bool calledOff = a->answer != rt::ui::ButtonOk;
      sink_->asked.pop_front();
      std::set<uint32_t> found;
      if (!calledOff)
        for (const auto& [id, m] : messages)
          if (matches(id)) found.insert(id);
      return found;
    }
    stream.andDrives = orCount == 0 || (andCount != 0 && andCount <= orCount);
    if (stream.andDrives)
      stream.words = {driver};
    else
      for (const auto& [w, negate] : orList) stream.words.push_back(w);
    return blocks(n, paused);
  }

  std::set<uint32_t> phraseFiltered(std::set<uint32_t> found) const {
    std::erase_if(found, [&](uint32_t id) {
      const archivetest::Message& m = messages.at(id);
      return !inOrder(m.subjectWords, phrase) && !inOrder(m.textWords, phrase);
    });
    return found;
  }

  // ---- the run -----------------------------------------------------------------


  // The archive changes between two searches: more mails indexed by a
  // partial run, or some purged and the index rebuilt (the word IDs change).
  void changeArchive() {
    std::map<std::string, int32_t> before = wordIds;
    if (rng.chance(0.5)) {
      addMessages(rng, 15);
      index(vm::words::IndexPartial);
    } else {
      std::vector<uint32_t> gone;
      for (const auto& [id, m] : messages)
        if (rng.chance(0.05)) gone.push_back(id);
      removeMessages(gone);
      addMessages(rng, 5);
      index(vm::words::IndexFull);
      rebuilt = true;
    }
    for (const Lists* l : {&andList, &orList})
      for (const auto& [w, negate] : *l)
        if (before[w] != wordIds[w]) canContinue = false;
  }

  // One search from the browse: from its first tab, or from its Search tab
  // (within the previous result).
  template <class Browse>
  void search(Browse& b, int call) {
    const uint8_t searchTab = forum ? uint8_t{v32::ForumSearch} : uint8_t{v32::TabSearch};
    const uint8_t firstTab = forum ? uint8_t{v32::ForumMsgNo} : uint8_t{v32::TabDate};
    SCOPED_TRACE("search " + std::to_string(call));
    const int n = rng.pick<int>({3, 11, 40, 10000});
    std::string text;
    uint8_t byteValue = 0;
    int32_t block = n;
    ASSERT_EQ(LPVars(DirSet, WordSearchPause, text, byteValue, block), 1);
    const bool withinPrevious = b.searchTabShown() && rng.chance(0.4);
    b.selectTab(withinPrevious ? searchTab : firstTab);
    ASSERT_EQ(b.tab(), withinPrevious ? searchTab : firstTab);
    plan = makePlan();
    Boxes sink(rng);
    sink_ = &sink;
    ProSearchQueues& q = b.proSearch().queues();
    const std::vector<std::string> phraseBefore = phraseWordsOf(q.phrase);
    const size_t hitsBefore = q.hitWords.size();
    b.professionalSearch();
    SCOPED_TRACE(describe(n, withinPrevious));

    // What the texts say this call must have found.
    std::set<uint32_t> found;
    bool paused = false, notOnly = false;
    if (ran == Ran::NewSearch) {
      if (phraseSearch) phrase = plan.phrase;
      found = newSearch(n, paused, notOnly);
      if (phraseSearch) found = phraseFiltered(found);
      searchPhrase = phraseSearch;
    } else if (ran == Ran::Continued) {
      found = blocks(n, paused);
      if (searchPhrase) found = phraseFiltered(found);
    } else {
      // Cancelled: the lists and any paused search are gone; the browse
      // highlights as it did.
      andList.clear();
      orList.clear();
      canContinue = false;
      EXPECT_EQ(phraseWordsOf(q.phrase), phraseBefore);
      EXPECT_EQ(q.hitWords.size(), hitsBefore);
    }
    if (ran != Ran::Nothing) {
      canContinue = paused && !found.empty();
      if (!found.empty()) phraseMode = searchPhrase;
      EXPECT_EQ(sink.saw("No Matches"), found.empty() && !notOnly);
      if (!found.empty() && searchPhrase) {
        EXPECT_EQ(phraseWordsOf(q.phrase), phrase);
      }
      if (!found.empty() && !searchPhrase) {
        std::set<std::string> positive;
        for (const Lists* l : {&andList, &orList})
          for (const auto& [w, negate] : *l)
            if (!negate) positive.insert(w);
        for (const HitWordEntry& h : q.hitWords)
          EXPECT_TRUE(positive.count(h.THEWORD.clip())) << "hit word " << h.THEWORD.clip();
        // A mail found through a word it holds shows a hit (a NOT entry of
        // the OR list can find a mail without any).
        for (uint32_t id : found) {
          bool holdsWord = false, holdsHit = false;
          for (const std::string& w : positive) holdsWord = holdsWord || messages.at(id).holds(w);
          for (const HitWordEntry& h : q.hitWords)
            holdsHit = holdsHit || messages.at(id).holds(h.THEWORD.clip());
          EXPECT_EQ(holdsHit, holdsWord) << "mail " << id << ": its hits";
        }
      }
      // The browse: within the previous result on the Search tab.
      if (withinPrevious)
        std::erase_if(found, [&](uint32_t id) { return !shownResult.count(id); });
      if (!found.empty()) {
        shownResult = found;
        tabShown = true;
      } else if (withinPrevious) {
        shownResult.clear();
        tabShown = false;
      } else {
        tabShown = false;
      }
      EXPECT_EQ(sink.saw(" Search failed!"), found.empty() && withinPrevious);
    }
    EXPECT_EQ(q.state.PHRASEMODE != 0, phraseMode) << "the phrase flag the browse highlights by";
    EXPECT_EQ(b.searchTabShown(), tabShown);
    EXPECT_EQ(searchFileIds(), shownResult) << "the Search file";
    sink_ = nullptr;
  }

  // The call in a line for a failure's trace.
  std::string describe(int n, bool withinPrevious) const {
    static const char* const kRan[] = {"nothing", "new search", "continued"};
    std::string s = std::string(kRan[static_cast<int>(ran)]) + (phraseSearch ? " (phrase)" : "");
    s += ", block " + std::to_string(n) + (withinPrevious ? ", within the previous" : "") + "; AND:";
    for (const auto& [w, negate] : andList) s += (negate ? " NOT " : " ") + w;
    s += "; OR:";
    for (const auto& [w, negate] : orList) s += (negate ? " NOT " : " ") + w;
    if (!phrase.empty()) {
      s += "; phrase:";
      for (const std::string& w : phrase) s += " " + w;
    }
    return s;
  }

  static std::vector<std::string> phraseWordsOf(const PhraseWordQ& q) {
    std::vector<std::string> words;
    for (const PhraseWordEntry& e : q) words.push_back(e.LPWORD.clip());
    return words;
  }

  Rng rng{archivetest::testSeed()};
  vm::WordListScanInfo info;
  Boxes* sink_ = nullptr;
  Plan plan;
  Ran ran = Ran::Nothing;
  bool phraseSearch = false;  // the search of this call is a phrase search
  bool searchPhrase = false;  // the paused or last search was one
  // The model: the lists as the user built them, the phrase, the paused
  // search, what the browse shows.
  Lists andList, orList;
  std::vector<std::string> phrase;
  bool phraseMode = false;
  bool canContinue = false;
  bool rebuilt = false;  // the index was rebuilt since the last call
  Stream stream;
  std::set<uint32_t> shownResult;
  bool tabShown = false;

  template <class Browse>
  void session() {
    generate(rng, 300);
    ASSERT_FALSE(HasFatalFailure());
    vm::setFinderRunner([](vm::KeywordFinder& f) {
      while (!f.step()) {
      }
      return 1;
    });
    v32::setProSearchRunner([this](ProSearchQueues& q, int32_t type) {
      EXPECT_EQ(type, forum ? 1 : 2);
      window(q, type);
    });
    Browse b;
    b.open();
    for (int call = 1; call <= 300 && !HasFailure(); ++call) {
      if (call % 60 == 0) {
        changeArchive();
        ASSERT_FALSE(HasFatalFailure());
      }
      search(b, call);
    }
  }
};

TEST_F(ProSearchDifferential, EverySearchOfAMailSessionFindsWhatTheTextsHold) {
  session<v32::MailBrowse>();
}

TEST_F(ProSearchDifferential, EverySearchOfAForumSessionFindsWhatTheTextsHold) {
  useForum();
  session<v32::ForumBrowse>();
}

}  // namespace
