/*
 * Shows a person's current address beside its aliases and lets the two be exchanged. The hand-over
 * area is filled before the window starts; from then on the widgets only mirror the AliasSwap
 * object, which Swap changes and Save asks to store. GlobalResponse carries the outcome: 0 while
 * the window is open, 1 after a save that closes it, 2 after any other close.
 */
#include "vellam32/maintenance/aliases_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "vellam32/maintenance/duplicatessession.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr uint8_t kPlaceSlot = 19;  // of the second window position table

}  // namespace

ShowAliasWindow::ShowAliasWindow() {
  GlobalRequest = 0;
  GlobalResponse = 0;
  setRegistration(std::string(rt::ui::NotToolsGroup), "ShowAlias");
  setWindowTitle(QStringLiteral(" Show Alias Address Strings"));
  setHelpTopic(vm::maintenance::duplicateTexts(Mem.ForumType).helpTopic);
  // Created ahead of the widgets, because the group caption, the button states and display() all
  // read from it.
  logic_ = std::make_unique<vm::maintenance::AliasSwap>();
  auto* layout = new QVBoxLayout(this);
  person_ = new QGroupBox(rt::toQt(logic_->personCaption()));
  auto* personLayout = new QVBoxLayout(person_);
  current_ = new QLineEdit;
  current_->setObjectName(QStringLiteral("current"));
  current_->setReadOnly(true);
  current_->setFont(vm::configuredFont(CfgTextFont));
  vm::setReadOnlyLook(current_);
  personLayout->addWidget(current_);
  layout->addWidget(person_);
  auto* aliasGroup = new QGroupBox(QStringLiteral(" Alias addresses "));
  auto* aliasLayout = new QVBoxLayout(aliasGroup);
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("aliases"));
  list_->setToolTip(QStringLiteral("List of alias address strings"));
  list_->setFont(vm::configuredFont(CfgListFont));
  aliasLayout->addWidget(list_);
  layout->addWidget(aliasGroup, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  swap_ = vm::jobButton(this, QStringLiteral("swap"), "Swap", "Swap highlighted address with the current one");
  save_ = vm::jobButton(this, QStringLiteral("save"), "&Save", "Save address change");
  buttons->addWidget(swap_);
  buttons->addWidget(save_);
  layout->addLayout(buttons);
  // Asked once, here; a later swap does not change which buttons are enabled.
  swap_->setEnabled(logic_->offered());
  save_->setEnabled(logic_->offered());
  setMinimumSizeDu(200, 110);
  vm::restorePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  display();
  if (list_->count() > 0) list_->setCurrentRow(0);

  connect(swap_, &QPushButton::clicked, this, [this] {
    const int row = list_->currentRow();
    // Without a selection the row is -1, which the cast below would turn into a huge index.
    if (row < 0) return;
    logic_->swap(static_cast<std::size_t>(row));
    display();
    // display() cleared the list and its selection with it, so the same row is selected again.
    list_->setCurrentRow(row);
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    if (logic_->save() == vm::maintenance::AliasSwap::Saved::Closes) {
      // Must precede closeWindow(), since onClosing() turns every value but 1 into 2.
      GlobalResponse = 1;
      closeWindow();
    }
  });
}

ShowAliasWindow::~ShowAliasWindow() = default;

void ShowAliasWindow::display() {
  current_->setText(rt::toQt(logic_->currentAddress()));
  list_->clear();
  for (const vm::maintenance::AliasEntry& e : logic_->aliases()) list_->addItem(rt::toQt(e.ADDRESS.clip()));
}

void ShowAliasWindow::onClosing() {
  // An iconized window leaves the stored place as it was.
  if (!isIconized()) vm::storePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  if (GlobalResponse != 1) GlobalResponse = 2;
  logic_.reset();  // the hand-over area is cleared
}

bool showAliasWindow() {
  // Looked up before the hand-over area is filled, so a request made while the window runs does
  // not refill it.
  if (const int id = rt::ui::TmGetId("", "", "ShowAlias")) {
    rt::ui::postEvent(rt::ui::EvBringToFront, 0, id);
    return true;
  }
  if (!vm::maintenance::fillAliasHandOver()) {
    rt::ui::beep();
    return false;
  }
  rt::ui::startWindow([] { return new ShowAliasWindow; }, 30000);
  return true;
}

}  // namespace v32
