/*
 * Presents the database choice as a modal list with two tabs and hands the picked row back to the
 * caller. Key presses go through the locator to the choice, tab changes reorder it, and activating
 * a row copies its data into the chosen members before the dialog accepts. SelectDatabase builds
 * the dialog, passes the proposed name, runs it and copies those members out. A start-up hook
 * installs SelectDatabase, so the list can be opened without a direct call to it.
 */
#include "vmfil32/forms/selectdb_window.h"
#include "vmfil32/forms/selectdb.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cctype>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/units.h"
#include "vmfil32/forms/addforum_window.h"
#include "vmfil32/forms/mailform.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {
namespace {

// ForumLup opens this list.
[[maybe_unused]] const bool listInstalled = [] {
  setDatabaseList(SelectDatabase);
  return true;
}();

}  // namespace
}  // namespace vm

namespace {

constexpr uint8_t kPlaceSlot = 7;  // of the window positions and the list columns
constexpr std::size_t kLocatorLength = 30;

// The window of the list: Escape closes it without a choice.
class SelectionDialog : public QDialog {
 public:
  SelectionDialog(uint8_t kindOnly, uint8_t kind, const std::string& name) {
    setObjectName(QStringLiteral("P8$QUICKWINDOW"));
    rt::ui::setHelpKey(this, "~Using_the_ImportWizard_to_import");
    setMinimumSize(rt::ui::DialogUnits(font()).toPixels(QSize(180, 85)));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar;
    tabs_->addTab(QStringLiteral("By Database Name"));
    tabs_->addTab(QStringLiteral("By Directory Name"));
    // Taken before a tab is coloured, so that colourTab can give the other tab its normal colour
    // back.
    otherTabColor_ = tabs_->tabTextColor(1);
    layout->addWidget(tabs_);
    view_ = new rt::ui::ListView;
    view_->setControlNumber(1);
    view_->setListFont(vm::configuredFont(CfgListFont));
    layout->addWidget(view_);
    // The choice fills the engine of view_, so the view has to exist first; building the choice
    // also opens the file that locate needs.
    choice_ = std::make_unique<vm::DatabaseChoice>(kindOnly, kind, view_->engine());
    // The caller's field holds the nearest database: the list opens on it.
    if (name.find_first_not_of(' ') != std::string::npos) choice_->locate(name);
    view_->setToolTip(rt::toQt(choice_->listHint()));
    insert_ = new QPushButton(QStringLiteral("&Insert"));
    insert_->setObjectName(QStringLiteral("insert"));
    insert_->setToolTip(QStringLiteral("Add a new Forum"));
    insert_->setAutoDefault(false);
    insert_->setVisible(choice_->insertOffered());
    layout->addWidget(insert_, 0, Qt::AlignRight);
    setWindowTitle(rt::toQt(choice_->title()));
    // The first tab became current when it was added, before currentChanged was connected, so it
    // is coloured by hand.
    colourTab(0);
    vm::restorePlace(*this, vm::PositionTable::First, kPlaceSlot);
    view_->applyColumnWidths(vm::listColumns(), kPlaceSlot);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
      colourTab(tab);
      choice_->setByDirectory(tab == 1);
      // Gives the keyboard back to the table, so that typed letters reach the locator.
      view_->table()->setFocus();
    });
    connect(view_, &rt::ui::ListView::rowActivated, this, [this](int) {
      if (choice_->choose(chosenId, chosenName, chosenKind)) accept();
    });
    connect(view_, &rt::ui::ListView::keyPressed, this,
            [this](int key, Qt::KeyboardModifiers modifiers, const QString&) {
              if (key == Qt::Key_Escape) {
                reject();
                return;
              }
              std::string typed;
              if (IncrementStep(vm::locatorKeyCode(key, modifiers), kLocatorLength, typed))
                choice_->locate(typed);
            });
    connect(view_, &rt::ui::ListView::requested, this, [this](rt::ui::ListRequest r, int) {
      if (r == rt::ui::ListRequest::Insert) choice_->insert();
    });
    connect(insert_, &QPushButton::clicked, this, [this] { choice_->insert(); });
    view_->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_->table(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
      QMenu menu;
      // Just this action needs a pointer: a dismissed menu returns null and changes nothing, and
      // the one other choice is Disallow, which makes chosen == allow false.
      QAction* allow = menu.addAction(QStringLiteral("Allow import"));
      menu.addAction(QStringLiteral("Disallow import"));
      if (QAction* chosen = menu.exec(view_->table()->viewport()->mapToGlobal(at)))
        choice_->setImport(chosen == allow);
    });
    view_->table()->setFocus();
  }

  vm::DatabaseChoice& choice() { return *choice_; }
  void storePlaces() {
    // A minimised window has no useful size or place, so the stored ones are kept.
    if (isMinimized()) return;
    vm::storePlace(*this, vm::PositionTable::First, kPlaceSlot);
    view_->storeColumnWidths(vm::listColumns(), kPlaceSlot);
  }

  uint32_t chosenId = 0;
  std::string chosenName;
  uint8_t chosenKind = 0;

 private:
  void colourTab(int tab) {
    const QColor current = vm::configuredColor(CfgTabColor);
    for (int i = 0; i < tabs_->count(); ++i) tabs_->setTabTextColor(i, i == tab ? current : otherTabColor_);
  }

  QTabBar* tabs_;
  rt::ui::ListView* view_;
  QPushButton* insert_;
  QColor otherTabColor_;
  // Works on the engine inside view_. Members are destroyed before QDialog deletes its child
  // widgets, so the choice goes first.
  std::unique_ptr<vm::DatabaseChoice> choice_;
};

}  // namespace

uint8_t SelectDatabase(uint8_t kindOnly, uint32_t& id, std::string& name, uint8_t& kind,
                       const std::string& typed) {
  GlobalRequest = 0;
  GlobalResponse = 0;
  SelectionDialog dialog(kindOnly, kind, name);
  // Insert works while exec() runs, so the proposed name has to be in place before it.
  dialog.choice().proposeName(typed);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  dialog.storePlaces();
  // After a cancel the caller's id, name and kind keep their values.
  if (chosen) {
    id = dialog.chosenId;
    name = dialog.chosenName;
    kind = dialog.chosenKind;
  }
  // Set after the dialog has ended, because the mail form opened by Insert sets GlobalResponse
  // too. A cancel gives 2 here but a return value of 0.
  GlobalResponse = chosen ? 1 : 2;
  return chosen ? 1 : 0;
}
