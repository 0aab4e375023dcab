/*
 * Turns tab, list, field, key and button input into calls on a BrowseLogic and redraws the widgets
 * from what that logic reports. The constructor only builds the widgets from the kind's table;
 * start() then takes over the logic, wires callbacks and signals and opens the first page, and it
 * must have run before onOpen(), which uses the logic untested. Tab, field, key, toolbar and
 * bookmark input first calls countFirst(), so that a pending count is finished before the input is
 * applied, and normally ends in settled(), which redraws from the logic. onClosing() releases the
 * logic, so handlers that may still be called afterwards test logic_ first.
 */
#include "vellam32/browse/browsewindow.h"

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
#include "vellam32/browse/textview.h"
#include "vellam32/frame/frameitems.h"
#include "vellam32/frame/mainframe.h"
#include "vellam32/frame/toolicons.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/placekeeper.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

// The two minimum heights serve twice: the constructor turns them into pixel minimums of the list
// and the text, and place() passes them on when it applies the splitter. Both uses have to agree.
constexpr int kMinListHeight = 33;  // dialog units
constexpr int kMinTextHeight = 30;
constexpr int kFirstRows = 15;  // rows the list shows without stored splitter values

// May be null; settled() and onClosing() test the result before using it.
MainFrameWindow* frame() { return MainFrameWindow::current(); }

}  // namespace

// The kind table is kept by reference, so it must outlive the window.
BrowseWindow::BrowseWindow(const BrowseKindTable& kind, QWidget* aboveText) : kind_(kind) {
  setRegistration(std::string(rt::ui::NotToolsGroup), kind_.registeredName);
  setStackSize(60000);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  tabs_ = new QTabBar;
  tabs_->setObjectName("sheet");
  // Tabs count from 1 in the kind table and in the logic but from 0 in QTabBar, so tab 3 is index
  // 2. Hence the t - 1 here and the index + 1 in the currentChanged handler.
  for (uint8_t t = 1; t <= kind_.tabCount; ++t) {
    tabs_->addTab(QString::fromLatin1(kind_.tab(t).caption));
    tabs_->setTabToolTip(t - 1, QString::fromLatin1(kind_.tab(t).tip));
  }
  // Hidden rather than removed, so the other tabs keep their indices. showTab() brings it out when
  // the logic wants it shown.
  if (kind_.searchTabHidden) {
    tabs_->setTabVisible(kind_.searchTab - 1, false);
    tabs_->setTabEnabled(kind_.searchTab - 1, false);
  }
  layout->addWidget(tabs_);

  view_ = new rt::ui::ListView;
  view_->setControlNumber(kind_.listControl);
  view_->setListFont(configuredFontOr(CfgListFont, "Arial"));
  text_ = new QPlainTextEdit;
  text_->setReadOnly(true);
  keepSelectionVisible(text_);
  QFont textFont = configuredFontOr(CfgTextFont, "Courier New");
  // The configured family comes first, with fixed-pitch families behind it for a system that lacks
  // it.
  textFont.setFamilies({textFont.family(), QStringLiteral("Courier New"), QStringLiteral("monospace")});
  text_->setFont(textFont);
  splitter_ = new QSplitter(Qt::Vertical);
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(4);
  splitter_->setOpaqueResize(false);  // the list and the text take their heights on the drop
  splitter_->addWidget(view_);
  // The splitter gets exactly two panes in either case, which the size test in start() depends on.
  // With a widget above, the text has the only stretch factor and so takes the spare height of the
  // lower pane.
  if (aboveText) {
    auto* lower = new QWidget;
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(2);
    lowerLayout->addWidget(aboveText);
    lowerLayout->addWidget(text_, 1);
    splitter_->addWidget(lower);
  } else {
    splitter_->addWidget(text_);
  }
  const rt::ui::DialogUnits du(font());
  view_->setMinimumHeight(du.toPixelsY(kMinListHeight));
  text_->setMinimumHeight(du.toPixelsY(kMinTextHeight));
  layout->addWidget(splitter_, 1);

  auto* row = new QHBoxLayout;
  buildBottomRow(row);
  layout->addLayout(row);
}

