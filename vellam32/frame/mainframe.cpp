/*
 * Builds the program's MDI frame and passes what the user chooses to logic_, which answers through
 * the FrameHost methods implemented here. ProgramStart creates the Qt application and MainFrame
 * runs InitProgram, makes the frame, opens it and stays in the event loop until the frame is
 * destroyed. Menu and toolbar actions are kept by number in items_ and buttons_, so that the
 * logic's states and texts can be put on them later. Window places pass through dialog units on
 * the way to and from the position table, in openFrame and CloseFrame.
 */
#include "vellam32/frame/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "runtime/records/recordfile.h"
#include "runtime/text/cp1252.h"
#include "runtime/text/datetime.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/event.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window.h"
#include "vellam32/frame/startup.h"
#include "vellam32/frame/toolicons.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"

namespace v32 {
namespace {

// The frame's place in the first window position table.
constexpr uint8_t kFrameSlot = 2;
// The smallest frame (dialog units) for which the browses take their wide layouts.
constexpr int kWideWidth = 450;
constexpr int kWideHeight = 260;

// A null text becomes an empty one, so a description may leave a text out.
QString qt(const char* text) { return rt::toQt(text ? text : ""); }

// Keeps a measure within what an int16_t slot field can hold: 40000 is stored as 32767, where a
// bare cast would give -25536, and -200 is stored as -1.
int16_t slotValue(int v) { return static_cast<int16_t>(std::clamp(v, -1, 32767)); }

}  // namespace

// logic_ is the first member, so it is built before the action maps and widget pointers. Its
// constructor receives *this but must not call back into the host, because those members do not
// exist yet.
MainFrameWindow::MainFrameWindow(uint8_t startResult) : logic_(*this, startResult) {
  setObjectName("MainFrame");
  setWindowTitle(qt(kStartTitle));
  mdiArea()->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  buildMenus();
  buildToolBar();
  personsTextsChanged();

  dateZone_ = new QLabel(this);
  timeZone_ = new QLabel(this);
  for (QLabel* zone : {dateZone_, timeZone_}) {
    zone->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    zone->setAlignment(Qt::AlignCenter);
    // Reserves room for 13 characters plus 8 pixels, so that the zones do not change width with
    // each tick. It is a minimum: a longer text still widens its zone.
    zone->setMinimumWidth(zone->fontMetrics().horizontalAdvance("0000-00-00 00") + 8);
    statusBar()->addPermanentWidget(zone);
  }
  clock_ = new QTimer(this);
  connect(clock_, &QTimer::timeout, this, &MainFrameWindow::ShowStatusDateTime);

  // F1 in the frame itself; an active MDI child opens its own topic.
  help_ = new QShortcut(QKeySequence::HelpContents, this);
  connect(help_, &QShortcut::activated, this, [] { rt::ui::showHelp(kFrameHelpTopic); });
  // A null sub means that no child is active any more, which gives F1 back to the frame.
  connect(mdiArea(), &QMdiArea::subWindowActivated, this,
          [this](QMdiSubWindow* sub) { help_->setEnabled(sub == nullptr); });
}

MainFrameWindow::~MainFrameWindow() = default;

MainFrameWindow* MainFrameWindow::current() {
  return qobject_cast<MainFrameWindow*>(rt::ui::FrameWindow::instance());
}

// Entering the action in items_ is what lets statesChanged enable and disable it. The description
// is used without a null check, so an item needs its itemDesc entry before it can be added here.
QAction* MainFrameWindow::addItem(QMenu* menu, FrameItem item) {
  const ItemDesc* desc = itemDesc(item);
  QAction* a = menu->addAction(qt(desc->text));
  a->setStatusTip(qt(desc->message));
  connect(a, &QAction::triggered, this, [this, item] { choose(item); });
  items_[item] = a;
  return a;
}

void MainFrameWindow::buildMenus() {
  // A submenu is registered by its menu action, so disabling the item closes off the whole
  // submenu.
  auto submenu = [this](QMenu* parent, FrameItem item) {
    const ItemDesc* desc = itemDesc(item);
    QMenu* sub = parent->addMenu(qt(desc->text));
    sub->menuAction()->setStatusTip(qt(desc->message));
    items_[item] = sub->menuAction();
    return sub;
  };

  QMenu* file = menuBar()->addMenu("&File");
  for (FrameItem i : {ItemChangeDatabase, ItemImportWizard, ItemPreferences, ItemMergeDatabases,
                      ItemRebuildUtility, ItemMailDatabaseSetup})
    addItem(file, i);
  QMenu* tasks = submenu(file, ItemTaskManager);
  for (FrameItem i : {ItemDefineImportProcedures, ItemScheduleTasks, ItemShowTaskLog})
    addItem(tasks, i);
  addItem(file, ItemWordIndexSetup);
  file->addSeparator();
  addItem(file, ItemPrintSetup);
  file->addSeparator();
  addItem(file, ItemExit);

  // The title stays empty until personsTextsChanged sets it, since it depends on the kind of
  // persons in the logic.
  personsMenu_ = menuBar()->addMenu("");
  for (FrameItem i : {ItemBrowsePersons, ItemMergePersons, ItemExportAddressBook})
    addItem(personsMenu_, i);

  QMenu* messages = menuBar()->addMenu("&Messages");
  for (FrameItem i : {ItemBrowseMessages, ItemCountMessages, ItemPurgeMessages})
    addItem(messages, i);
  messages->addSeparator();
  addItem(messages, ItemStandardSearch);
  addItem(messages, ItemProfessionalSearch);
  messages->addSeparator();
  QMenu* classify = submenu(messages, ItemClassifyMessages);
  for (FrameItem i : {ItemTopics, ItemAttachTopics, ItemClassifySets}) addItem(classify, i);
  for (FrameItem i : {ItemMessageStatus, ItemExportMessages, ItemPrintMessages,
                      ItemCopyToClipboard, ItemShowThreadTree})
    addItem(messages, i);

  QMenu* indexing = menuBar()->addMenu("&Indexing");
  for (FrameItem i : {ItemIndexedWords, ItemNonIndexedWords, ItemBuildWordIndex,
                      ItemWordIndexStatus})
    addItem(indexing, i);

  QMenu* window = menuBar()->addMenu("&Window");
  window->menuAction()->setStatusTip("Create and Arrange Windows");
  // The child windows and their titles change while the program runs, so the list is made anew
  // each time the menu opens.
  connect(window, &QMenu::aboutToShow, this, [this, window] { buildWindowMenu(window); });
  buildWindowMenu(window);

  QMenu* help = menuBar()->addMenu("&Help");
  for (FrameItem i : {ItemHelpContents, ItemHelpSearch, ItemHelpOnHelp}) addItem(help, i);
  help->addSeparator();
  addItem(help, ItemWhatsNew);
  addItem(help, ItemSupport);
  help->addSeparator();
  addItem(help, ItemAbout);
}

// The runtime's MDI window list.
void MainFrameWindow::buildWindowMenu(QMenu* menu) {
  menu->clear();
  menu->addAction("&Cascade", mdiArea(), &QMdiArea::cascadeSubWindows)
      ->setStatusTip("Arrange the windows so that they overlap");
  menu->addAction("&Tile", mdiArea(), &QMdiArea::tileSubWindows)
      ->setStatusTip("Arrange the windows side by side");
  // Without an argument subWindowList gives the order of creation, so activating another window
  // does not renumber the entries.
  const auto subs = mdiArea()->subWindowList();
  if (!subs.isEmpty()) menu->addSeparator();
  int n = 0;
  for (QMdiSubWindow* sub : subs) {
    // The number comes first and serves as access key: the first window gets "&1", while the tenth
    // gets "&10", whose key is again 1. The title is put in last, so a "%1" inside it stays as it
    // is.
    QString text = QString("&%1 %2").arg(++n).arg(sub->windowTitle());
    // The action holds the plain pointer sub. Refilling the menu before it is shown drops the
    // entries of windows that have closed since.
    QAction* a = menu->addAction(text, this, [this, sub] { mdiArea()->setActiveSubWindow(sub); });
    a->setCheckable(true);
    a->setChecked(sub == mdiArea()->currentSubWindow());
  }
}

void MainFrameWindow::buildToolBar() {
  toolBar_ = addToolBar("Toolbar");
  toolBar_->setObjectName("Toolbar");
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(24, 24));
  classifyPopup_ = new QMenu(this);
  const std::pair<const char*, FrameItem> popup[] = {
      {"Topics", ItemTopics}, {"Attach Topics", ItemAttachTopics},
      {"Classify Message sets", ItemClassifySets}};
  for (const auto& [text, item] : popup) {
    // Before C++20 a lambda cannot capture a structured binding, hence the plain copy.
    FrameItem chosen = item;
    QAction* a = classifyPopup_->addAction(text, this, [this, chosen] { choose(chosen); });
    a->setStatusTip(qt(itemDesc(item)->message));
  }

