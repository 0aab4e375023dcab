/*
 * Puts a window around a PersonsBrowse, which does the work on the list, while the window handles
 * radios, buttons, keys, drags and focus. The constructor builds the widgets, creates the logic on
 * the list's engine, restores place and column widths, and only then connects the signals. User
 * actions reach the logic through small methods that first note in focused_ which button was used,
 * so that onRefocus can return there. Button states follow the rows: each filled page runs
 * enableButtons again.
 */
#include "vellam32/maintenance/personsbrowse_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vellam32/maintenance/aliases_window.h"
#include "vellam32/maintenance/persondrag.h"
#include "vellam32/maintenance/personmerge_window.h"
#include "vellam32/maintenance/personname_window.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr uint8_t kPlaceSlot = 8;    // of the first window position table
constexpr uint8_t kColumnsSlot = 8;  // of the list columns
constexpr int kMinWidth = 330, kMinHeight = 150;  // dialog units

// The initialiser is run for its side effect: it registers the factory under this name during
// static initialisation, before any window can be asked for.
const bool personsRegistered =
    registerProgramWindow("BrowsePerson", [] { return new BrowsePersonWindow; });

QRadioButton* orderRadio(const char* text, const char* tip) {
  auto* radio = new QRadioButton(rt::toQt(text));
  radio->setToolTip(rt::toQt(tip));
  return radio;
}

}  // namespace

BrowsePersonWindow::BrowsePersonWindow() {
  (void)personsRegistered;
  // 0 means no answer yet; onClosing turns it into 2.
  response_ = 0;
  GlobalRequest = 0;
  GlobalResponse = 0;
  setRegistration(std::string(rt::ui::NotToolsGroup), "BrowsePerson");
  auto* layout = new QVBoxLayout(this);
  auto* orders = new QGroupBox;
  auto* ordersLayout = new QHBoxLayout(orders);
  byName_ = orderRadio("By Last&Name", "Sort by lastname");
  byAddress_ = orderRadio("By &Address", "Sort by CIS adress");
  // The button ids are the sort order values themselves, so a click hands its id straight to
  // chooseOrder.
  auto* group = new QButtonGroup(this);
  group->addButton(byName_, SortByName);
  group->addButton(byAddress_, SortByAddress);
  ordersLayout->addWidget(byName_);
  ordersLayout->addWidget(byAddress_);
  ordersLayout->addStretch();
  layout->addWidget(orders);
  view_ = new rt::ui::ListView;
  view_->setControlNumber(4);
  view_->setListFont(vm::configuredFont(CfgListFont));
  layout->addWidget(view_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  showMsg_ = vm::jobButton(this, QStringLiteral("showmsg"), "&Show msg", "Show messages for this sender");
  update_ = vm::jobButton(this, QStringLiteral("update"), "&Update", "Change first and last name");
  alias_ = vm::jobButton(this, QStringLiteral("alias"), "Show &Alias", "Show related alias addresses");
  merge_ = vm::jobButton(this, QStringLiteral("merge"), "&Merge", "Open merge duplicates window");
  buttons->addWidget(alias_);
  buttons->addWidget(merge_);
  buttons->addWidget(showMsg_);
  buttons->addWidget(update_);
  layout->addLayout(buttons);

  // Needs view_ to exist, and must come before enableButtons, which asks it for rows. As a member
  // it is destroyed before the base class deletes the child widgets, so the list outlives it.
  logic_ = std::make_unique<PersonsBrowse>(view_->engine());
  setHelpTopic(logic_->helpTopic());
  setWindowTitle(rt::toQt(logic_->title()));
  // Checking a radio in code emits no idClicked, so chooseOrder does not run here and the colours
  // are set by a call of their own.
  byName_->setChecked(true);
  colourOrders();
  setMinimumSizeDu(kMinWidth, kMinHeight);
  vm::restorePlace(*this, vm::PositionTable::First, kPlaceSlot);
  view_->applyColumnWidths(vm::listColumns(), kColumnsSlot);

  connect(group, &QButtonGroup::idClicked, this, [this](int id) { chooseOrder(static_cast<uint8_t>(id)); });
  connect(showMsg_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    showMessages();
  });
  connect(alias_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    showAliases();
  });
  connect(merge_, &QPushButton::clicked, this, [this] {
    focused_ = merge_;
    showMergeWindow();
  });
  // A table's mouse events arrive at its viewport, so a filter on the table itself would miss the
  // presses and moves that start a drag.
  view_->table()->viewport()->installEventFilter(this);
  connect(update_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    update();
  });
  connect(view_, &rt::ui::ListView::rowActivated, this, [this](int) { update(); });
  connect(view_, &rt::ui::ListView::keyPressed, this,
          [this](int k, Qt::KeyboardModifiers modifiers, const QString&) { key(k, modifiers); });
  connect(view_->engine(), &rt::ui::ListEngine::pageFilled, this, [this] { enableButtons(); });
  // Sets the states for whatever the list holds now; later pages arrive through the signal above.
  enableButtons();
}

