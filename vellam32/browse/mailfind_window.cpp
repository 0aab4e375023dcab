/*
 * Puts a text search on screen and drives it by timer: the widgets write their settings into
 * StandardSearch or the shared SearchState, and Next starts a scan that onTimer carries on one
 * tick at a time. While a scan runs, the buttons and option sheet are disabled. A hit or the end
 * of the view stops the timer and enables them again; the end of the view also posts an event back
 * to this window, which brings up the closing messages. Closing stores the window position, then
 * stops the timer before it closes the logic.
 */
#include "vellam32/browse/mailfind_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/text/datetime.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/units.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/stopwatch.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

// The slot under which onOpen reads the window position and onClosing stores it; both must use the
// same one.
constexpr uint8_t kPositionSlot = 14;
// Sizes in dialog units, as setGeometryDu takes them. The expanded height leaves 98 - 40 = 58
// units more for the option sheet.
constexpr int kWidth = 167;
constexpr int kCollapsed = 40;
constexpr int kExpanded = 98;

// Runs during static initialisation, so both tools are registered without an explicit call. The &&
// means the second is registered only if the first registration returned true.
const bool searchWindowsRegistered =
    registerBrowseTool("MailFind", [] { return new StandardSearchWindow(SearchKind::Mail); }) &&
    registerBrowseTool("FindText", [] { return new StandardSearchWindow(SearchKind::Forum); });

// The logic keeps dates as day numbers, the date edits as QDate. Both conversions go through year,
// month and day, so the two day counts need not share a starting point.
QDate toQDate(int32_t day) {
  const rt::Ymd d = rt::calendarDate(day);
  return QDate(d.year, d.month, d.day);
}
int32_t fromQDate(const QDate& d) { return rt::dayNumber(d.year(), d.month(), d.day()); }

// The display format of the configured date picture ("" for the system's).
QString dateFormat() {
  std::string description, picture;
  SetDate(description, picture);
  // Qt reads lower case mm as minutes, so the month has to become MM: "dd-mm-yyyy" turns into
  // "dd-MM-yyyy". A picture other than these three falls through to the system's short format.
  if (picture == "mm-dd-yyyy") return QStringLiteral("MM-dd-yyyy");
  if (picture == "dd-mm-yyyy") return QStringLiteral("dd-MM-yyyy");
  if (picture == "yyyy-mm-dd") return QStringLiteral("yyyy-MM-dd");
  return QLocale::system().dateFormat(QLocale::ShortFormat);
}

}  // namespace

