/*
 * Lets the user pick an address book layout and a file name, starts the export and reports how it
 * ended. Layout choices pass through logic_, which proposes a name to match. Start checks the name
 * and hands it to CopyAddress, which either answers at once or calls back later; both ways lead to
 * runEnded. running_ bars a second run meanwhile, and refused_ carries a refusal from the name
 * entry to the click that caused it.
 */
#include "vellam32/frame/addressexport_window.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "runtime/text/cp1252.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/toolicons.h"
#include "vmfil32/forms/copyaddress_window.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/outputnames.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

using vm::exporting::AddressBookResult;

constexpr uint8_t kPlaceSlot = 24;  // of the second window position table

const bool addressExportRegistered =
    registerProgramWindow("AddressExport", [] { return new AddressExportWindow; });

}  // namespace

AddressExportWindow::AddressExportWindow() {
  (void)addressExportRegistered;
  GlobalRequest = 0;
  GlobalResponse = 0;
  setRegistration(std::string(rt::ui::FindGroup), "AddressExport");
  setHelpTopic("~Export_Address_Book");
  setWindowTitle(QString::fromLatin1(kAddressExportCaption));
  OP_CLOSE(OpOpenShared, FnPerson);
  personOpen_ = !vm::openRefused();  // else Start opens it again, or says why it cannot
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral(" Output address book format")));
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("formats"));
  layout->addWidget(list_);
  layout->addWidget(new QLabel(QStringLiteral(" Address book file name in \\TEMP directory ")));
  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("filename"));
  name_->setMaxLength(static_cast<int>(vm::exporting::kAddressNameSize));
  layout->addWidget(name_);
  start_ = new QPushButton(QStringLiteral("Start"));
  start_->setObjectName(QStringLiteral("start"));
  layout->addWidget(start_, 0, Qt::AlignRight);
  const QFont font = vm::configuredFont(CfgTextFont);
  list_->setFont(font);
  name_->setFont(font);

  for (const vm::exporting::FormatChoice& c : logic_.choices()) list_->addItem(QString::fromLatin1(c.text));
  // Four rows high plus the frame above and below: rows of 18 pixels in a frame of 1 give 18 * 4 +
  // 2 * 1 = 74. The height is taken from the first row, so the rows must be added before this.
  list_->setFixedHeight(list_->sizeHintForRow(0) * 4 + 2 * list_->frameWidth());
  // The row and the name are set before the signals are connected, so merely opening the window
  // does not store the layout again.
  list_->setCurrentRow(logic_.currentRow());
  name_->setText(rt::toQt(logic_.proposedName()));
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { choose(row); });
  connect(name_, &QLineEdit::editingFinished, this, [this] { checkName(); });
  // Qt sends textEdited for the user's typing but not for setText or clear, so the clear in
  // checkName leaves the flag set.
  connect(name_, &QLineEdit::textEdited, this, [this] { refused_ = false; });
  connect(start_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    startRun();
  });
  vm::restorePlace(*this, vm::PositionTable::Second, kPlaceSlot);
}

AddressExportWindow::~AddressExportWindow() = default;

vm::CopyAddressWindow* AddressExportWindow::progress() const { return running_ ? vm::runningCopyAddress() : nullptr; }

void AddressExportWindow::choose(int row) {
  // Row -1, which Qt sends when no row is current, is turned down by the logic and the name stays;
  // an accepted row overwrites even a name the user typed.
  if (logic_.choose(row)) name_->setText(rt::toQt(logic_.proposedName()));
}

bool AddressExportWindow::checkName() {
  const std::string why = vm::fileNameRefusal(rt::fromQt(name_->text()));
  if (why.empty()) return true;
  refused_ = true;
  rt::ui::beep();
  vm::refuseFileName(why);
  name_->clear();
  name_->setFocus();
  return false;
}

void AddressExportWindow::startRun() {
  // Clicking Start can take the focus from the name entry first, so editingFinished may already
  // have refused the name. Such a click only uses up the flag, and the next one can start a run.
  if (running_ || std::exchange(refused_, false)) return;
  if (!checkName()) {
    // This click met the refusal itself, so no later click has to be swallowed.
    refused_ = false;
    return;
  }
  // The callback may outlive the window; the QPointer is null by then and the report is dropped.
  QPointer<AddressExportWindow> self = this;
  const AddressBookResult started = vm::CopyAddress(logic_.format(), rt::fromQt(name_->text()), [self](const AddressBookResult& r) {
    if (self) self->runEnded(r);
  });
  if (started.status != AddressBookResult::Running) {
    runEnded(started);
    return;
  }
  // Must be set before progress() is asked, which answers nullptr while running_ is false.
  running_ = true;
  start_->setEnabled(false);
  if (auto* p = progress()) p->outerWidget()->setWindowIcon(toolIcon("COPY"));
}

void AddressExportWindow::runEnded(const AddressBookResult& result) {
  running_ = false;
  start_->setEnabled(true);
  if (result.status == AddressBookResult::Refused) {
    vm::refuseFileName(result.reason);
  } else if (result.status == AddressBookResult::Unavailable) {
    // The open of Person said why (another program holds it, or the disk
    // is full): nothing was written, and no box says so again.
  } else if (result.status == AddressBookResult::NoPersons) {
    rt::ui::message("The database holds no persons: no address book was written.", kAddressExportCaption);
  } else if (result.status == AddressBookResult::Failed) {
    rt::ui::message("The address book cannot be written:|" + result.path + "|" + result.reason, "Export Error!",
                    rt::ui::Icon::Exclamation);
  }
}

void AddressExportWindow::onRefocus() { update(); }

void AddressExportWindow::onClosing() {
  if (auto* p = progress()) p->closeWindow();
  vm::storePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  // Only an open that succeeded is given back, and clearing the flag keeps it from being given
  // back twice.
  if (personOpen_) OP_CLOSE(OpCloseCounted, FnPerson);
  personOpen_ = false;
}

}  // namespace v32
