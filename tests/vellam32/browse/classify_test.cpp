// The attach-topics window beside the mail browse: the tree follows the
// browse's current message, a double click attaches or removes a topic and
// keeps its count, the windows that show topics hear of it, and closing.
#include "vellam32/browse/classify.h"

#include <QTreeWidget>

#include "runtime/ui/registry.h"
#include "tests/vellam32/browse/mail_fixture.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/browse_context.h"

namespace {

using browsetest::MailBrowseTest;
using frametest::pump;
using v32::ClassifyWindow;

// Drives the attach-topics window against three topics and mail 11, which starts out linked to
// Client alone. The window takes its message from the stored mail context, so a test first stores
// the context and then posts an event that makes the window read it again. Double clicks change
// the link records and the topic counts, and the helpers read both back from the files rather than
// from the window.
class Classify : public MailBrowseTest {
 protected:
  void SetUp() override {
    MailBrowseTest::SetUp();
    // The last argument is the topic's stored count: Client starts at 1 to match its one link to
    // mail 11, the other two at 0.
    addTopic(250100, "Client", 1);
    addTopic(250101, "Budget", 0);
    addTopic(250102, "Archive", 0);
    attachTopic(250100, 11);
    showMail(11);
  }
  // The window goes first, while the base fixture's files are still there for it to release.
  void TearDown() override {
    if (ClassifyWindow* w = window()) w->closeWindow();
    pump();
    MailBrowseTest::TearDown();
  }
  // Storing the context does not tell a running window; a test posts EvAttachTopics afterwards to
  // make the tree follow.
  static void showMail(uint32_t id) {
    MailContextGroup ctx;
    ctx.XMAILID = id;
    MailContext(ContextStore, ctx);
  }
  static ClassifyWindow* window() {
    int id = rt::ui::TmGetId(rt::ui::FindGroup, "", "Classify");
    return id ? dynamic_cast<ClassifyWindow*>(rt::ui::Procedure::find(id)) : nullptr;
  }
  static ClassifyWindow* open() {
    v32::startBrowseTool("Classify", "Classify", 50000, EvAttachTopics);
    pump();
    return window();
  }
  // The tree as "name*" for an attached topic, "name" for another.
  static std::vector<std::string> shown(ClassifyWindow* w) {
    std::vector<std::string> out;
    for (int i = 0; i < w->tree()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = w->tree()->topLevelItem(i);
      out.push_back(item->text(0).toStdString() + (item->data(0, Qt::UserRole).toBool() ? "*" : ""));
    }
    return out;
  }
  static void doubleClick(ClassifyWindow* w, int row) {
    QTreeWidgetItem* item = w->tree()->topLevelItem(row);
    emit w->tree()->itemDoubleClicked(item, 0);
    pump();
  }
  // Reads the count from the topic's record. 9999 stands for a missing record, so a lost topic
  // cannot pass for one with count 0.
  static uint32_t countOf(const char* name) {
    Codes.clear();
    COD.TYPE = CodeTopic;
    COD.INDEX = name;
    return Codes.get(COD_ClassKey) == 0 ? uint32_t{COD.COUNT} : 9999;
  }
  // Looks for the link record by its full key, topic and message together; the record buffer is
  // cleared first so that nothing of an earlier read remains in it.
  static bool attached(uint32_t topic, uint32_t mail) {
    SIndex.clear();
    SIN.ID = topic;
    SIN.MSGNUMBER = mail;
    return SIndex.get(SIN_IdKey) == 0;
  }
};

TEST_F(Classify, TheTreeFollowsTheCurrentMessage) {
  ClassifyWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Topics");
  // The topics were added as Client, Budget, Archive; the tree sorts them by name, which fixes the
  // row numbers used for the double clicks.
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Archive", "Budget", "Client*"}));
  attachTopic(250101, 12);
  showMail(12);
  rt::ui::postEvent(EvAttachTopics, 0, std::string("Classify"));  // the browse moved
  pump();
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Archive", "Budget*", "Client"}));
  EXPECT_EQ(v32::startBrowseTool("Classify", "Classify", 50000, EvAttachTopics), true);
  pump();
  EXPECT_EQ(window(), w) << "started once";
}

TEST_F(Classify, ADoubleClickAttachesOrRemovesATopicAndTellsTheOthers) {
  // The probes run under the names the window sends its events to, and must be there before the
  // first double click.
  frametest::Probe* browse = probes.start("BrowseMail");
  frametest::Probe* topics = probes.start("BrowseTopics");
  ClassifyWindow* w = open();
  ASSERT_NE(w, nullptr);
  doubleClick(w, 1);  // Budget
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Archive", "Budget*", "Client*"}));
  EXPECT_TRUE(attached(250101, 11));
  EXPECT_EQ(countOf("Budget"), 1u);
  EXPECT_TRUE(topics->received(EvTopicsChanged));
  EXPECT_TRUE(browse->received(EvBrowseRefresh));

  doubleClick(w, 2);  // Client: removed
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Archive", "Budget*", "Client"}));
  EXPECT_FALSE(attached(250100, 11));
  EXPECT_EQ(countOf("Client"), 0u);

  // Attached elsewhere meanwhile: the add fails with its box, and neither
  // the mark nor the count changes.
  attachTopic(250102, 11);
  // The tree was not told of the new link, so Archive still looks unattached and the click tries
  // to add a link that exists.
  doubleClick(w, 0);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text, "Record add error!\r\nA record with identical key already exists!");
  EXPECT_EQ(shown(w)[0], "Archive");
  EXPECT_EQ(countOf("Archive"), 0u);

  // No current message: nothing is attached.
  showMail(0);
  rt::ui::postEvent(EvAttachTopics, 0, std::string("Classify"));
  pump();
  doubleClick(w, 0);
  // Two links remain, Budget and Archive on mail 11: Client's was removed, and the click without a
  // message added none.
  EXPECT_EQ(SIndex.records(), 2);
}

TEST_F(Classify, HidingReloadingAndClosing) {
  frametest::Probe* browse = probes.start("BrowseMail");
  ClassifyWindow* w = open();
  ASSERT_NE(w, nullptr);
  // Row 0 is Archive. Hiding changes the logic's rows, and showRows brings the tree into line.
  w->logic().hide(0);
  w->showRows();
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Budget", "Client*"}));
  addTopic(250103, "Drafts", 0);
  rt::ui::postEvent(EvTopicsChanged, 0, std::string("Classify"));
  pump();
  // Reloading brings the hidden Archive back along with the new topic.
  EXPECT_EQ(shown(w), (std::vector<std::string>{"Archive", "Budget", "Client*", "Drafts"}));

  // Counted while the window is open, so that closing it must give back exactly one open of the
  // topics file.
  const int codesOpens = vm::fileOpenCount(FnCodes);
  rt::ui::postEvent(EvClassifyClosed, 0, std::string("Classify"));
  pump();
  EXPECT_EQ(window(), nullptr);
  EXPECT_TRUE(browse->received(EvClassifyClosed));
  EXPECT_EQ(vm::fileOpenCount(FnCodes), codesOpens - 1);
}

}  // namespace
