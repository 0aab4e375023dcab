/*
 * Ties the widgets to WordListLogic, which holds the sort order, the marks and the open files. The
 * logic fills the view's own engine, so its rows appear in the table directly. Tabs, button and
 * typed keys become calls on the logic, and pageFilled comes back to set the button. The logic
 * must open before anything is stored or closed in onClosing(), and a close request first asks
 * mayClose(), which can refuse.
 */
#include "vmfil32/wordindex/wordlist_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm::words {
namespace {

constexpr uint8_t kPlaceSlot = 14;
constexpr int kColumnSlot = 20;

const bool kRegistered = vm::registerSemaWindow(SemaWordList, [] { return new WordListWindow; });

}  // namespace

WordListWindow::WordListWindow() {
  (void)kRegistered;
  GlobalRequest = 0;
  GlobalResponse = 0;
  setRegistration("NotToolsGroup", "WordList");
  setHelpTopic("~Indexed_and_non_indexed_words");
  setMinimumSizeDu(189, 66);
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(4, 4, 4, 4);
  tabs_ = new QTabBar(this);
  tabs_->addTab(QStringLiteral("By &Count"));
  tabs_->setTabToolTip(0, QStringLiteral("Sort by number of related messages"));
  tabs_->addTab(QStringLiteral("By &Word"));
  tabs_->setTabToolTip(1, QStringLiteral("Sort alphabetically by word"));
  // Read before any tab is coloured: Qt gives an invalid colour for an untouched tab, and setting
  // that again returns the tab to the bar's normal text colour.
  plainTab_ = tabs_->tabTextColor(0);
  layout->addWidget(tabs_);
  view_ = new rt::ui::ListView(this);
  view_->setControlNumber(1);
  view_->setListFont(configuredFont(CfgListFont));
  view_->setToolTip(QStringLiteral("List of indexed words"));
  layout->addWidget(view_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  delete_ = new QPushButton(QStringLiteral("&Delete"), this);
  delete_->setToolTip(QStringLiteral("Mark highlighted word for deletion"));
  row->addWidget(delete_);
  layout->addLayout(row);
  setLayout(layout);
  // The logic keeps a bare pointer to this engine. As a member it is destroyed before the base
  // class deletes the child widgets, so the close() in its destructor still finds the list.
  logic_ = std::make_unique<WordListLogic>(view_->engine());
  connect(view_->engine(), &rt::ui::ListEngine::pageFilled, this, [this] { pageSettled(); });
  // Connected only now because adding the first tab already emits currentChanged, when logic_
  // would still be null.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
    logic_->setSortOrder(tab == 1 ? SortByWord : SortByCount);
    colourTabs(tab);
    view_->table()->setFocus();
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    logic_->toggleMark();
    view_->table()->setFocus();
  });
  connect(view_, &rt::ui::ListView::keyPressed, this,
          [this](int key, Qt::KeyboardModifiers modifiers, const QString&) { keyTyped(key, modifiers); });
}

WordListWindow::~WordListWindow() = default;

void WordListWindow::onOpen() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = logic_->open();
  QGuiApplication::restoreOverrideCursor();
  if (!ok) {
    GlobalResponse = 2;
    closeWindow();
    return;
  }
  // Set only once the logic is open, so that a refused open does not overwrite the stored place
  // and column widths in onClosing().
  opened_ = true;
  restorePlace(*this, PositionTable::Second, kPlaceSlot);
  view_->applyColumnWidths(listColumns(), kColumnSlot);
  setWindowTitle(rt::toQt(logic_->caption()));
  // Tab 0 is the current one in a new bar and matches the count order that open() sets.
  colourTabs(0);
  pageSettled();
  view_->table()->setFocus();
}

void WordListWindow::pageSettled() { delete_->setEnabled(logic_->deleteEnabled()); }

void WordListWindow::keyTyped(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Escape) {
    onCloseRequest(rt::ui::EvCloseWindow);
    return;
  }
  logic_->typeAhead(locatorKeyCode(key, modifiers));
}

void WordListWindow::colourTabs(int selected) {
  const QColor current = configuredColor(CfgTabColor);
  for (int i = 0; i < tabs_->count(); ++i)
    tabs_->setTabTextColor(i, i == selected && current.isValid() ? current : plainTab_);
}

void WordListWindow::onCloseRequest(int) {
  if (!logic_->mayClose()) return;
  closeWindow();
}

// Nothing here can refuse any more: close() writes changed marks, or leaves the purge list as it
// is while an indexing run works on it.
void WordListWindow::onClosing() {
  if (opened_) {
    storePlace(*this, PositionTable::Second, kPlaceSlot);
    view_->storeColumnWidths(listColumns(), kColumnSlot);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    logic_->close();
    QGuiApplication::restoreOverrideCursor();
  }
  GlobalResponse = 2;
}

}  // namespace vm::words
