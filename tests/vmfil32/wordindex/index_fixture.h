// A forum (or mail) database with messages written straight through the
// record layer, and a headless host that drives the word indexer.
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/fixup.h"
#include "vmfil32/wordindex/indexer.h"

namespace indextest {

constexpr uint32_t kDatabase = 500;

struct Host : vm::words::IndexerHost {
  std::vector<std::string> statuses;
  bool done = false, breakEnabled = true, cleanup = false;
  int64_t count = 0, total = 0;
  void showStatus(const std::string& t) override { statuses.push_back(t); }
  void showCounters(int64_t c, int64_t t) override { count = c, total = t; }
  void showCleanup(bool on) override { cleanup = on; }
  void enableBreak(bool on) override { breakEnabled = on; }
  void postToSelf(int) override {}
  void runTimer(bool) override {}
  void jobEnded() override { done = true; }
  bool saw(const std::string& s) const {
    for (const auto& x : statuses)
      if (x == s) return true;
    return false;
  }
};

using Index = std::map<std::string, std::set<uint32_t>>;  // word -> messages

// Opens the run and ticks it to its end. The keys left to the end are built
// on a thread of their own, which takes its time on a loaded machine: the
// ticks pause once the run waits, for at most two minutes.
inline void runToEnd(vm::words::WordIndexer& ix) {
  ix.start();
  ix.open();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (int i = 0; !ix.ended() && std::chrono::steady_clock::now() < deadline; ++i) {
    ix.tick();
    if (i > 1000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class IndexTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    std::string t;
    uint8_t b = 0;
    int32_t l = 0;
    LPVars(DirLoad, 0, t, b, l);
    Mem.ForumNumber = kDatabase;
    Mem.ForumType = kind;
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.ID = kDatabase;
    FOR.DIRNUMBER = 1;
    FOR.TYPE = kind;
    FOR.DESCRIPTION = "Test base";
    Forums.add();
    OP_CLOSE(OpCloseCounted, FnForums);
    OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnThreads, FnMail);
    Threads.clear();
    THR.THREADNUMBER = 77;
    THR.setHEADING("Thread heading words");
    Threads.add();
  }

  // A message of thread 77 (its heading is indexed with it); of no thread
  // when `thread` is 0.
  void addMessage(uint32_t id, const std::string& text, bool header = true, uint32_t thread = 77) {
    if (header) {
      MsgNmbr.clear();
      MSG.MSGNUMBER = id;
      MSG.THREADNUMBER = thread;
      ASSERT_EQ(MsgNmbr.add(), 0);
    }
    MsgText.clear();
    TXT.MSGNUMBER = id;
    TXT_MsgText = text;
    ASSERT_EQ(MsgText.add(), 0);
  }

  void addMail(uint32_t id, const std::string& subject, const std::string& text) {
    Mail.clear();
    MAI.MAILID = id;
    MAI.SUBJECT = subject;
    ASSERT_EQ(Mail.add(), 0);
    MsgText.clear();
    TXT.MSGNUMBER = id;
    TXT_MsgText = text;
    ASSERT_EQ(MsgText.add(), 0);
  }

  int64_t textPosition(uint32_t id) {
    TXT.MSGNUMBER = id;
    EXPECT_EQ(MsgText.get(TXT_IdKey), 0);
    return MsgText.position();
  }

  // Runs the indexer to its end, with the bookkeeping of the Forums record.
  uint8_t run(uint8_t mode, vm::words::IndexerLimits limits = {}) {
    host = Host{};
    vm::words::WordIndexer ix(host, mode, book, kind, limits);
    runToEnd(ix);
    EXPECT_TRUE(host.done);
    book = ix.book();
    return ix.result();
  }

  // The index as stored: word -> messages; and each word's stored count.
  Index stored(std::map<std::string, int32_t>* counts = nullptr) {
    OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
    std::map<uint32_t, std::string> words;
    WordList.set(&WOR_by_WordId);
    while (WordList.next() == 0) {
      words[uint32_t(WOR.WORDID)] = WOR.THEWORD.clip();
      if (counts) (*counts)[WOR.THEWORD.clip()] = WOR.WORDCOUNT;
    }
    Index index;
    MasIdx.set(&MAS_by_SysID);
    while (MasIdx.next() == 0) {
      uint32_t w = MAS.WORDID;
      index[words.count(w) ? words[w] : "#" + std::to_string(w)].insert(uint32_t{MAS.SYSID});
    }
    OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
    return index;
  }

  // Every stored count is the number of the word's messages.
  void expectConsistent() {
    std::map<std::string, int32_t> counts;
    Index index = stored(&counts);
    for (const auto& [word, messages] : index)
      EXPECT_EQ(counts[word], static_cast<int32_t>(messages.size())) << word;
    for (const auto& [word, count] : counts) EXPECT_EQ(index[word].size(), size_t(count)) << word;
  }

  // The words go to the purge list, as the word list window puts them
  // there; their ids.
  std::vector<int32_t> purge(const std::vector<std::string>& words) {
    std::vector<int32_t> ids;
    OP_CLOSE(OpOpenShared, FnWordList, FnPurgeIdx);
    for (const std::string& word : words) {
      WOR.THEWORD = word;
      EXPECT_EQ(WordList.get(WOR_by_theWord), 0) << word;
      ids.push_back(WOR.WORDID);
      PurgeIdx.clear();
      PUR.WORDID = WOR.WORDID;
      EXPECT_EQ(PurgeIdx.add(), 0);
    }
    OP_CLOSE(OpCloseCounted, FnWordList, FnPurgeIdx);
    return ids;
  }

  // The words waiting in the purge list.
  static int64_t purgeListed() {
    OP_CLOSE(OpOpenShared, FnPurgeIdx);
    const int64_t n = PurgeIdx.records();
    OP_CLOSE(OpCloseCounted, FnPurgeIdx);
    return n;
  }

  // Runs SQL on the word-index store, as another program would.
  void sql(const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root + "/words/F1/vellamor.db").c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }

  // The rows of one table of the word-index store, as another program counts them.
  int64_t rows(const std::string& table) {
    sqlite3* db = nullptr;
    int64_t n = -1;
    if (sqlite3_open((root + "/words/F1/vellamor.db").c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
  }

  uint8_t kind = 1;
  Host host;
  vm::words::IndexBook book;
};

}  // namespace indextest
