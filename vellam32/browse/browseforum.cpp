/*
 * Fits the shared browse window out for forums and newsgroups: it adds a row of three read-only
 * entries above the text, a ForumBrowse as the logic, and the link to the thread tree. Once the
 * tree has been started from here, contextStored posts EvTellTree to this same window and
 * kindEvent passes the news on to the tree, until EvTreeClosed ends it.
 */
#include "vellam32/browse/browseforum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabBar>

#include "runtime/text/cp1252.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/registry.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

const bool browseForumRegistered =
    registerProgramWindow("BrowseMsgNmbr", [] { return new BrowseForumWindow; });

QLineEdit* readOnlyEntry(const char* tip, const QFont& font) {
  auto* e = new QLineEdit;
  e->setReadOnly(true);
  e->setToolTip(QString::fromLatin1(tip));
  e->setFont(font);
  e->setMaximumWidth(110);
  if (int32_t bg = vm::configuredValue(CfgReadOnlyColor)) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, rt::ui::toQColor(bg));
    e->setPalette(p);
  }
  return e;
}

// The entries get their parent when the layout, already installed on r.widget, takes them in; from
// then on that widget owns them.
BrowseForumWindow::MessageRow buildMessageRow() {
  BrowseForumWindow::MessageRow r;
  r.widget = new QWidget;
  auto* h = new QHBoxLayout(r.widget);
  h->setContentsMargins(0, 0, 0, 0);
  const QFont entryFont = configuredFontOr(CfgEntryFont, "Arial");
  r.date = readOnlyEntry("Message date", entryFont);
  r.number = readOnlyEntry("Message number", entryFont);
  r.reply = readOnlyEntry("Reply to this message number", entryFont);
  h->addWidget(new QLabel(QStringLiteral("Date:")));
  h->addWidget(r.date);
  h->addWidget(new QLabel(QStringLiteral("Msg:")));
  h->addWidget(r.number);
  h->addWidget(new QLabel(QStringLiteral("Ref.Msg:")));
  h->addWidget(r.reply);
  h->addStretch(1);
  return r;
}

}  // namespace

// The base class is built before row_, so the row comes in as an argument and both get the same
// widgets.
BrowseForumWindow::BrowseForumWindow() : BrowseForumWindow(buildMessageRow()) {}

BrowseForumWindow::BrowseForumWindow(MessageRow row)
    : BrowseWindow(kForumBrowse, row.widget), row_(row) {
  (void)browseForumRegistered;
  const bool newsgroup = Mem.ForumType == KindNewsgroup;
  setHelpTopic(newsgroup ? "~Browsing_Usenet_Newsgroup_Messages" : "~Browsing_CompuServe_Forum_messages");
  // Tab numbers start at 1 and the tab bar's indexes at 0, so ForumSection, 3, is index 2. Hiding
  // the tab instead of removing it keeps ForumSender at index 3.
  if (newsgroup) tabs()->setTabVisible(ForumSection - 1, false);
  prompt()->setText(QStringLiteral(" Search MsgNo "));
  start(std::make_unique<ForumBrowse>(listView()->engine()));
}

void BrowseForumWindow::showKindRow() {
  ForumBrowseFields& f = logic().fields();
  std::string description, picture;
  SetDate(description, picture);
  row_.date->setText(rt::ui::formatDate(f.XDATE, picture));
  row_.number->setText(rt::toQt(f.XMESSAGE.clip()));
  row_.reply->setText(rt::toQt(f.XREFMSG.clip()));
}

void BrowseForumWindow::contextStored() {
  if (treeStarted_) rt::ui::postTo(this, EvTellTree);
}

void BrowseForumWindow::opened() {
  if (vm::configuredValue(CfgNoAutoTree) == 0) showThreadTree();
}

// The thread tree: started by this browse (which then tells it of every
// change of the current message), or brought to the front.
void BrowseForumWindow::showThreadTree() {
  // A tree already open is only brought forward. treeStarted_ stays as it was, so a tree this
  // browse did not start gets no news from contextStored.
  if (rt::ui::TmGetId("", "", "ThreadTree") != 0) {
    rt::ui::postEvent(rt::ui::EvBringToFront, 0, "ThreadTree");
    return;
  }
  if (startBrowseTool("ThreadTree", "ThreadTree", 50000)) treeStarted_ = true;
}

bool BrowseForumWindow::kindEvent(int number) {
  switch (number) {
    case EvTreeGoto:
      // Goes to SearchState.FoundMsgId; false means that no standard search found the message, so
      // no hits of one are selected.
      logic().showFound(false);
      foundShown();
      return true;
    case EvShowThread: showThreadTree(); return true;
    case EvTreeClosed: treeStarted_ = false; return true;
    case EvTellTree:
      // The tree may have closed since the event was posted, so it is looked up again.
      if (rt::ui::TmGetId(rt::ui::FindGroup, "", "ThreadTree"))
        rt::ui::postEvent(EvShowThread, 0, "ThreadTree");
      return true;
    default: return false;
  }
}

}  // namespace v32
