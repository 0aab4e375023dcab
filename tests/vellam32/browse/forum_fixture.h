// The forum browse tests' common ground: the mail browse fixture's program
// directory, with an active forum database instead, and a builder that
// writes sections, threads and message headers through the record layer.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/browse/forumbrowse.h"
#include "vmfil32/store/forum_files.h"

namespace browsetest {

class ForumBrowseTest : public MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    makeForumActive();
  }
  void TearDown() override {
    OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnSections, FnThreads, FnMsgText, FnPerson, FnCodes,
             FnSIndex, FnWordList, FnMasIdx);
    MailBrowseTest::TearDown();
  }

  // A message of a thread (its section and heading taken from the thread).
  static void addMessage(uint32_t id, uint32_t thread, uint32_t from, uint32_t to, int32_t date,
                         uint32_t replyTo = 0, uint8_t mark = 0, const std::string& text = {}) {
    Threads.clear();
    THR.THREADNUMBER = thread;
    const bool known = Threads.get(THR_ThreadKey) == 0;
    MsgNmbr.clear();
    MSG.MSGNUMBER = id;
    MSG.THREADNUMBER = thread;
    MSG.SECSYSID = known ? uint32_t{THR.SECSYSID} : 0;
    MSG.THREADALPHA = known ? THR.ALPHA.view() : std::string_view();
    MSG.FROMID = from;
    MSG.FROMALPHA = lastName(from).substr(0, 10);
    MSG.TOID = to;
    MSG.TOALPHA = lastName(to).substr(0, 10);
    MSG.DATE = date;
    MSG.REFNUMBER = replyTo;
    MSG.DUMMY = mark;
    ASSERT_EQ(MsgNmbr.add(), 0);
    if (!text.empty()) addText(id, text);
  }
  // The same from a table of rows.
  struct MessageRow {
    uint32_t id, thread, from, to;
    int32_t date;
    uint32_t replyTo = 0;
    uint8_t mark = 0;
    std::string text;
  };
  static void addMessages(std::initializer_list<MessageRow> rows) {
    for (const MessageRow& m : rows) addMessage(m.id, m.thread, m.from, m.to, m.date, m.replyTo, m.mark, m.text);
  }
  static std::vector<uint32_t> shown(v32::ForumBrowse& b) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < b.list().rows(); ++i)
      ids.push_back(std::any_cast<v32::ForumRowData>(b.list().row(i).data).MSGNUMBER);
    return ids;
  }
  static void selectMessage(v32::ForumBrowse& b, uint32_t id) {
    for (int i = 0; i < b.list().rows(); ++i)
      if (std::any_cast<v32::ForumRowData>(b.list().row(i).data).MSGNUMBER == id)
        return b.list().select(i);
    ADD_FAILURE() << "message " << id << " is not on the page";
  }
  static uint32_t currentId(v32::ForumBrowse& b) { return b.current() ? b.current()->MSGNUMBER : 0; }
};

}  // namespace browsetest
