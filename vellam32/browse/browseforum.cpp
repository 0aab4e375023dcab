#include "vellam32/browse/browseforum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "runtime/text/datetime.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/units.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/browse/browsewidgets.h"
#include "vellam32/browse/textview.h"
#include "vellam32/frame/frameitems.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/toolicons.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr int kListSlot = 5;
constexpr int kSplitterSlot = 1;
constexpr int kMinListHeight = 33;  // dialog units
constexpr int kMinTextHeight = 30;
constexpr int EvTellTree = 1321;    // to itself: the thread tree follows the current message

const bool browseForumRegistered =
    registerProgramWindow("BrowseMsgNmbr", [] { return new BrowseForumWindow; });

struct TabSpec {
  const char* caption;
  const char* tip;
};
const TabSpec kTabs[kForumTabs] = {
    {"Msg&No", "Sort by message number"},      {"&Thread", "Sort by message thread"},
    {"S&ection", "Sort by message section"},   {"&Sender", "Sort by message sender"},
    {"&Receiver", "Sort by message receiver"}, {"&Date", "Sort by message date"},
    {"&KeyWord", "Filter by key word"},        {"T&opic", "Filter by topic"},
    {"Sear&ch", "Show search result set"},
};

struct FieldSpec {
  const char* fieldTip;
  const char* buttonTip;
  int length;
};
const FieldSpec kFields[kForumTabs + 1] = {
    {},
    {"Enter message number to look up", nullptr, 7},
    {"Limit view to chosen thread", "Look up thread", 50},
    {"Limit view to chosen section", "Look up section", 35},
    {"Limit view to chosen sender", "Look up sender", 25},
    {"Limit view to chosen receiver", "Look up receiver", 25},
    {nullptr, nullptr, 10},
    {"View messages containing this key word", "Look up keyword", 40},
    {"View messages associated with this topic", "Look up topic", 40},
    {},
};

// The frame's filter buttons on tabs 2 to 5: tips and status texts of
// previous, filter and next.
struct FilterHint {
  const char* tips[3];
  const char* texts[3];
};
const FilterHint kFilterHints[4] = {
    {{"Previous Thread", "Filter Thread", "Next Thread"},
     {"Previous Thread", "Filter Thread", "Next Thread"}},
    {{"Previous Thread within Section", "Filter Section", "Next Thread within Section"},
     {"Previous Thread within Section", "Filter Thread", "Next Thread within Section"}},
    {{"Previous Sender", "Filter Sender", "Next Sender"},
     {"Previous Sender", "Filter Sender", "Next Sender"}},
    {{"Previous Receiver", "Filter Receiver", "Next Receiver"},
     {"Previous Receiver", "Filter Receiver", "Next Receiver"}},
};

MainFrameWindow* frame() { return MainFrameWindow::current(); }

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

}  // namespace

BrowseForumWindow::BrowseForumWindow() {
  (void)browseForumRegistered;
  const bool newsgroup = Mem.ForumType == KindNewsgroup;
  setRegistration(std::string(rt::ui::NotToolsGroup), "BrowseMsgNmbr");
  setStackSize(60000);
  setHelpTopic(newsgroup ? "~Browsing_Usenet_Newsgroup_Messages" : "~Browsing_CompuServe_Forum_messages");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  tabs_ = new QTabBar;
  tabs_->setObjectName("sheet");
  for (int i = 0; i < kForumTabs; ++i) {
    tabs_->addTab(QString::fromLatin1(kTabs[i].caption));
    tabs_->setTabToolTip(i, QString::fromLatin1(kTabs[i].tip));
  }
  if (newsgroup) tabs_->setTabVisible(ForumSection - 1, false);
  layout->addWidget(tabs_);

  view_ = new rt::ui::ListView;
  view_->setControlNumber(3);
  view_->setListFont(configuredFontOr(CfgListFont, "Arial"));
  auto* lower = new QWidget;
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->setSpacing(2);
  lowerLayout->addWidget(buildMessageRow());
  text_ = new QPlainTextEdit;
  text_->setReadOnly(true);
  keepSelectionVisible(text_);
  QFont textFont = configuredFontOr(CfgTextFont, "Courier New");
  textFont.setFamilies({textFont.family(), QStringLiteral("Courier New"), QStringLiteral("monospace")});
  text_->setFont(textFont);
  lowerLayout->addWidget(text_, 1);
  splitter_ = new QSplitter(Qt::Vertical);
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(4);
  splitter_->setOpaqueResize(false);
  splitter_->addWidget(view_);
  splitter_->addWidget(lower);
  const rt::ui::DialogUnits du(font());
  view_->setMinimumHeight(du.toPixelsY(kMinListHeight));
  text_->setMinimumHeight(du.toPixelsY(kMinTextHeight));
  layout->addWidget(splitter_, 1);

  auto* row = new QHBoxLayout;
  buildBottomRow(row);
  layout->addLayout(row);

  logic_ = std::make_unique<ForumBrowse>(view_->engine());
  logic_->setBeep([] { rt::ui::beep(); });
  logic_->setSettled([this] { settled(); });
  logic_->setContextStored([this] {
    tellBrowseTools(*this, tools_);
    if (treeStarted_) rt::ui::postTo(this, EvTellTree);
  });
  tabColor_ = vm::configuredValue(CfgTabColor);
  defaultTabColor_ = tabs_->tabTextColor(0);

  setMinimumSizeDu(295, 153);
  WinSlot place;
  WindowPos(LayoutGet, static_cast<uint8_t>(positionSlot()), &place);
  if (place.W > 0 && place.H > 0) setGeometryDu(QRect(place.X, place.Y, place.W, place.H));
  view_->applyColumnWidths(vm::listColumns(), kListSlot);
  applySplitter();

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    Busy busy(this);
    if (index + 1 != logic_->tab()) logic_->selectTab(static_cast<uint8_t>(index + 1));
    view_->table()->setFocus();
    settled();
  });
  connect(view_, &rt::ui::ListView::keyPressed, this,
          [this](int k, Qt::KeyboardModifiers m, const QString& t) { key(k, m, t); });
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = splitter_->sizes();
    if (sizes.size() == 2 &&
        (sizes[0] <= view_->minimumHeight() || sizes[1] <= text_->minimumHeight()))
      rt::ui::beep();
    rt::ui::postTo(this, EvSplitterDropped);
  });

  logic_->open();
}