  int count = 0;
  const ButtonSpec* specs = buttonSpecs(count);
  for (int i = 0; i < count; ++i) {
    const ButtonSpec& b = specs[i];
    // Groups of related buttons; the order is that of the table.
    switch (b.button) {
      case ButtonBrowsePersons:
      case ButtonCount:
      case ButtonIndexedWords:
      case ButtonStandardSearch:
      case ButtonExit:
      case ButtonFirstPage:
      case ButtonFilterPrevious: toolBar_->addSeparator(); break;
      default: break;
    }
    QIcon icon = toolIcon(b.icon);
    // The desktop theme's copy icon is preferred; the program's own icon is the fallback when the
    // theme has none.
    if (b.button == ButtonCopy) icon = QIcon::fromTheme("edit-copy", icon);
    auto* a = new QAction(icon, qt(b.tip), this);
    a->setToolTip(qt(b.tip));
    a->setStatusTip(qt(b.message));
    a->setObjectName(QString("button%1").arg(b.button));
    toolBar_->addAction(a);
    // The classify button has no connection to choose: a click opens the popup at once, and the
    // popup's entries send their own item numbers.
    if (b.button == ButtonClassify) {
      a->setMenu(classifyPopup_);
      // The tool button exists only after addAction has put the action on the toolbar, so this
      // look-up must come after it.
      if (auto* tb = qobject_cast<QToolButton*>(toolBar_->widgetForAction(a)))
        tb->setPopupMode(QToolButton::InstantPopup);
    } else {
      int control = b.button;
      connect(a, &QAction::triggered, this, [this, control] { choose(control); });
    }
    buttons_[b.button] = a;
  }
}