BrowseWindow::~BrowseWindow() = default;

// Takes ownership of the logic. The callbacks and connections are set before open(), so whatever
// the opening reports through them already reaches the window.
void BrowseWindow::start(std::unique_ptr<BrowseLogic> logic) {
  logic_ = std::move(logic);
  logic_->setBeep([] { rt::ui::beep(); });
  logic_->setSettled([this] { settled(); });
  // The windows that follow the current message hear of every change.
  logic_->setContextStored([this] {
    tellBrowseTools(*this, tools_);
    contextStored();
  });
  tabColor_ = vm::configuredValue(CfgTabColor);
  // Read before showTab() colours any tab; it is the colour a tab gets back when another one
  // becomes current.
  defaultTabColor_ = tabs_->tabTextColor(0);

  setMinimumSizeDu(kind_.minWidth, kind_.minHeight);
  view_->applyColumnWidths(vm::listColumns(), kind_.listSlot);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    Busy busy(this);
    countFirst();
    // A click on index 2 selects tab 3. When the logic is already on that tab it is not told
    // again.
    if (index + 1 != logic_->tab()) logic_->selectTab(static_cast<uint8_t>(index + 1));
    if (!kind_.tabFocusesList) return;
    view_->table()->setFocus();
    settled();
  });
  connect(view_, &rt::ui::ListView::keyPressed, this,
          [this](int k, Qt::KeyboardModifiers m, const QString& t) { key(k, m, t); });
  connect(view_, &rt::ui::ListView::moveBegins, this, [this] { countFirst(); });
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    // A drop beyond the list's or the text's minimum height stops there with a beep.
    const QList<int> sizes = splitter_->sizes();
    if (sizes.size() == 2 &&
        (sizes[0] <= view_->minimumHeight() || sizes[1] <= text_->minimumHeight()))
      rt::ui::beep();
    rt::ui::postTo(this, EvSplitterDropped);
    placeKeeper_->changed();
  });
  placeKeeper_ = vm::keepPlaceOnChange(*this, [this] { storePositions(); });

  // With the files not open the logic is left unopened, and onOpen() closes the window.
  if (logic_->filesOpen()) logic_->open();
  awaitCount();
}

// The timer runs only while a count is pending. Each tick polls through onTimer(), and counted()
// switches it off again by setting 0.
void BrowseWindow::awaitCount() {
  if (logic_->counting()) setTimer(1);
}

// What the count of all messages held back is done first, as it was
// when the count was made at once.
void BrowseWindow::countFirst() {
  if (!logic_ || !logic_->counting()) return;
  // True makes countCame() wait for the count; onTimer() passes false and simply tries again at
  // the next tick if the count is not in yet.
  logic_->countCame(true);
  counted();
}

void BrowseWindow::onTimer() {
  if (!logic_ || !logic_->countCame(false)) return;
  counted();
  settled();
}

// What a kind does on opening follows the first page.
void BrowseWindow::counted() {
  setTimer(0);
  if (!openedLater_) return;
  // Cleared before the call, so opened() runs only once even if it leads back here through
  // countFirst().
  openedLater_ = false;
  opened();
}