BrowseForumWindow::~BrowseForumWindow() = default;

QWidget* BrowseForumWindow::buildMessageRow() {
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  const QFont entryFont = configuredFontOr(CfgEntryFont, "Arial");
  date_ = readOnlyEntry("Message date", entryFont);
  number_ = readOnlyEntry("Message number", entryFont);
  reply_ = readOnlyEntry("Reply to this message number", entryFont);
  h->addWidget(new QLabel(QStringLiteral("Date:")));
  h->addWidget(date_);
  h->addWidget(new QLabel(QStringLiteral("Msg:")));
  h->addWidget(number_);
  h->addWidget(new QLabel(QStringLiteral("Ref.Msg:")));
  h->addWidget(reply_);
  h->addStretch(1);
  return w;
}

void BrowseForumWindow::buildBottomRow(QHBoxLayout* row) {
  prompt_ = new QLabel(QStringLiteral(" Search MsgNo "));
  row->addWidget(prompt_);
  fields_ = new QStackedWidget;
  fields_->addWidget(new QWidget);  // the Search tab has no field
  const QFont entryFont = configuredFontOr(CfgEntryFont, "Arial");
  for (uint8_t tab = ForumMsgNo; tab <= ForumTopic; ++tab) {
    edits_[tab] = addBrowseField(fields_, kFields[tab].fieldTip, kFields[tab].buttonTip,
                                 kFields[tab].length, entryFont, [this, tab](bool lookup) {
                                   Busy busy(this);
                                   fieldAccepted(tab, lookup);
                                 });
  }
  row->addWidget(fields_, 1);
  const BrowseButtons buttons = addBrowseButtons(
      row, QStringLiteral("Close"), text_, [this]() -> BrowseText& { return logic_->text(); },
      view_->table(),
      [this] {
        Busy busy(this);
        logic_->toggleBookmark();
        settled();
      },
      [this] { rt::ui::postTo(this, EvDeferredAction); });
  bookmark_ = buttons.bookmark;
  prevHit_ = buttons.previousHit;
  nextHit_ = buttons.nextHit;
  prevPage_ = buttons.previousPage;
  nextPage_ = buttons.nextPage;
  hitCount_ = buttons.hitCount;
  close_ = buttons.close;
}

QLineEdit* BrowseForumWindow::field(uint8_t tab) const {
  return tab >= 1 && tab <= kForumTabs ? edits_[tab] : nullptr;
}

int BrowseForumWindow::positionSlot() const { return Mem.ScrRes == 1 ? 5 : 6; }

// ---- what the page shows ------------------------------------------------------------

