/*
 * Lets the user choose the active database, mark databases and switch their import status. The two
 * tabs change the sort order; keys, row activation and the context menu all end in calls to
 * DatabaseSelection, which works on the engine of view_. Choosing a row makes it active and then
 * closes the window through onCloseRequest, which posts EvDatabaseSelected to the frame. The
 * response handed to the caller in onClosing is the one kept by the logic.
 */
#include "vellam32/frame/changeforum.h"

#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
#include "vellam32/frame/dbrename.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr size_t kLocatorLength = 10;
constexpr uint8_t kPlaceSlot = 7;  // of the first window position table and the list columns

const bool changeForumRegistered =
    registerProgramWindow("ChangeForum", [] { return new ChangeForumWindow; });

}  // namespace

ChangeForumWindow::ChangeForumWindow() {
  (void)changeForumRegistered;
  GlobalRequest = 0;
  GlobalResponse = 0;
  setRegistration(std::string(rt::ui::NotToolsGroup), "ChangeForum");
  setHelpTopic("~Selecting_a_database");
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabBar;
  tabs_->addTab(QStringLiteral("By Database Name"));
  tabs_->addTab(QStringLiteral("By Directory Name"));
  layout->addWidget(tabs_);
  // Read before colourTab changes any tab, since this is the colour it gives back to the tab that
  // is not current.
  otherTabColor_ = tabs_->tabTextColor(1);
  view_ = new rt::ui::ListView;
  view_->setToolTip(QStringLiteral("Right click to change import status"));
  view_->setListFont(vm::configuredFont(CfgListFont));
  layout->addWidget(view_);
  logic_ = std::make_unique<DatabaseSelection>(view_->engine());
  setWindowTitle(rt::toQt(logic_->title()));
  setMinimumSizeDu(180, 85);
  vm::restorePlace(*this, vm::PositionTable::First, kPlaceSlot);
  view_->applyColumnWidths(vm::listColumns(), kPlaceSlot);
  // No tab change is signalled for the tab that is current from the start, so it is coloured by
  // hand.
  colourTab(0);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
    colourTab(tab);
    logic_->setOrder(tab == 1 ? DatabaseOrder::ByDirectory : DatabaseOrder::ByName);
    view_->table()->setFocus();
  });
  connect(view_, &rt::ui::ListView::rowActivated, this, [this](int) { choose(); });
  connect(view_, &rt::ui::ListView::keyPressed, this,
          [this](int k, Qt::KeyboardModifiers m, const QString& t) { key(k, m, t); });
  view_->table()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_->table(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu;
    const QStringList items = menuItems();
    // Each item carries its position plus 1, which gives the numbers menuChosen expects: 1 and 2
    // for the import switch, 3 for the rename. The rename is optional and must stay last, or the
    // others would shift.
    for (int i = 0; i < items.size(); ++i) menu.addAction(items[i])->setData(i + 1);
    // exec returns null when the menu is dismissed, and nothing is done then.
    if (QAction* chosen = menu.exec(view_->table()->viewport()->mapToGlobal(at)))
      menuChosen(chosen->data().toInt());
  });
  view_->table()->setFocus();
}

ChangeForumWindow::~ChangeForumWindow() = default;

QStringList ChangeForumWindow::menuItems() const {
  QStringList items{QStringLiteral("Allow import"), QStringLiteral("Disallow import")};
  if (logic_->renameOffered()) items << QStringLiteral("Change database name");
  return items;
}

void ChangeForumWindow::menuChosen(int item) {
  // Each number is tested by itself; one that matches none has no effect. For item 3 the offer is
  // checked again before current() is dereferenced, because this method can also be called without
  // the menu.
  if (item == 1) logic_->setImport(true);
  if (item == 2) logic_->setImport(false);
  // The renamed database (in the record buffer) stays the current row.
  if (item == 3 && logic_->renameOffered() && ChangeDatabaseName(logic_->current()->id))
    logic_->list().fillAtBuffer();
}

void ChangeForumWindow::colourTab(int tab) {
  const QColor current = vm::configuredColor(CfgTabColor);
  for (int i = 0; i < tabs_->count(); ++i)
    tabs_->setTabTextColor(i, i == tab ? current : otherTabColor_);
}

void ChangeForumWindow::choose() {
  // If the database cannot be made active, the window stays open and the user can choose another.
  if (closing() || !logic_->makeActive()) return;
  onCloseRequest(rt::ui::EvCloseWindow);
}

void ChangeForumWindow::key(int key, Qt::KeyboardModifiers modifiers, const QString& /*text*/) {
  // Shift separates the marks from the locator: a plain D, K or N is typed text, while the shifted
  // letters are caught here and never reach the locator. Delete works with or without Shift.
  const bool shift = modifiers & Qt::ShiftModifier;
  if (key == Qt::Key_Delete || (shift && key == Qt::Key_D)) {
    // Active only once the delete mark was written.
    if (logic_->mark(2)) choose();
    return;
  }
  if (shift && key == Qt::Key_K) {
    // Unlike the delete mark, keep and normal leave the window open and the active database
    // unchanged.
    logic_->mark(1);
    return;
  }
  if (shift && key == Qt::Key_N) {
    logic_->mark(0);
    return;
  }
  std::string typed;
  if (IncrementStep(vm::locatorKeyCode(key, modifiers), kLocatorLength, typed)) logic_->locate(typed);
}

void ChangeForumWindow::onCloseRequest(int number) {
  if (closing()) return;
  // Posted for each close by EvCloseWindow, even when no database was chosen, so the event alone
  // does not prove a change.
  if (number == rt::ui::EvCloseWindow) rt::ui::postToFrame(EvDatabaseSelected);
  closeWindow();
}

void ChangeForumWindow::onClosing() {
  // When iconized, the stored place and column widths are left alone, as the window's present ones
  // are not the user's.
  if (!isIconized()) {
    vm::storePlace(*this, vm::PositionTable::First, kPlaceSlot);
    view_->storeColumnWidths(vm::listColumns(), kPlaceSlot);
  }
  GlobalResponse = logic_->response();
}

}  // namespace v32