void BrowseWindow::buildBottomRow(QHBoxLayout* row) {
  prompt_ = new QLabel;
  row->addWidget(prompt_);
  fields_ = new QStackedWidget;
  fields_->addWidget(new QWidget);  // tabs without a field
  const QFont entryFont = configuredFontOr(CfgEntryFont, "Arial");
  for (uint8_t t = 1; t <= kind_.tabCount; ++t) {
    const BrowseTabDesc& tabDesc = kind_.tab(t);
    // edits_[t] stays null for such a tab. field() and the loops over the tabs rely on that, and
    // showTab() falls back to the blank page 0.
    if (tabDesc.field == TabField::None) continue;
    edits_[t] = addBrowseField(fields_, tabDesc.fieldTip, tabDesc.buttonTip, tabDesc.fieldLength,
                               tabDesc.windowFont ? font() : entryFont, [this, t](bool lookup) {
                                 Busy busy(this);
                                 fieldAccepted(t, lookup);
                               });
  }
  row->addWidget(fields_, 1);
  // The text is handed over as a function because logic_ is still null while the constructor
  // builds this row.
  const BrowseButtons buttons = addBrowseButtons(
      row, QString::fromLatin1(kind_.closeCaption), text_,
      [this]() -> BrowseText& { return logic_->text(); }, view_->table(),
      [this] {
        Busy busy(this);
        countFirst();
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

// The range check protects the array index. The result is null both for an invalid tab and for a
// tab without a field, so callers need a single test.
QLineEdit* BrowseWindow::field(uint8_t tab) const {
  return kind_.validTab(tab) ? edits_[tab] : nullptr;
}

// place() and storePositions() both get the slot here, so a window is placed from the slot it was
// stored in as long as ScrRes stays the same. Any ScrRes other than 1 means the large-screen slot.
int BrowseWindow::positionSlot() const {
  return Mem.ScrRes == 1 ? kind_.smallScreenSlot : kind_.largeScreenSlot;
}

// ---- what the page shows ------------------------------------------------------------

void BrowseWindow::settled() {
  if (!logic_) return;
  // While a count is pending the title keeps its old text; onTimer() settles again once the count
  // has come.
  if (!logic_->counting()) setWindowTitle(rt::toQt(logic_->title()));
  showTab();
  showText();
  for (uint8_t t = 1; t <= kind_.tabCount; ++t) {
    QLineEdit* e = edits_[t];
    // A filter field with the focus is left alone, or a redraw would overwrite what the user is
    // typing.
    if (e && kind_.tab(t).field == TabField::Filter && !e->hasFocus())
      e->setText(rt::toQt(logic_->filterText(t)));
  }
  showKindRow();
  const bool on = logic_->bookmarkSet();
  bookmark_->setText(on ? QStringLiteral("Reset to BookMark") : QStringLiteral("Set BookMark"));
  bookmark_->setIcon(toolIcon(on ? "ALERT" : "ALERTNO"));
  bookmark_->setToolTip(bookmark_->text());
  if (MainFrameWindow* f = frame()) {
    const bool steps = logic_->hasFilterSteps();
    f->logic().setBrowseButtons(logic_->messagesPresent(), steps);
    if (steps) {
      const BrowseTabDesc& tabDesc = kind_.tab(logic_->tab());
      // b runs from 0 to 2 and is added to ButtonFilterPrevious, so the three filter buttons must
      // have consecutive numbers in the order of the step texts.
      for (int b = 0; b < 3; ++b)
        f->setFilterButtonHint(ButtonFilterPrevious + b, QString::fromLatin1(tabDesc.stepTexts[b]),
                               QString::fromLatin1(tabDesc.stepTips[b]));
    }
  }
}

void BrowseWindow::showTab() {
  const uint8_t tab = logic_->tab();
  {
    // Signals are blocked because setCurrentIndex() would otherwise run the currentChanged
    // handler, which leads back here through settled(). The order inside matters too: the search
    // tab is made visible before it can be selected and hidden only after another tab is current,
    // since QTabBar picks a new current tab by itself when the current one is hidden.
    QSignalBlocker block(tabs_);
    const int search = kind_.searchTab - 1;
    const bool shown = logic_->searchTabShown();
    if (kind_.searchTabHidden && shown) {
      tabs_->setTabVisible(search, true);
      tabs_->setTabEnabled(search, true);
    }
    if (tabs_->currentIndex() != tab - 1) tabs_->setCurrentIndex(tab - 1);
    if (kind_.searchTabHidden && !shown && tab != kind_.searchTab) {
      tabs_->setTabVisible(search, false);
      tabs_->setTabEnabled(search, false);
    }
  }
  if (shownTab_ != tab) {
    // shownTab_ is 0 until the first call, when no tab has been coloured yet and none has to be
    // reset.
    if (shownTab_ >= 1) tabs_->setTabTextColor(shownTab_ - 1, defaultTabColor_);
    tabs_->setTabTextColor(tab - 1, rt::ui::toQColor(tabColor_));
    shownTab_ = tab;
  }
  prompt_->setText(rt::toQt(logic_->prompt()));
  int page = 0;
  // The edit sits inside a page of the stack, so the page is found through its parent. A result of
  // -1 is raised to 0, the blank page.
  if (QLineEdit* e = field(tab)) page = fields_->indexOf(e->parentWidget());
  fields_->setCurrentIndex(std::max(page, 0));
}

void BrowseWindow::showText() {
  showBrowseText({text_, prevPage_, nextPage_, prevHit_, nextHit_, hitCount_}, logic_->text());
}

// ---- input ----------------------------------------------------------------------

void BrowseWindow::fieldAccepted(uint8_t tab, bool lookup) {
  QLineEdit* e = field(tab);
  if (!e) return;
  countFirst();
  switch (kind_.tab(tab).field) {
    case TabField::DateLocator:
      if (int32_t day = typedDate(e->text())) logic_->acceptDate(day);
      e->clear();
      view_->table()->setFocus();
      break;
    case TabField::NumberLocator: {
      bool ok = false;
      const uint32_t n = e->text().trimmed().toUInt(&ok);
      if (ok) logic_->acceptMessageNumber(n);
      e->clear();
      view_->table()->setFocus();
      break;
    }
    case TabField::Filter: logic_->acceptFilter(tab, rt::fromQt(e->text()), lookup); break;
    case TabField::None: break;
  }
  settled();
}

void BrowseWindow::key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  countFirst();
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  // The mark keys are tested before type-ahead, so Shift with D, K or N marks and never reaches
  // typeAhead().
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
    // The code is the Qt key value, plus 256 with Shift: A alone gives 65, Shift+A gives 321.
    // Other printing characters leave it at 0 and are ignored.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ||
        key == Qt::Key_Space)
      code = key + (shift ? 256 : 0);
    if (code) logic_->typeAhead(code);
  }
  // A locator typed into and left is cleared.
  for (uint8_t t = 1; t <= kind_.tabCount; ++t) {
    const TabField f = kind_.tab(t).field;
    if ((f == TabField::DateLocator || f == TabField::NumberLocator) && edits_[t] &&
        !edits_[t]->hasFocus())
      edits_[t]->clear();
  }
  settled();
}