StandardSearchWindow::StandardSearchWindow(SearchKind kind)
    : logic_(std::make_unique<StandardSearch>(kind)) {
  (void)searchWindowsRegistered;
  setRegistration(std::string(rt::ui::FindGroup), logic_->name());
  setStackSize(50000);
  setHelpTopic("~Standard_Search_and_Find");
  setWindowTitle(QStringLiteral(" Standard Search "));
  const rt::ui::DialogUnits du(font());
  const QFont entryFont = vm::configuredFont(CfgEntryFont);

  entry_ = new QLineEdit(this);
  entry_->setObjectName("searchText");
  entry_->setMaxLength(20);
  entry_->setFont(entryFont);
  entry_->setToolTip(QStringLiteral("Text string to find"));
  entry_->setMinimumWidth(du.toPixelsX(104));
  // textEdited fires for typing only, not for setText, so the text that stopped() puts back into
  // the entry is not written to SearchState a second time.
  connect(entry_, &QLineEdit::textEdited, this,
          [](const QString& t) { SearchState.SearchText = rt::fromQt(t); });
  connect(entry_, &QLineEdit::returnPressed, this, [this] { nextPressed(); });

  next_ = new QPushButton(QStringLiteral("Next"), this);
  next_->setToolTip(QStringLiteral("Find next occurance of text"));
  connect(next_, &QPushButton::clicked, this, [this] { nextPressed(); });
  options_ = new QPushButton(QStringLiteral("Options"), this);
  options_->setToolTip(QStringLiteral("Show search options"));
  connect(options_, &QPushButton::clicked, this, [this] { showOptions(); });

  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(du.toPixelsY(7));
  bar_->hide();

  buildSheet();
  // The entry and its buttons, the progress bar under the entry, the sheet
  // below them; the window is never narrower than they need.
  auto* grid = new QGridLayout(this);
  grid->addWidget(entry_, 0, 0);
  grid->addWidget(next_, 0, 1);
  grid->addWidget(options_, 0, 2);
  grid->addWidget(bar_, 1, 0);
  grid->addWidget(sheet_, 2, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  // The empty row 3 takes up the spare height, which keeps the entry, bar and sheet together at
  // the top.
  grid->setRowStretch(3, 1);
}

StandardSearchWindow::~StandardSearchWindow() = default;

void StandardSearchWindow::buildSheet() {
  const bool mail = logic_->kind() == SearchKind::Mail;
  sheet_ = new QTabWidget(this);
  // Adds a tab and returns its layout. Each tab has a widget of its own, and radio buttons exclude
  // one another only within one parent, so the choices under Search and Start at stay independent.
  const auto page = [this](const QString& caption) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(4, 2, 4, 2);
    sheet_->addTab(w, caption);
    return l;
  };
  QVBoxLayout* l = page(QStringLiteral("Search"));
  both_ = new QRadioButton(mail ? QStringLiteral(" Mail text/Mail subject")
                                : QStringLiteral(" Msgtext/Thread subject"));
  subjectOnly_ = new QRadioButton(mail ? QStringLiteral(" Mail subject only")
                                       : QStringLiteral(" Thread subject only"));
  // Checked before the signal is connected, so building the sheet does not call setScope; the
  // button agrees with the logic's initial scope. One connection serves the pair, since toggled
  // reports both on and off.
  both_->setChecked(true);
  l->addWidget(both_);
  l->addWidget(subjectOnly_);
  connect(both_, &QRadioButton::toggled, this, [this](bool on) {
    logic_->setScope(on ? ScopeSubjectAndText : ScopeSubjectOnly);
  });

  l = page(QStringLiteral("Start at"));
  newest_ = new QRadioButton(mail ? QStringLiteral(" Newest mail") : QStringLiteral(" Newest msg"));
  oldest_ = new QRadioButton(mail ? QStringLiteral(" Oldest mail") : QStringLiteral(" Oldest msg"));
  newest_->setToolTip(mail ? QStringLiteral("Start search with newest mail message")
                           : QStringLiteral("Start search with newest message"));
  oldest_->setToolTip(mail ? QStringLiteral("Start search with oldest mail message")
                           : QStringLiteral("Start search with oldest message"));
  // Agrees with the logic's initial DirectionForward. Being set before the connect, it does not
  // trigger setDirection, which would restart the scan.
  newest_->setChecked(true);
  l->addWidget(newest_);
  l->addWidget(oldest_);
  connect(newest_, &QRadioButton::toggled, this, [this](bool on) {
    logic_->setDirection(on ? DirectionForward : DirectionBackward);
  });

  l = page(QStringLiteral("Match"));
  case_ = new QCheckBox(QStringLiteral("Case"));
  word_ = new QCheckBox(QStringLiteral("Word"));
  case_->setToolTip(QStringLiteral("Text with matching character case only"));
  word_->setToolTip(QStringLiteral("Matching words only"));
  l->addWidget(case_);
  l->addWidget(word_);
  // The match options go straight to SearchState, not through the logic. The boxes start unchecked
  // because constructing the logic, which happens before the sheet is built, switches both options
  // off.
  connect(case_, &QCheckBox::toggled, this, [](bool on) { SearchState.MatchCase = on ? 1 : 0; });
  connect(word_, &QCheckBox::toggled, this, [](bool on) { SearchState.WholeWords = on ? 1 : 0; });

  l = page(QStringLiteral("Date range"));
  const QFont entryFont = vm::configuredFont(CfgEntryFont);
  const QString format = dateFormat();
  for (QDateEdit** edit : {&from_, &to_}) {
    auto* e = new QDateEdit;
    e->setDisplayFormat(format);
    e->setFont(entryFont);
    e->setMinimumDate(QDate(1800, 1, 1));
    *edit = e;
  }
  from_->setDate(toQDate(logic_->dateFrom()));
  to_->setDate(toQDate(logic_->dateTo()));
  auto* fromRow = new QHBoxLayout;
  fromRow->addWidget(new QLabel(QStringLiteral("From:")));
  fromRow->addWidget(from_);
  auto* toRow = new QHBoxLayout;
  toRow->addWidget(new QLabel(QStringLiteral("To:")));
  toRow->addWidget(to_);
  l->addLayout(fromRow);
  l->addLayout(toRow);
  // editingFinished comes on Return or loss of focus, so a half-typed date does not reach the
  // logic.
  connect(from_, &QDateEdit::editingFinished, this,
          [this] { logic_->setDateFrom(fromQDate(from_->date())); });
  connect(to_, &QDateEdit::editingFinished, this,
          [this] { logic_->setDateTo(fromQDate(to_->date())); });

  // The selected tab's caption in the tab colour; the one left gets back
  // the colour the first tab had.
  firstTabColor_ = sheet_->tabBar()->tabTextColor(0);
  connect(sheet_, &QTabWidget::currentChanged, this, [this](int i) { colourTab(i); });
  sheet_->hide();
}