// Menu items and toolbar buttons both arrive here as a bare number, so the two sets of numbers
// must not overlap unless the same command is meant.
void MainFrameWindow::choose(int control) {
  Busy busy(this);
  logic_.accepted(control);
}

// Uses find, not the index operator: that would enter a null action for an unknown number, which
// statesChanged would then dereference.
QAction* MainFrameWindow::itemAction(int item) const {
  auto it = items_.find(item);
  return it == items_.end() ? nullptr : it->second;
}

QAction* MainFrameWindow::buttonAction(int button) const {
  auto it = buttons_.find(button);
  return it == buttons_.end() ? nullptr : it->second;
}

QString MainFrameWindow::dateZone() const { return dateZone_->text(); }
QString MainFrameWindow::timeZone() const { return timeZone_->text(); }

// Mem.ScrRes is set and the frame shown before logic_.open runs, so a browse opened from there
// already finds its layout choice made.
void MainFrameWindow::openFrame() {
  int32_t notMaximized = 0;
  std::string text;
  Konfig(KonfigGet2, CfgFrameNotMaximized, notMaximized, text);
  QIcon icon = programIcon();
  setWindowIcon(icon);
  rt::ui::setDefaultWindowIcon(icon);
  // The browses choose their layout by the size of the maximized frame.
  rt::ui::DialogUnits du(font());
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  QSize sizeDu = du.fromPixels(screen ? screen->availableGeometry().size() : size());
  // Either measure is enough: 500 by 240 units gives 1, and 440 by 250 gives 0.
  Mem.ScrRes = sizeDu.width() >= kWideWidth || sizeDu.height() >= kWideHeight ? 1 : 0;
  // Maximized, unless the preferences keep the frame at its stored place.
  WinSlot slot;
  WindowPos(LayoutGet, kFrameSlot, &slot);
  // A slot without width or height counts as no stored place, so the frame opens maximized even if
  // the preference says otherwise.
  if (notMaximized != 0 && slot.W > 0 && slot.H > 0) {
    const QRect place = du.toPixels(QRect(slot.X, slot.Y, slot.W, slot.H));
    setGeometry(screen ? rt::ui::fittedToArea(place, screen->availableGeometry()) : place);
    show();
  } else {
    showMaximized();
  }
  {
    Busy busy(this);
    logic_.open();
  }
  // Fills the zones at once; the first tick comes only a second later.
  ShowStatusDateTime();
  clock_->start(1000);
}

