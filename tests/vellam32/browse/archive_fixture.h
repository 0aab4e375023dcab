// A generated archive for the differential search tests: a few hundred mails
// or forum messages over a small vocabulary (words that share their starts,
// a stop word, a few rare words), with persons, dates, topics and, for a
// forum, sections and threads; written through the record layer and
// word-indexed by the real indexer. Beside the records it keeps what a
// plain reading of each stored text says (its words in order), from which
// the tests work out what every search must find.
//
// The seed is a fixed one, so that every run of the suite searches the same
// data; VELLAMOR_TEST_SEED gives another ("new": a fresh one each run, to
// look for faults the fixed seed misses). Every test prints it, so a failure
// can be run again with the same data and the same searches.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/vellam32/browse/mail_fixture.h"
#include "tests/vmfil32/wordindex/index_fixture.h"
#include "runtime/text/datetime.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/wordindex/indexer.h"

namespace archivetest {

// The seed of this run: VELLAMOR_TEST_SEED (a number, or "new" for a fresh
// one), else the fixed seed; printed.
inline uint64_t testSeed() {
  constexpr uint64_t kFixedSeed = 20261219;
  uint64_t seed = kFixedSeed;
  const char* s = std::getenv("VELLAMOR_TEST_SEED");
  if (s && std::string_view(s) == "new")
    seed = std::random_device{}() ^
           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  else if (s && *s)
    seed = std::strtoull(s, nullptr, 10);
  std::cout << "[ seed     ] VELLAMOR_TEST_SEED=" << seed << std::endl;
  ::testing::Test::RecordProperty("VELLAMOR_TEST_SEED", std::to_string(seed));
  return seed;
}

struct Rng {
  explicit Rng(uint64_t seed) : g(seed) {}
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(g() % static_cast<uint64_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; }
  template <class C>
  const auto& pick(const C& c) {
    return *std::next(std::begin(c), below(static_cast<int>(std::size(c))));
  }
  template <class T>
  T pick(std::initializer_list<T> c) {
    return *std::next(c.begin(), below(static_cast<int>(c.size())));
  }
  std::mt19937_64 g;
};

// The vocabulary with its weights; THE is on the stop list, and the rare
// words stand in a few messages only.
struct Word {
  const char* text;
  int weight;
};
inline constexpr Word kWords[] = {
    {"ARCH", 3},   {"ARCHIVE", 8}, {"ARCHIVED", 4}, {"ARCHIVES", 5}, {"BOGUS", 2},
    {"FCLOSE", 3}, {"MAIL", 20},   {"MAILBOX", 6},  {"MAILER", 4},   {"RED", 12},
    {"REDUCE", 3}, {"CAR", 12},    {"CARD", 5},     {"CARDS", 3},    {"CART", 2},
    {"BLUE", 10},  {"GREEN", 9},   {"HOUSE", 8},    {"HOUSES", 3},   {"PRINT", 6},
    {"PRINTER", 4}, {"LATE", 7},   {"LATER", 5},    {"OX", 4},       {"THE", 25},
};
inline constexpr const char* kRareWords[] = {"ZEBRA", "QUILL", "FCLOSED"};
inline constexpr const char* kStopWord = "THE";
inline constexpr const char* kLastNames[] = {"Owner", "Baker", "Carter", "Dyer", "Evans", "Fisher"};
inline constexpr uint32_t kFirstPerson = 240001;
inline constexpr uint32_t kFirstTopic = 241001, kTopics = 3;
inline constexpr uint32_t kFirstSection = 242001, kSections = 3;
inline constexpr uint32_t kFirstThread = 243001, kThreads = 24;

inline std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The words of a text as the word rules cut the generated texts (letters
// only; every other character generated ends a word), upper-cased.
inline std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text + " ") {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      w += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  return words;
}

struct Message {
  uint32_t id = 0;
  int32_t date = 0, time = 0;
  uint32_t from = 0, to = 0, pair = 0;
  uint32_t thread = 0, section = 0;  // forum
  std::string subject;  // the mail's subject or the thread's heading
  std::string text;
  std::set<uint32_t> topics;
  std::vector<std::string> subjectWords, textWords;
  std::set<std::string> indexed;  // the words the index must hold for it

  bool holds(const std::string& word) const { return indexed.count(word) > 0; }
};

class ArchiveTest : public browsetest::MailBrowseTest {
 protected:
  void TearDown() override {
    if (forum) OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnSections, FnThreads);
    MailBrowseTest::TearDown();
  }
  // A forum database becomes the active one in place of the mail database,
  // whose files are closed first (so that every file is the forum's).
  void useForum() {
    OP_CLOSE(OpCloseCounted, FnMail, FnMsgText, FnPerson, FnCodes, FnSIndex, FnWordList, FnMasIdx);
    forum = true;
    makeForumActive();
  }

