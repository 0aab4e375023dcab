#include "vellam32/browse/browsemail.h"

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
#include "runtime/ui/appearance.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/message.h"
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
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr int kListSlot = 10;
constexpr int kSplitterSlot = 2;
constexpr int kMinListHeight = 33;  // dialog units
constexpr int kMinTextHeight = 30;

const bool browseMailRegistered =
    registerProgramWindow("BrowseMail", [] { return new BrowseMailWindow; });

struct TabSpec {
  const char* caption;
  const char* tip;
};
const TabSpec kTabs[kMailTabs] = {
    {"Date", "Sort by mail date"},          {"Subject", "Sort by mail subject"},
    {"Partner", "Sort by mail partner"},    {"Sender", "Sort by mail sender"},
    {"Receiver", "Sort by mail receiver"},  {"KeyWord", "Filter by key word string"},
    {"Topic", "Filter by topic"},           {"Search", "Show search result set"},
};

// The entry field and lookup button tips of tabs 3 to 7.
struct FieldSpec {
  const char* fieldTip;
  const char* buttonTip;
  int length;
};
const FieldSpec kFields[kMailTabs + 1] = {
    {}, {nullptr, nullptr, 10}, {}, {"Limit view to chosen mail partner", "Look up mail partner", 25},
    {"Limit view to chosen sender", "Look up sender", 25},
    {"Limit view to chosen receiver", "Look up receiver", 25},
    {"View mail messages containing this key word", "Look up keyword", 40},
    {"View mail messages associated with this topic", "Look up topic", 40},
    {},
};

// The frame's filter buttons on the person tabs: previous, filter, next.
const char* const kFilterHints[3][3] = {
    {"Previous Mail Partner", "Filter Mail Partner", "Next Mail Partner"},
    {"Previous Sender", "Filter Sender", "Next Sender"},
    {"Previous Receiver", "Filter Receiver", "Next Receiver"},
};

MainFrameWindow* frame() { return MainFrameWindow::current(); }

}  // namespace

BrowseMailWindow::BrowseMailWindow() {
  (void)browseMailRegistered;
  setRegistration(std::string(rt::ui::NotToolsGroup), "BrowseMail");
  setStackSize(60000);
  setHelpTopic("~Browsing_Mail_Messages");
  setWindowTitle(QStringLiteral("Mail Messages []"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  tabs_ = new QTabBar;
  tabs_->setObjectName("sheet");
  for (int i = 0; i < kMailTabs; ++i) {
    tabs_->addTab(QString::fromLatin1(kTabs[i].caption));
    tabs_->setTabToolTip(i, QString::fromLatin1(kTabs[i].tip));
  }
  tabs_->setTabVisible(TabSearch - 1, false);
  tabs_->setTabEnabled(TabSearch - 1, false);
  layout->addWidget(tabs_);

  view_ = new rt::ui::ListView;
  view_->setControlNumber(2);
  view_->setListFont(configuredFontOr(CfgListFont, "Arial"));
  text_ = new QPlainTextEdit;
  text_->setReadOnly(true);
  keepSelectionVisible(text_);
  QFont textFont = configuredFontOr(CfgTextFont, "Courier New");
  textFont.setFamilies({textFont.family(), QStringLiteral("Courier New"), QStringLiteral("monospace")});
  text_->setFont(textFont);
  splitter_ = new QSplitter(Qt::Vertical);
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(4);
  splitter_->setOpaqueResize(false);  // the list and the text take their heights on the drop
  splitter_->addWidget(view_);
  splitter_->addWidget(text_);
  const rt::ui::DialogUnits du(font());
  view_->setMinimumHeight(du.toPixelsY(kMinListHeight));
  text_->setMinimumHeight(du.toPixelsY(kMinTextHeight));
  layout->addWidget(splitter_, 1);

  auto* row = new QHBoxLayout;
  buildBottomRow(row);
  layout->addLayout(row);

  logic_ = std::make_unique<MailBrowse>(view_->engine());
  logic_->setBeep([] { rt::ui::beep(); });
  logic_->setSettled([this] { settled(); });
  // The windows that follow the current mail hear of every change.
  logic_->setContextStored([this] {
    tellBrowseTools(*this, tools_);
  });
  tabColor_ = vm::configuredValue(CfgTabColor);
  defaultTabColor_ = tabs_->tabTextColor(0);

  setMinimumSizeDu(350, 153);
  WinSlot place;
  WindowPos(LayoutGet, static_cast<uint8_t>(positionSlot()), &place);
  if (place.W > 0 && place.H > 0) setGeometryDu(QRect(place.X, place.Y, place.W, place.H));
  view_->applyColumnWidths(vm::listColumns(), kListSlot);
  applySplitter();

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    Busy busy(this);
    if (index + 1 != logic_->tab()) logic_->selectTab(static_cast<uint8_t>(index + 1));
  });
  connect(view_, &rt::ui::ListView::keyPressed, this,
          [this](int k, Qt::KeyboardModifiers m, const QString& t) { key(k, m, t); });
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    // A drop beyond the list's or the text's minimum height stops there with a beep.
    const QList<int> sizes = splitter_->sizes();
    if (sizes.size() == 2 &&
        (sizes[0] <= view_->minimumHeight() || sizes[1] <= text_->minimumHeight()))
      rt::ui::beep();
    rt::ui::postTo(this, EvSplitterDropped);
  });

  logic_->open();
}