BrowsePersonWindow::~BrowsePersonWindow() = default;

void BrowsePersonWindow::onOpen() { view_->table()->setFocus(); }

// Back from another window: the page again where it stands, the focus
// where it was.
void BrowsePersonWindow::onRefocus() {
  logic_->refresh();
  // Null until one of the four buttons or a row activation has set it; the focus is then left
  // alone.
  if (focused_) focused_->setFocus();
}

void BrowsePersonWindow::onUserEvent(int number, int) {
  if (number == EvPersonsChanged) {
    setWindowTitle(rt::toQt(logic_->title()));
    logic_->refresh();
  }
}

void BrowsePersonWindow::onClosing() {
  // An iconized window stores nothing, so the place and widths saved earlier stay.
  if (!isIconized()) {
    vm::storePlace(*this, vm::PositionTable::First, kPlaceSlot);
    view_->storeColumnWidths(vm::listColumns(), kColumnsSlot);
  }
  GlobalResponse = response_ ? response_ : 2;
}

// The clicked radio is already checked when this runs, so colourOrders sees the new choice. The
// focus goes to the list so that typing reaches the type-ahead at once.
void BrowsePersonWindow::chooseOrder(uint8_t order) {
  logic_->setSortOrder(order);
  colourOrders();
  view_->table()->setFocus();
}

void BrowsePersonWindow::colourOrders() {
  const QColor current = vm::configuredColor(CfgTabColor);
  const QColor other = QApplication::palette().color(QPalette::WindowText);
  for (QRadioButton* radio : {byName_, byAddress_}) {
    QPalette p = radio->palette();
    p.setColor(QPalette::WindowText, radio->isChecked() ? current : other);
    p.setColor(QPalette::ButtonText, radio->isChecked() ? current : other);
    radio->setPalette(p);
  }
}

void BrowsePersonWindow::key(int k, Qt::KeyboardModifiers modifiers) {
  if (k == Qt::Key_Escape) {
    // Set before closing, because onClosing passes it on as GlobalResponse.
    response_ = 2;
    closeWindow();
    return;
  }
  logic_->typeAhead(vm::locatorKeyCode(k, modifiers));
}

void BrowsePersonWindow::showMessages() {
  focused_ = showMsg_;
  logic_->showMessages();  // a person gone meanwhile: nothing happens
}

// Show Alias: a running alias window comes forward as it is, whichever
// person it shows.
void BrowsePersonWindow::showAliases() {
  focused_ = alias_;
  // The selected person is read only when no alias window runs; if that read fails, a beep is the
  // only result.
  if (rt::ui::TmGetId("", "", "ShowAlias") == 0 && !logic_->readSelected()) {
    rt::ui::beep();
    return;
  }
  showAliasWindow();
}

QMimeData* BrowsePersonWindow::dragData() { return personDragData(logic_->selectedPerson()); }

// A row dragged from the list carries its person to the merge window.
bool BrowsePersonWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_->table()->viewport()) return rt::ui::Window::eventFilter(watched, event);
  const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // A press of any other button disarms a drag left over from before.
      dragArmed_ = mouse()->button() == Qt::LeftButton;
      dragFrom_ = mouse()->position().toPoint();
      break;
    case QEvent::MouseMove:
      // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and
      // 3 down (9) does nothing yet, 7 and 3 (10) starts the drag.
      if (dragArmed_ && (mouse()->buttons() & Qt::LeftButton) &&
          (mouse()->position().toPoint() - dragFrom_).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed first, so that further moves of the same press cannot start a second drag.
        dragArmed_ = false;
        dragPerson(this, logic_->selectedPerson());
        return true;
      }
      break;
    case QEvent::MouseButtonRelease: dragArmed_ = false; break;
    default: break;
  }
  return rt::ui::Window::eventFilter(watched, event);
}

// Hides QWidget::update within this class: a plain update() here edits the selected person and
// does not ask for a repaint.
void BrowsePersonWindow::update() {
  focused_ = update_;
  logic_->edit(UpdatePersonName);
  view_->table()->setFocus();
}

// Merge is left out, so it stays usable when the list is empty.
void BrowsePersonWindow::enableButtons() {
  showMsg_->setEnabled(logic_->hasRows());
  update_->setEnabled(logic_->hasRows());
  alias_->setEnabled(logic_->hasRows());
}

}  // namespace v32