void StandardSearchWindow::colourTab(int index) {
  QTabBar* bar = sheet_->tabBar();
  // Restores the tab coloured before, unless it is the same one. firstTabColor_ must therefore be
  // read before any tab is coloured, as buildSheet does.
  if (colouredTab_ != index) bar->setTabTextColor(colouredTab_, firstTabColor_);
  const QColor c = vm::configuredColor(CfgTabColor);
  bar->setTabTextColor(index, c.isValid() ? c : firstTabColor_);
  colouredTab_ = index;
}

// Only X and Y of the stored place are used; the window opens collapsed. The first tab is coloured
// here by hand because currentChanged does not fire for a tab that is already current.
void StandardSearchWindow::onOpen() {
  WinSlot place;
  WindowPos(LayoutGet, kPositionSlot, &place);
  setGeometryDu(QRect(place.X, place.Y, kWidth, kCollapsed));
  colourTab(0);
  showTime_ = vm::configuredValue(CfgShowTime) == 1;
  logic_->setProgressChanged([this] { showProgress(); });
  // The logic set up its progress before the callback was installed, so its present state is drawn
  // once here.
  showProgress();
  entry_->setFocus();
}

void StandardSearchWindow::onRefocus() { update(); }

void StandardSearchWindow::showProgress() {
  const SearchProgress& p = logic_->progress();
  bar_->setVisible(p.shown);
  if (!p.shown) return;
  bar_->setRange(0, std::max<int>(p.range, 0));
  // Qt ignores a value outside the range, so the position is clamped: position 12 in a range of 10
  // shows as 10. A negative range counts as 0.
  bar_->setValue(std::clamp<int>(p.position, 0, std::max<int>(p.range, 0)));
}

void StandardSearchWindow::collapse() {
  sheet_->hide();
  // Going back to the first tab also moves the tab colour there, through currentChanged.
  sheet_->setCurrentIndex(0);
  const QRect g = geometryDu();
  setGeometryDu(QRect(g.x(), g.y(), kWidth, kCollapsed));
}

void StandardSearchWindow::showOptions() {
  const QRect g = geometryDu();
  setGeometryDu(QRect(g.x(), g.y(), kWidth, kExpanded));
  sheet_->setCurrentIndex(0);
  sheet_->show();
}

void StandardSearchWindow::nextPressed() {
  // Return in the entry arrives here as well, even while Next is disabled, so the button's state
  // is what prevents a second start during a scan. Blank text leaves before collapse(), so an open
  // option sheet stays open.
  if (!next_->isEnabled() || SearchState.SearchText.blank()) return;
  collapse();
  if (!logic_->next()) return;
  setBusy(true);
  setTimer(1);
}

void StandardSearchWindow::setBusy(bool busy) {
  next_->setEnabled(!busy);
  options_->setEnabled(!busy);
  sheet_->setEnabled(!busy);
}

// After a hit or at the end of the view: controls on, the entry shows the
// search text as it was tested (in capitals while case is ignored).
void StandardSearchWindow::stopped() {
  // The controls must be enabled before Next is given the focus, since a disabled widget cannot
  // take it.
  setTimer(0);
  setBusy(false);
  entry_->setText(rt::toQt(SearchState.SearchText.clipped()));
  next_->setFocus();
}

void StandardSearchWindow::onTimer() {
  switch (logic_->tick()) {
    case StandardSearch::Step::Working:
    case StandardSearch::Step::Idle: break;
    case StandardSearch::Step::Hit: stopped(); break;
    case StandardSearch::Step::EndOfView:
      stopped();
      // Posted, not called directly, so the message boxes come up after this timer call has
      // returned, with the timer already off.
      rt::ui::postTo(this, EvSearchDone);
      break;
  }
}

void StandardSearchWindow::onUserEvent(int number, int) {
  if (number == EvSearchDone) endMessages();
}

// With the show time setting on, a beep and the elapsed time come first; the end notice follows in
// either case.
void StandardSearchWindow::endMessages() {
  if (showTime_) {
    rt::ui::beep();
    rt::ui::message(vm::completionText(logic_->seconds()), " Standard Search  ", rt::ui::Icon::None);
  }
  rt::ui::message("No more messages in this direction!", " End of File!",
                  rt::ui::Icon::Information);
}

void StandardSearchWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    rt::ui::postTo(this, rt::ui::EvCloseWindow);
    return;
  }
  rt::ui::Window::keyPressEvent(e);
}

void StandardSearchWindow::onClosing() {
  // Stores the collapsed size even if the options are open. An iconized window leaves the stored
  // position as it was.
  if (!isIconized()) {
    const QRect g = geometryDu();
    WinSlot place{static_cast<int16_t>(g.x()), static_cast<int16_t>(g.y()), kWidth, kCollapsed};
    WindowPos(LayoutStore, kPositionSlot, &place);
  }
  // The timer goes off first so that no tick reaches the logic after it has been closed, also when
  // the window closes in mid-scan.
  setTimer(0);
  logic_->close();
}

}  // namespace v32