// When statusDate or statusTime gives no value, the zone keeps the text it had.
void MainFrameWindow::ShowStatusDateTime() {
  if (auto date = statusDate(logic_.dateFormat(), rt::today())) dateZone_->setText(*date);
  // Midnight itself is time 1: a time of 0 is no time.
  if (auto time = statusTime(logic_.timeFormat(), std::max(1, rt::clockNow())))
    timeZone_->setText(*time);
}

void MainFrameWindow::setFilterButtonHint(int button, const QString& message, const QString& tip) {
  // The range check relies on the three filter buttons having consecutive numbers.
  if (button < ButtonFilterPrevious || button > ButtonFilterNext) return;
  if (QAction* a = buttonAction(button)) {
    a->setStatusTip(message);
    a->setToolTip(tip);
  }
}

void MainFrameWindow::onEvent(int number, int control) {
  if (number == rt::ui::EvCloseWindow)
    logic_.closeWindow();
  else if (number == rt::ui::EvCloseDown)
    logic_.closeDown();
  else
    logic_.onEvent(number, control);
}

void MainFrameWindow::changeEvent(QEvent* e) {
  // Each time the frame regains the focus it redraws itself.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) update();
  rt::ui::FrameWindow::changeEvent(e);
}

void MainFrameWindow::post(int number, int control) { rt::ui::postTo(this, number, control); }

// With the frame as context object, Qt drops the pending call if the frame is destroyed first.
void MainFrameWindow::postLater(int number, int control) {
  QTimer::singleShot(rt::ui::kRepostDelayMs, this,
                     [this, number, control] { rt::ui::postTo(this, number, control); });
}

// The work runs from the event loop, after the caller has returned, so whatever it captures must
// still be valid then.
void MainFrameWindow::later(std::function<void()> work) {
  QTimer::singleShot(rt::ui::kRepostDelayMs, this, [this, work = std::move(work)] {
    Busy busy(this);
    work();
  });
}

// Reaches only the actions entered in the two maps; a new item has to go through addItem or be
// entered as the submenus are.
void MainFrameWindow::statesChanged() {
  for (auto& [item, action] : items_) action->setEnabled(logic_.enabled(item));
  for (auto& [button, action] : buttons_) action->setEnabled(logic_.enabled(button));
}

// A browse that wants its hints on the filter buttons must set them after the title update, which
// wipes them.
void MainFrameWindow::titleChanged() {
  setWindowTitle(rt::toQt(logic_.title()));
  for (int b : {ButtonFilterPrevious, ButtonFilterLocate, ButtonFilterNext})
    setFilterButtonHint(b, QString(), QString());
}