void BrowseForumWindow::settled() {
  if (!logic_) return;
  setWindowTitle(rt::toQt(logic_->title()));
  showTab();
  showText();
  ForumBrowseFields& f = logic_->fields();
  auto set = [](QLineEdit* e, const std::string& s) {
    if (e && !e->hasFocus()) e->setText(rt::toQt(s));
  };
  set(edits_[ForumThread], f.XTHRHEADER.clip());
  set(edits_[ForumSection], f.XSECTION.clip());
  set(edits_[ForumSender], f.XSENDERLN.clip());
  set(edits_[ForumReceiver], f.XRECEIVERLN.clip());
  set(edits_[ForumKeyWord], f.XKEYWORD.clip());
  set(edits_[ForumTopic], f.XTOPIC.clip());
  std::string description, picture;
  SetDate(description, picture);
  date_->setText(rt::ui::formatDate(f.XDATE, picture));
  number_->setText(rt::toQt(f.XMESSAGE.clip()));
  reply_->setText(rt::toQt(f.XREFMSG.clip()));
  const bool on = logic_->bookmarkSet();
  bookmark_->setText(on ? QStringLiteral("Reset to BookMark") : QStringLiteral("Set BookMark"));
  bookmark_->setIcon(toolIcon(on ? "ALERT" : "ALERTNO"));
  bookmark_->setToolTip(bookmark_->text());
  if (MainFrameWindow* f2 = frame()) {
    const bool steps = logic_->hasFilterSteps();
    f2->logic().setBrowseButtons(logic_->messagesPresent(), steps);
    if (steps) {
      const FilterHint& hint = kFilterHints[logic_->tab() - ForumThread];
      for (int b = 0; b < 3; ++b)
        f2->setFilterButtonHint(ButtonFilterPrevious + b, QString::fromLatin1(hint.texts[b]),
                                QString::fromLatin1(hint.tips[b]));
    }
  }
}

void BrowseForumWindow::showTab() {
  const uint8_t tab = logic_->tab();
  {
    QSignalBlocker block(tabs_);
    if (tabs_->currentIndex() != tab - 1) tabs_->setCurrentIndex(tab - 1);
  }
  if (shownTab_ != tab) {
    if (shownTab_ >= 1) tabs_->setTabTextColor(shownTab_ - 1, defaultTabColor_);
    tabs_->setTabTextColor(tab - 1, rt::ui::toQColor(tabColor_));
    shownTab_ = tab;
  }
  prompt_->setText(rt::toQt(logic_->prompt()));
  int page = 0;
  if (edits_[tab]) page = fields_->indexOf(edits_[tab]->parentWidget());
  fields_->setCurrentIndex(std::max(page, 0));
}

void BrowseForumWindow::showText() {
  showBrowseText({text_, prevPage_, nextPage_, prevHit_, nextHit_, hitCount_}, logic_->text());
}

// ---- input ----------------------------------------------------------------------

void BrowseForumWindow::fieldAccepted(uint8_t tab, bool lookup) {
  QLineEdit* e = edits_[tab];
  if (!e) return;
  const std::string typed = rt::fromQt(e->text());
  switch (tab) {
    case ForumMsgNo: {
      bool ok = false;
      const uint32_t n = e->text().trimmed().toUInt(&ok);
      if (ok) logic_->acceptMessageNumber(n);
      e->clear();
      view_->table()->setFocus();
      break;
    }
    case ForumDate:
      if (int32_t day = typedDate(e->text())) logic_->acceptDate(day);
      e->clear();
      view_->table()->setFocus();
      break;
    case ForumThread: logic_->acceptThread(typed, lookup); break;
    case ForumSection: logic_->acceptSection(typed, lookup); break;
    case ForumSender:
    case ForumReceiver: logic_->acceptPerson(typed, lookup); break;
    case ForumKeyWord: logic_->acceptKeyWord(typed, lookup); break;
    case ForumTopic: logic_->acceptTopic(typed, lookup); break;
    default: break;
  }
  settled();
}

void BrowseForumWindow::key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  if (key == Qt::Key_Delete || (shift && key == Qt::Key_D)) {
    logic_->mark(2);
  } else if (shift && key == Qt::Key_K) {
    logic_->mark(1);
  } else if (shift && key == Qt::Key_N) {
    logic_->mark(0);
  } else if (ctrl && key == Qt::Key_Up) {
    logic_->filterStep(false);
  } else if (ctrl && key == Qt::Key_Down) {
    logic_->filterStep(true);
  } else if (ctrl && key == Qt::Key_F) {
    toolbarButton(ButtonFilterLocate);
  } else if (!ctrl && !text.isEmpty()) {
    int32_t code = 0;
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ||
        key == Qt::Key_Space)
      code = key + (shift ? 256 : 0);
    if (code) logic_->typeAhead(code);
  }
  for (uint8_t t : {ForumMsgNo, ForumDate})
    if (edits_[t] && !edits_[t]->hasFocus()) edits_[t]->clear();
  settled();
}