  // Persons, topics (and sections and threads), then `count` messages and
  // the word index over them.
  void generate(Rng& rng, int count) {
    prepare(rng);
    addMessages(rng, count);
    index(vm::words::IndexFull);
  }

  // The persons, topics, sections and threads, and the stop list.
  void prepare(Rng& rng) {
    today = rt::today();
    for (uint32_t i = 0; i < std::size(kLastNames); ++i)
      addPerson(kFirstPerson + i, kLastNames[i], "F", std::string(kLastNames[i]) + "@x", 0, 0);
    for (uint32_t t = 0; t < kTopics; ++t)
      addTopic(kFirstTopic + t, "Topic " + std::to_string(t + 1), 0);
    if (forum) {
      for (uint32_t s = 0; s < kSections; ++s)
        addSection(kFirstSection + s, static_cast<uint8_t>(s + 1), "Section " + std::to_string(s),
                   0);
      for (uint32_t t = 0; t < kThreads; ++t) {
        const uint32_t id = kFirstThread + t;
        headings[id] = line(rng, 1, 4, false);
        addThread(id, kFirstSection + static_cast<uint32_t>(rng.below(kSections)), headings[id], 0);
      }
    }
    OP_CLOSE(OpOpenShared, FnStopWords);
    StopWords.clear();
    STO.THEWORD = kStopWord;
    ASSERT_EQ(StopWords.add(), 0);
    OP_CLOSE(OpCloseCounted, FnStopWords);
  }

  // A message as given (its ID, persons, date, subject or thread, text).
  void put(Message m) {
    write(m);
    messages[m.id] = m;
  }

  // Further messages with higher IDs (a later import).
  void addMessages(Rng& rng, int count) {
    for (int i = 0; i < count; ++i) {
      Message m;
      nextId += static_cast<uint32_t>(rng.between(1, 3));
      m.id = nextId;
      m.date = today - rng.below(400);
      m.time = rng.below(8640000);
      m.from = kFirstPerson + static_cast<uint32_t>(rng.below(std::size(kLastNames)));
      do {
        m.to = kFirstPerson + static_cast<uint32_t>(rng.below(std::size(kLastNames)));
      } while (m.to == m.from);
      if (!forum && m.from != kFirstPerson && m.to != kFirstPerson)
        (rng.chance(0.5) ? m.from : m.to) = kFirstPerson;
      m.pair = m.from == kFirstPerson ? m.to : m.from;
      if (forum) {
        m.thread = kFirstThread + static_cast<uint32_t>(rng.below(kThreads));
        m.subject = headings[m.thread];
      } else {
        m.subject = line(rng, 1, 4, true);
      }
      const int lines = rng.between(1, 5);
      for (int l = 0; l < lines; ++l) {
        if (l) m.text += rng.chance(0.3) ? ".\r\n" : "\r\n";
        m.text += line(rng, 2, 10, true);
      }
      for (uint32_t t = 0; t < kTopics; ++t)
        if (rng.chance(0.15)) m.topics.insert(kFirstTopic + t);
      write(m);
      messages[m.id] = m;
    }
  }

  // Messages that go (a purge): their records and topic links.
  void removeMessages(const std::vector<uint32_t>& ids) {
    for (uint32_t id : ids) {
      TXT.MSGNUMBER = id;
      ASSERT_EQ(MsgText.get(TXT_IdKey), 0);
      ASSERT_EQ(MsgText.erase(), 0);
      if (forum) {
        MSG.MSGNUMBER = id;
        ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
        ASSERT_EQ(MsgNmbr.erase(), 0);
      } else {
        MAI.MAILID = id;
        ASSERT_EQ(Mail.get(MAI_IdKey), 0);
        ASSERT_EQ(Mail.erase(), 0);
      }
      for (uint32_t t : messages[id].topics) {
        SIN.ID = t;
        SIN.MSGNUMBER = id;
        ASSERT_EQ(SIndex.get(SIN_IdKey), 0);
        ASSERT_EQ(SIndex.erase(), 0);
      }
      messages.erase(id);
    }
  }

  // Runs the real indexer to its end and checks that the index holds
  // exactly what the texts say.
  void index(uint8_t mode) {
    // A full run over an index asks before it deletes it.
    if (mode == vm::words::IndexFull && book.recsLastTime != 0)
      boxes.answers.push_back(rt::ui::ButtonYes);
    indextest::Host host;
    vm::words::WordIndexer ix(host, mode, book, forum ? KindForum : KindMail);
    indextest::runToEnd(ix);
    ASSERT_TRUE(host.done);
    ASSERT_EQ(ix.result(), 1);
    book = ix.book();
    checkIndex();
  }

