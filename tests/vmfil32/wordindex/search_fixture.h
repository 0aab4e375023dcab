// A small database with a word index for the search tests: messages with a
// subject and a text, and for each the words the index holds, written
// straight through the record layer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/text/upper.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/wordindex/search_queues.h"

namespace searchtest {

class SearchTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    rt::resetUpperCaseMap();
    for (uint8_t* t : {IsJunkHash, StartWordHash, InWordHash, EndWordHash})
      std::memset(t, 0, 256);
    DefaultWordRules();
    OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnThreads, FnMail, FnWordList, FnMasIdx,
             FnStopWords);
  }
  void TearDown() override {
    OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnThreads, FnMail, FnWordList, FnMasIdx,
             FnStopWords);
    StoreTest::TearDown();
  }

  // A message (forum kind unless `mail`) with its subject, text and the
  // words the index holds for it (upper case). No text record when `text`
  // is null; no header when `header` is false.
  void addMessage(uint32_t id, const std::string& subject, const char* text,
                  const std::vector<std::string>& words, bool mail = false,
                  bool header = true) {
    if (text) {
      MsgText.clear();
      TXT.MSGNUMBER = id;
      TXT_MsgText = text;
      ASSERT_EQ(MsgText.add(), 0);
    }
    if (header && mail) {
      Mail.clear();
      MAI.MAILID = id;
      MAI.SUBJECT = subject;
      ASSERT_EQ(Mail.add(), 0);
    } else if (header) {
      Threads.clear();
      THR.THREADNUMBER = 100000 + id;
      THR.setHEADING(subject);
      ASSERT_EQ(Threads.add(), 0);
      MsgNmbr.clear();
      MSG.MSGNUMBER = id;
      MSG.THREADNUMBER = 100000 + id;
      ASSERT_EQ(MsgNmbr.add(), 0);
    }
    for (const std::string& w : words) addPosting(w, id);
  }

  // One posting of a word; the word's record is added or its count raised.
  void addPosting(const std::string& word, uint32_t id) {
    auto [it, added] = wordIds.try_emplace(word, static_cast<int32_t>(wordIds.size() + 1));
    WordList.clear();
    WOR.THEWORD = word;
    if (added) {
      WOR.WORDID = it->second;
      WOR.WORDCOUNT = 1;
      ASSERT_EQ(WordList.add(), 0);
    } else {
      ASSERT_EQ(WordList.get(WOR_by_theWord), 0);
      WOR.WORDCOUNT = WOR.WORDCOUNT + 1;
      ASSERT_EQ(WordList.put(), 0);
    }
    MAS.SYSID = id;
    MAS.WORDID = static_cast<uint32_t>(it->second);
    ASSERT_EQ(MasIdx.add(), 0);
  }

  void addStopWord(const std::string& word) {
    STO.THEWORD = word;
    ASSERT_EQ(StopWords.add(), 0);
  }

  std::map<std::string, int32_t> wordIds;
};

inline std::string ids(const SearchResultQ& q) {
  std::string s;
  for (const SearchResultEntry& e : q) s += std::to_string(e.SYSID) + " ";
  return s;
}

inline SearchResultQ resultOf(std::initializer_list<uint32_t> idsIn) {
  SearchResultQ q;
  for (uint32_t id : idsIn) q.push_back({id, {}});
  return q;
}

}  // namespace searchtest