void BrowseForumWindow::toolbarButton(int button) {
  switch (button) {
    case ButtonFilterPrevious: logic_->filterStep(false); break;
    case ButtonFilterNext: logic_->filterStep(true); break;
    case ButtonFilterLocate:
      if (logic_->tab() == ForumMsgNo || logic_->tab() == ForumDate) {
        edits_[logic_->tab()]->setFocus();
      } else {
        logic_->locate();
      }
      break;
    case ButtonLastPage: view_->move(rt::ui::ListScrollBottom); break;
    case ButtonFirstPage: view_->move(rt::ui::ListScrollTop); break;
    case ButtonNextPage: view_->move(rt::ui::ListPageDown); break;
    case ButtonPriorPage: view_->move(rt::ui::ListPageUp); break;
    case ButtonNextRecord: view_->move(rt::ui::ListScrollDown); break;
    case ButtonPriorRecord: view_->move(rt::ui::ListScrollUp); break;
    default: return;
  }
  settled();
}

// ---- events -----------------------------------------------------------------------

void BrowseForumWindow::onOpen() {
  settled();
  if (Mem.ForumCheck == 2) rt::ui::postTo(this, EvDeleteDatabase);
  if (vm::configuredValue(CfgNoAutoTree) == 0) showThreadTree();
}

void BrowseForumWindow::onFirstFocus() {
  view_->engine()->refresh();
  view_->table()->setFocus();
}

void BrowseForumWindow::onRefocus() {
  if (logic_) view_->engine()->refresh();
}

// The thread tree: started by this browse (which then tells it of every
// change of the current message), or brought to the front.
void BrowseForumWindow::showThreadTree() {
  if (rt::ui::TmGetId("", "", "ThreadTree") != 0) {
    rt::ui::postEvent(rt::ui::EvBringToFront, 0, "ThreadTree");
    return;
  }
  if (startBrowseTool("ThreadTree", "ThreadTree", 50000)) treeStarted_ = true;
}

void BrowseForumWindow::onUserEvent(int number, int control) {
  if (!logic_) return;
  switch (number) {
    case rt::ui::EvAccepted:
      if (isBrowseButton(control)) toolbarButton(control);
      break;
    case EvFilterPrevious:
    case EvFilterNext:
      logic_->filterStep(number == EvFilterNext);
      view_->table()->setFocus();
      settled();
      break;
    case EvSearchBusy: setControlsEnabled(false, true); break;
    case EvSearchDone: setControlsEnabled(true, false); break;
    case EvSearchHitSubject:
    case EvSearchHitText:
    case EvTreeGoto:
      logic_->showFound(number != EvTreeGoto);
      bringToFront();
      setControlsEnabled(true, false);
      settled();
      break;
    case EvShowThread: showThreadTree(); break;
    case EvTreeClosed: treeStarted_ = false; break;
    case EvTellTree:
      if (rt::ui::TmGetId(rt::ui::FindGroup, "", "ThreadTree"))
        rt::ui::postEvent(EvShowThread, 0, "ThreadTree");
      break;
    case EvOpenFind: startBrowseTool("FindText", "FindText", 50000); break;
    case EvProfessionalSearch:
      logic_->professionalSearch();
      settled();
      view_->table()->setFocus();
      break;
    case EvRecount: logic_->recount(); break;
    case EvStatusRecoded: logic_->refreshMarks(); break;
    case EvBrowseRefresh:
      bringToFront();
      view_->table()->setFocus();
      break;
    case EvRestoreContext:
      logic_->restoreContext();
      bringToFront();
      settled();
      break;
    case EvSplitterDropped: showTab(); break;
    default:
      handleBrowseToolEvent(*this, number, logic_->context().XMSGID, tools_,
                            [this] { onCloseRequest(rt::ui::EvCloseWindow); });
      break;
  }
}

void BrowseForumWindow::setControlsEnabled(bool on, bool hitButtons) {
  enableBrowseControls({tabs_, fields_, prompt_, bookmark_, prevPage_, nextPage_, hitCount_}, prevHit_,
                       nextHit_, on, hitButtons);
  if (on) showText();
}

void BrowseForumWindow::onCloseRequest(int) {
  if (closingDown_ || closing()) return;
  closingDown_ = true;
  storePositions();
  rt::ui::postTo(this, EvDeferredAction);
}

void BrowseForumWindow::onClosing() {
  storePositions();
  logic_.reset();
  if (MainFrameWindow* f = frame()) f->logic().setBrowseButtons(false, false);
  rt::ui::postToFrame(EvMessagesAbsent);
}

void BrowseForumWindow::storePositions() {
  storeBrowsePlacement(*this, positionSlot(), view_, kListSlot, splitter_, kSplitterSlot, 26, 0);
}

void BrowseForumWindow::applySplitter() {
  applyBrowseSplitter(splitter_, font(), kSplitterSlot, kMinListHeight, kMinTextHeight, 26);
}

}  // namespace v32