  void checkIndex() {
    std::map<std::string, std::set<uint32_t>> expected, stored;
    for (const auto& [id, m] : messages)
      for (const std::string& w : m.indexed) expected[w].insert(id);
    std::map<uint32_t, std::string> byId;
    wordIds.clear();
    counts.clear();
    WordList.set(&WOR_by_WordId);
    while (WordList.next() == 0) {
      byId[WOR.WORDID] = WOR.THEWORD.clip();
      wordIds[WOR.THEWORD.clip()] = WOR.WORDID;
      counts[WOR.THEWORD.clip()] = WOR.WORDCOUNT;
    }
    MasIdx.set(&MAS_by_SysID);
    while (MasIdx.next() == 0) stored[byId[MAS.WORDID]].insert(uint32_t{MAS.SYSID});
    ASSERT_EQ(stored, expected) << "the index differs from the generated texts";
    for (const auto& [w, ids] : expected) {
      ASSERT_EQ(counts[w], static_cast<int32_t>(ids.size())) << w;
    }
  }

  // The messages of the Search file (the last professional search's result).
  static std::set<uint32_t> searchFileIds() {
    std::set<uint32_t> ids;
    OP_CLOSE(OpOpenShared, FnSearch);
    Search.set(&SEA_IdKey);
    while (Search.next() == 0) ids.insert(SEA.ID);
    OP_CLOSE(OpCloseCounted, FnSearch);
    return ids;
  }

  // The messages that hold a word, in ascending ID order (the order of its
  // postings: messages are indexed in the order of their IDs).
  std::vector<uint32_t> postings(const std::string& word) const {
    std::vector<uint32_t> ids;
    for (const auto& [id, m] : messages)
      if (m.holds(word)) ids.push_back(id);
    return ids;
  }
  // A person's last name.
  static std::string nameOf(uint32_t person) { return kLastNames[person - kFirstPerson]; }
  // The words the index holds, sorted.
  std::vector<std::string> vocabulary() const {
    std::set<std::string> all;
    for (const auto& [id, m] : messages) all.insert(m.indexed.begin(), m.indexed.end());
    return {all.begin(), all.end()};
  }
  // A word of the vocabulary (now and then one that no message holds).
  std::string someWord(Rng& rng) const {
    if (rng.chance(0.1)) return rng.pick(kRareWords);
    const std::vector<std::string> v = vocabulary();
    return v.empty() ? std::string("MAIL") : rng.pick(v);
  }

  bool forum = false;
  int32_t today = 0;
  uint32_t nextId = 260000;
  std::map<uint32_t, Message> messages;
  std::map<uint32_t, std::string> headings;  // forum threads
  std::map<std::string, int32_t> wordIds, counts;  // as the word list holds them
  vm::words::IndexBook book;

 private:
  // Words of the vocabulary in mixed case joined by blanks and punctuation.
  static std::string line(Rng& rng, int lo, int hi, bool punctuation) {
    int total = 0;
    for (const Word& w : kWords) total += w.weight;
    std::string s;
    const int n = rng.between(lo, hi);
    for (int i = 0; i < n; ++i) {
      std::string w;
      if (rng.chance(0.003)) {
        w = rng.pick(kRareWords);
      } else {
        int r = rng.below(total);
        for (const Word& x : kWords)
          if ((r -= x.weight) < 0) {
            w = x.text;
            break;
          }
      }
      const int casing = rng.below(20);
      for (size_t k = 0; k < w.size(); ++k)
        if (casing < 12 || (casing < 17 && k > 0))
          w[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(w[k])));
      if (i) s += punctuation ? rng.pick<const char*>({" ", " ", " ", ", ", ". ", " - "}) : " ";
      s += w;
    }
    return s;
  }

  void write(Message& m) {
    m.subjectWords = wordsOf(m.subject);
    m.textWords = wordsOf(m.text);
    for (const auto* list : {&m.subjectWords, &m.textWords})
      for (const std::string& w : *list)
        if (w.size() >= 2 && w != kStopWord) m.indexed.insert(w);
    if (forum) {
      Threads.clear();
      THR.THREADNUMBER = m.thread;
      ASSERT_EQ(Threads.get(THR_ThreadKey), 0);
      m.section = THR.SECSYSID;
      MsgNmbr.clear();
      MSG.MSGNUMBER = m.id;
      MSG.THREADNUMBER = m.thread;
      MSG.SECSYSID = m.section;
      MSG.THREADALPHA = THR.ALPHA.view();
      MSG.FROMID = m.from;
      MSG.FROMALPHA = nameOf(m.from).substr(0, 10);
      MSG.TOID = m.to;
      MSG.TOALPHA = nameOf(m.to).substr(0, 10);
      MSG.DATE = m.date;
      ASSERT_EQ(MsgNmbr.add(), 0);
      MsgText.clear();
      TXT.MSGNUMBER = m.id;
      TXT.DATE = m.date;
      TXT_MsgText = m.text;
      ASSERT_EQ(MsgText.add(), 0);
    } else {
      addMail(m.id, m.date, m.time, m.subject, m.from, m.to, kFirstPerson, 0, m.text);
    }
    for (uint32_t t : m.topics) attachTopic(t, m.id);
  }
};

}  // namespace archivetest