// May run only after buildMenus and buildToolBar: indexing a map that lacks the entry would create
// a null action and then call it.
void MainFrameWindow::personsTextsChanged() {
  const PersonsTexts& t = personsTexts(logic_.personsKind());
  personsMenu_->setTitle(qt(t.menu));
  items_[ItemBrowsePersons]->setText(qt(t.browseItem));
  items_[ItemBrowsePersons]->setStatusTip(qt(t.browseMessage));
  items_[ItemMergePersons]->setText(qt(t.mergeItem));
  items_[ItemMergePersons]->setStatusTip(qt(t.mergeMessage));
  buttons_[ButtonBrowsePersons]->setStatusTip(qt(t.browseButtonMessage));
  buttons_[ButtonBrowsePersons]->setToolTip(qt(t.browseButtonTip));
  buttons_[ButtonMergePersons]->setStatusTip(qt(t.mergeButtonText));
  buttons_[ButtonMergePersons]->setToolTip(qt(t.mergeButtonText));
}

void MainFrameWindow::runStandard(FrameItem item) {
  switch (item) {
    case ItemPrintSetup: {
      QPrinter printer;
      QPrintDialog dialog(&printer, this);
      dialog.setWindowTitle("Print Setup");
      rt::ui::ModalScope modal;
      dialog.exec();
      break;
    }
    case ItemHelpContents: rt::ui::showHelpContents(); break;
    case ItemHelpSearch: {
      bool ok = false;
      QString words;
      {
        // The inner block ends the modal scope before the help search is started.
        rt::ui::ModalScope modal;
        words = QInputDialog::getText(this, "Search for Help On...", "Words to look for:",
                                      QLineEdit::Normal, QString(), &ok);
      }
      // Cancel leaves ok false and nothing happens; an empty text confirmed with OK is still
      // handed to the search.
      if (ok) rt::ui::showHelpSearch(rt::fromQt(words));
      break;
    }
    case ItemHelpOnHelp: rt::ui::showHelp("~How_to_Use_Help"); break;
    default: break;
  }
}

void MainFrameWindow::showHelpTopic(const std::string& topic) { rt::ui::showHelp(topic); }

// Gives an empty ChildInfo when there is no child, when its widget is not an rt::ui::Window, or
// when that window is already closed but still in the MDI area.
ChildInfo MainFrameWindow::activeChildInfo() const {
  QMdiSubWindow* sub = mdiArea()->currentSubWindow();
  auto* w = sub ? qobject_cast<rt::ui::Window*>(sub->widget()) : nullptr;
  if (!w || w->closed()) return {};
  return {w->windowId(), w->registeredName()};
}

void MainFrameWindow::CloseFrame() {
  clock_->stop();
  // A minimized frame has no useful place, so the one stored before is kept.
  if (!isMinimized()) {
    QRect place = geometry();
    // For a maximized frame the place it would return to is stored, so that a later start that is
    // not maximized gets that size and not the full screen.
    if (isMaximized() && normalGeometry().isValid() && !normalGeometry().isEmpty())
      place = normalGeometry();
    QRect du = rt::ui::DialogUnits(font()).fromPixels(place);
    WinSlot slot{slotValue(du.x()), slotValue(du.y()), slotValue(du.width()),
                 slotValue(du.height())};
    // Must precede the saves below, or the saved table would still hold the former place.
    WindowPos(LayoutStore, kFrameSlot, &slot);
  }
  WindowPos(LayoutSave);
  WindowPos2(LayoutSave);
  ListCol(LayoutSave);
  // Not a call to itself: closeFrame, with a small c, is a different function from CloseFrame.
  closeFrame();
}

void MainFrame() {
  uint8_t start = InitProgram();
  if (start == InitAbort) return;
  auto* frame = new MainFrameWindow(start);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  // The frame deletes itself on close, and its destruction ends the event loop; after exec returns
  // the pointer must not be used.
  QObject::connect(frame, &QObject::destroyed, qApp, &QCoreApplication::quit);
  frame->openFrame();
  QApplication::exec();
}

// The application object has to exist before MainFrame, because InitProgram may already show
// messages. The records are shut down last, after the closing frame has saved its tables. The
// result is 0 even when the start was aborted.
int ProgramStart(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellamor");
  // The program ends with its frame, whatever other top-level window (the
  // help viewer) is still open.
  QApplication::setQuitOnLastWindowClosed(false);
  MainFrame();
  rt::shutdownRecords();
  return 0;
}

}  // namespace v32