void BrowseWindow::toolbarButton(int button) {
  countFirst();
  switch (button) {
    case ButtonFilterPrevious: logic_->filterStep(false); break;
    case ButtonFilterNext: logic_->filterStep(true); break;
    case ButtonFilterLocate: {
      const TabField f = kind_.tab(logic_->tab()).field;
      // On a locator tab the user is taken to the field to type; on other tabs the logic does the
      // locating itself.
      if (f == TabField::DateLocator || f == TabField::NumberLocator) {
        if (QLineEdit* e = field(logic_->tab())) e->setFocus();
      } else {
        logic_->locate();
      }
      break;
    }
    case ButtonLastPage: view_->move(rt::ui::ListScrollBottom); break;
    case ButtonFirstPage: view_->move(rt::ui::ListScrollTop); break;
    case ButtonNextPage: view_->move(rt::ui::ListPageDown); break;
    case ButtonPriorPage: view_->move(rt::ui::ListPageUp); break;
    case ButtonNextRecord: view_->move(rt::ui::ListScrollDown); break;
    case ButtonPriorRecord: view_->move(rt::ui::ListScrollUp); break;
    // An unknown button changes nothing, so settled() is skipped.
    default: return;
  }
  settled();
}

// ---- events -----------------------------------------------------------------------

