/*
 * Shows the mail databases and passes clicks and keys to MailDatabaseList, which works on the list
 * engine of view_. The buttons post their request to the list view, which hands it back through
 * its requested signal, so all requests are carried out in one method. Esc closes the window and
 * other keys feed the locator. A close through EvCloseWindow posts a notice to the frame first;
 * onClosing then saves the window's place and column widths.
 */
#include "vellam32/frame/browsebox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/registry.h"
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
constexpr uint8_t kPlaceSlot = 1;     // of the second window position table
constexpr uint8_t kColumnsSlot = 17;  // of the list columns

const bool browseBoxRegistered =
    registerProgramWindow("BrowseBox", [] { return new BrowseBoxWindow; });

}  // namespace

BrowseBoxWindow::BrowseBoxWindow() {
  (void)browseBoxRegistered;
  GlobalRequest = 0;
  GlobalResponse = 0;
  setRegistration(std::string(rt::ui::NotToolsGroup), "BrowseBox");
  setHelpTopic("~Mail_Database_Setup");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("List of Mail Databases"));
  auto* groupLayout = new QVBoxLayout(group);
  view_ = new rt::ui::ListView;
  view_->setListFont(vm::configuredFont(CfgListFont));
  groupLayout->addWidget(view_);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  insert_ = new QPushButton(QStringLiteral("&Insert"));
  insert_->setToolTip(QStringLiteral("Add a new Mail Database"));
  update_ = new QPushButton(QStringLiteral("&Update"));
  buttons->addWidget(insert_);
  buttons->addWidget(update_);
  layout->addLayout(buttons);
  // The logic is built on the view's engine, so the view has to exist first; the title set next
  // comes from the logic.
  logic_ = std::make_unique<MailDatabaseList>(view_->engine());
  setWindowTitle(rt::toQt(logic_->title()));
  setMinimumSizeDu(189, 66);
  vm::restorePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  view_->applyColumnWidths(vm::listColumns(), kColumnsSlot);

  // The buttons ask the list; the list's requests do the work.
  connect(insert_, &QPushButton::clicked, this,
          [this] { rt::ui::postTo(view_, static_cast<int>(rt::ui::ListRequest::Insert)); });
  connect(update_, &QPushButton::clicked, this,
          [this] { rt::ui::postTo(view_, static_cast<int>(rt::ui::ListRequest::Change)); });
  connect(view_, &rt::ui::ListView::requested, this,
          [this](rt::ui::ListRequest r, int) { requested(r); });
  connect(view_, &rt::ui::ListView::keyPressed, this,
          [this](int key, Qt::KeyboardModifiers modifiers, const QString&) {
            if (key == Qt::Key_Escape) {
              // Goes through onCloseRequest instead of closeWindow, so that the frame gets its
              // notice on Esc as well.
              onCloseRequest(rt::ui::EvCloseWindow);
              return;
            }
            std::string typed;
            // IncrementStep fills typed, and the list moves only when it returns true.
            if (IncrementStep(vm::locatorKeyCode(key, modifiers), kLocatorLength, typed))
              logic_->locate(typed);
          });
  view_->table()->setFocus();
}

BrowseBoxWindow::~BrowseBoxWindow() = default;

void BrowseBoxWindow::requested(rt::ui::ListRequest request) {
  // Requests are posted, so one may still arrive after closing has begun.
  if (closing()) return;
  bool stored = false;
  if (request == rt::ui::ListRequest::Insert) stored = logic_->insert();
  if (request == rt::ui::ListRequest::Change) stored = logic_->update();
  // The title is fetched again only after a change was stored; a form that was given up leaves it
  // as it is.
  if (stored) setWindowTitle(rt::toQt(logic_->title()));
  view_->table()->setFocus();
}

void BrowseBoxWindow::onCloseRequest(int number) {
  if (closing()) return;
  // The notice goes out whether or not a database was added or changed. A request with another
  // number closes the window without it.
  if (number == rt::ui::EvCloseWindow) rt::ui::postToFrame(EvDatabasesChanged);
  closeWindow();
}

void BrowseBoxWindow::onClosing() {
  // An iconized window does not have its normal place and widths, so the values saved earlier are
  // kept.
  if (!isIconized()) {
    vm::storePlace(*this, vm::PositionTable::Second, kPlaceSlot);
    view_->storeColumnWidths(vm::listColumns(), kColumnsSlot);
  }
  GlobalResponse = 2;
}

}  // namespace v32