BrowseMailWindow::~BrowseMailWindow() = default;

void BrowseMailWindow::buildBottomRow(QHBoxLayout* row) {
  prompt_ = new QLabel;
  row->addWidget(prompt_);
  fields_ = new QStackedWidget;
  fields_->addWidget(new QWidget);  // tabs without a field
  const QFont entryFont = configuredFontOr(CfgEntryFont, "Arial");
  for (uint8_t tab : {TabDate, TabPartner, TabSender, TabReceiver, TabKeyWord, TabTopic}) {
    edits_[tab] = addBrowseField(fields_, kFields[tab].fieldTip, kFields[tab].buttonTip,
                                 kFields[tab].length, (tab <= TabReceiver ? entryFont : font()), [this, tab](bool lookup) {
                                   Busy busy(this);
                                   fieldAccepted(tab, lookup);
                                 });
  }
  row->addWidget(fields_, 1);
  const BrowseButtons buttons = addBrowseButtons(
      row, QStringLiteral("&Close"), text_, [this]() -> BrowseText& { return logic_->text(); },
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

QLineEdit* BrowseMailWindow::field(uint8_t tab) const {
  return tab >= 1 && tab <= kMailTabs ? edits_[tab] : nullptr;
}

int BrowseMailWindow::positionSlot() const { return Mem.ScrRes == 1 ? 22 : 23; }

// ---- what the page shows ------------------------------------------------------------

void BrowseMailWindow::settled() {
  if (!logic_) return;
  setWindowTitle(rt::toQt(logic_->title()));
  showTab();
  showText();
  MailBrowseFields& f = logic_->fields();
  auto set = [](QLineEdit* e, const std::string& s) {
    if (e && !e->hasFocus()) e->setText(rt::toQt(s));
  };
  set(edits_[TabPartner], f.XPAIRALPHA.clip());
  set(edits_[TabSender], f.XSENDERLN.clip());
  set(edits_[TabReceiver], f.XRECEIVERLN.clip());
  set(edits_[TabKeyWord], f.XKEYWORD.clip());
  set(edits_[TabTopic], f.XTOPIC.clip());
  const bool on = logic_->bookmarkSet();
  bookmark_->setText(on ? QStringLiteral("Reset to BookMark") : QStringLiteral("Set BookMark"));
  bookmark_->setIcon(toolIcon(on ? "ALERT" : "ALERTNO"));
  bookmark_->setToolTip(bookmark_->text());
  if (MainFrameWindow* f2 = frame()) {
    f2->logic().setBrowseButtons(logic_->messagesPresent(), logic_->hasPersonFilter());
    if (logic_->hasPersonFilter())
      for (int b = 0; b < 3; ++b) {
        const QString hint = QString::fromLatin1(kFilterHints[logic_->tab() - TabPartner][b]);
        f2->setFilterButtonHint(ButtonFilterPrevious + b, hint, hint);
      }
  }
}

void BrowseMailWindow::showTab() {
  const uint8_t tab = logic_->tab();
  {
    QSignalBlocker block(tabs_);
    const bool search = logic_->searchTabShown();
    if (search) {
      tabs_->setTabVisible(TabSearch - 1, true);
      tabs_->setTabEnabled(TabSearch - 1, true);
    }
    if (tabs_->currentIndex() != tab - 1) tabs_->setCurrentIndex(tab - 1);
    if (!search && tab != TabSearch) {
      tabs_->setTabVisible(TabSearch - 1, false);
      tabs_->setTabEnabled(TabSearch - 1, false);
    }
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

void BrowseMailWindow::showText() {
  showBrowseText({text_, prevPage_, nextPage_, prevHit_, nextHit_, hitCount_}, logic_->text());
}

// ---- input ----------------------------------------------------------------------

void BrowseMailWindow::fieldAccepted(uint8_t tab, bool lookup) {
  QLineEdit* e = edits_[tab];
  if (!e) return;
  const std::string typed = rt::fromQt(e->text());
  switch (tab) {
    case TabDate:
      if (int32_t day = typedDate(e->text())) logic_->acceptDate(day);
      e->clear();
      view_->table()->setFocus();
      break;
    case TabPartner:
    case TabSender:
    case TabReceiver: logic_->acceptPerson(typed, lookup); break;
    case TabKeyWord: logic_->acceptKeyWord(typed, lookup); break;
    case TabTopic: logic_->acceptTopic(typed, lookup); break;
    default: break;
  }
  settled();
}

void BrowseMailWindow::key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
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
  if (edits_[TabDate]) edits_[TabDate]->clear();
  settled();
}

void BrowseMailWindow::toolbarButton(int button) {
  switch (button) {
    case ButtonFilterPrevious: logic_->filterStep(false); break;
    case ButtonFilterNext: logic_->filterStep(true); break;
    case ButtonFilterLocate:
      if (logic_->tab() == TabDate) {
        if (edits_[TabDate]) edits_[TabDate]->setFocus();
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

void BrowseMailWindow::onOpen() {
  settled();
  if (Mem.ForumCheck == 2) rt::ui::postTo(this, EvDeleteDatabase);
}

void BrowseMailWindow::onFirstFocus() {
  view_->engine()->refresh();
  view_->table()->setFocus();
}

void BrowseMailWindow::onRefocus() {
  if (logic_) view_->engine()->refresh();
}

void BrowseMailWindow::onUserEvent(int number, int control) {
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
      logic_->showFound();
      bringToFront();
      setControlsEnabled(true, false);
      settled();
      break;
    case EvOpenFind: startBrowseTool("MailFind", "MailFind", 50000); break;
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
      handleBrowseToolEvent(*this, number, logic_->context().XMAILID, tools_,
                            [this] { onCloseRequest(rt::ui::EvCloseWindow); });
      break;
  }
}

// Controls 4 to 33 while a standard search scans; when it is done the hit
// buttons stay as they were.
void BrowseMailWindow::setControlsEnabled(bool on, bool hitButtons) {
  enableBrowseControls({tabs_, fields_, prompt_, bookmark_, prevPage_, nextPage_, hitCount_}, prevHit_,
                       nextHit_, on, hitButtons);
  if (on) showText();
}

void BrowseMailWindow::onCloseRequest(int) {
  if (closingDown_ || closing()) return;
  closingDown_ = true;
  storePositions();
  rt::ui::postTo(this, EvDeferredAction);
}

void BrowseMailWindow::onClosing() {
  storePositions();
  logic_.reset();  // its files close with the window
  if (MainFrameWindow* f = frame()) f->logic().setBrowseButtons(false, false);
  rt::ui::postToFrame(EvMessagesAbsent);
}

void BrowseMailWindow::storePositions() {
  storeBrowsePlacement(*this, positionSlot(), view_, kListSlot, splitter_, kSplitterSlot, 24, 3);
}

void BrowseMailWindow::applySplitter() {
  applyBrowseSplitter(splitter_, font(), kSplitterSlot, kMinListHeight, kMinTextHeight, 0);
}

}  // namespace v32