void BrowseWindow::onOpen() {
  if (!logic_->filesOpen()) {
    closeWindow();  // the database is busy: the program goes on without this browse
    return;
  }
  place();
  settled();
  if (Mem.ForumCheck == 2) rt::ui::postTo(this, EvDeleteDatabase);
  // With a count pending, opened() is left to counted(). If the count came in before this point,
  // counted() found openedLater_ false and skipped the call, so it is made here.
  if (logic_->counting())
    openedLater_ = true;
  else
    opened();
}

// Placed once it stands in the frame, whose client area it may fill.
void BrowseWindow::place() {
  placeBrowse(*this, positionSlot());
  applyBrowseSplitter(splitter_, font(), kind_.splitterSlot, kMinListHeight, kMinTextHeight,
                      kind_.textAbove);
  showListRows(*this, view_, splitter_, kind_.splitterSlot, kFirstRows);
}

void BrowseWindow::onFirstFocus() {
  view_->engine()->refresh();
  view_->table()->setFocus();
}

void BrowseWindow::onRefocus() {
  if (logic_) view_->engine()->refresh();
}

void BrowseWindow::foundShown() {
  bringToFront();
  setControlsEnabled(true, false);
  settled();
}

void BrowseWindow::onUserEvent(int number, int control) {
  if (!logic_) return;
  countFirst();
  // The kind's window sees the event first. When it returns true, everything below is skipped, the
  // redraw included, so it has to settle for itself.
  if (kindEvent(number)) return;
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
      logic_->showFound(true);
      foundShown();
      break;
    case EvOpenFind: startBrowseTool(kind_.findTool, kind_.findTool, 50000); break;
    case EvProfessionalSearch:
      logic_->professionalSearch();
      settled();
      view_->table()->setFocus();
      break;
    case EvRecount:
      // Starting a new count needs the timer again. openedLater_ is false by now unless the
      // opening is still waiting, so a recount does not repeat opened().
      logic_->recount();
      awaitCount();
      break;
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
      // Numbers not handled above go to the tool windows' shared handler, which gets a way to
      // close this window through onCloseRequest().
      handleBrowseToolEvent(*this, number, logic_->currentMessage(), tools_,
                            [this] { onCloseRequest(rt::ui::EvCloseWindow); });
      break;
  }
}

// Controls 4 to 33 while a standard search scans; when it is done the hit
// buttons stay as they were.
void BrowseWindow::setControlsEnabled(bool on, bool hitButtons) {
  enableBrowseControls({tabs_, fields_, prompt_, bookmark_, prevPage_, nextPage_, hitCount_}, prevHit_,
                       nextHit_, on, hitButtons);
  if (on) showText();
}

void BrowseWindow::onCloseRequest(int) {
  // Only the first request counts: closingDown_ is never taken back, so later ones return at once.
  // The close itself is posted, not done inside the caller's event.
  if (closingDown_ || closing()) return;
  closingDown_ = true;
  storePositions();
  rt::ui::postTo(this, EvDeferredAction);
}

void BrowseWindow::onClosing() {
  // Stored again here to cover a close that did not come through onCloseRequest(). After the reset
  // below, onTimer(), settled() and onUserEvent() find no logic and return.
  storePositions();
  logic_.reset();  // its files close with the window
  if (MainFrameWindow* f = frame()) f->logic().setBrowseButtons(false, false);
  rt::ui::postToFrame(EvMessagesAbsent);
}

// Writes to the same slots that start() and place() read for column widths, position and splitter,
// so a slot changed here must be changed there as well.
void BrowseWindow::storePositions() {
  storeBrowsePlacement(*this, positionSlot(), view_, kind_.listSlot, splitter_, kind_.splitterSlot,
                       kind_.textTop, kind_.textExtra);
}

}  // namespace v32
