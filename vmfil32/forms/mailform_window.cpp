/*
 * Runs the mail database form as a modal dialog. UpDateBox() takes the request, prepares FOR and
 * then builds MailDatabaseForm, which copies its entries from FOR, so that order matters. The
 * dialog fills its fields once from the form; OK copies them back and lets complete() decide
 * whether the dialog closes. After success the ID and name for the caller are read from FOR.
 */
#include "vmfil32/forms/mailform_window.h"
#include "vmfil32/forms/mailform.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "runtime/records/transaction.h"
#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/tasks/nexttask.h"

namespace {

constexpr uint8_t kPlaceSlot = 2;  // of the second window position table

// The form's dialog over MailDatabaseForm: the instructions, the name and
// default address, the alternative addresses and OK.
class MailFormDialog {
 public:
  // The layout and the font must exist before the builders run, and each builder appends to the
  // layout, so their order is the order on the screen.
  MailFormDialog(vm::MailDatabaseForm& form, uint32_t& nextDir) : form_(form), nextDir_(nextDir) {
    dialog_.setObjectName(QStringLiteral("P1$QUICKWINDOW"));
    rt::ui::setHelpKey(&dialog_, "~Mail_Database_Setup");
    dialog_.setWindowTitle(rt::toQt(form_.title()));
    layout_ = new QVBoxLayout(&dialog_);
    entryFont_ = vm::configuredFont(CfgEntryFont);
    buildInstructions();
    buildOwner();
    buildAlternatives();
    buildOk();
  }

  // Shows the form until it closes; true when the database was added or
  // changed.
  bool run() {
    vm::restorePlace(dialog_, vm::PositionTable::Second, kPlaceSlot);
    const bool accepted = dialog_.exec() == QDialog::Accepted;
    vm::storePlace(dialog_, vm::PositionTable::Second, kPlaceSlot);
    return accepted;
  }

 private:
  void buildInstructions();
  void buildOwner();
  void buildAlternatives();
  void buildOk();
  QLineEdit* entry(const QString& text, int length, const QString& tip);
  void ok();

  vm::MailDatabaseForm& form_;
  uint32_t& nextDir_;
  // The dialog owns the widgets through its layout, so the plain pointers below stay valid as long
  // as this object.
  QDialog dialog_;
  QVBoxLayout* layout_ = nullptr;
  QFont entryFont_;
  QLineEdit* nameEdit_ = nullptr;
  QLineEdit* addressEdit_ = nullptr;
  std::vector<QLineEdit*> altEdits_;
};

void MailFormDialog::buildInstructions() {
  auto* instructions = new QLabel(rt::toQt(GetMenuText(9)));
  instructions->setObjectName(QStringLiteral("instructions"));
  instructions->setWordWrap(true);
  // The colour is used only if a valid one is configured. A label does not fill its background by
  // itself, hence setAutoFillBackground().
  if (QColor background = vm::configuredColor(CfgReadOnlyColor); background.isValid()) {
    QPalette palette = instructions->palette();
    palette.setColor(QPalette::Window, background);
    instructions->setPalette(palette);
    instructions->setAutoFillBackground(true);
  }
  layout_->addWidget(instructions);
}

// An entry field of the form in the entry font.
QLineEdit* MailFormDialog::entry(const QString& text, int length, const QString& tip) {
  auto* edit = new QLineEdit(text);
  // Text longer than the limit is cut: an address of 70 characters would show its first 60.
  edit->setMaxLength(length);
  edit->setFont(entryFont_);
  edit->setToolTip(tip);
  return edit;
}

// The name and the default address, each in a group of its own; only a new
// database takes them.
void MailFormDialog::buildOwner() {
  struct Field {
    const char* group;
    const std::string* text;
    int length;
    const char* tip;
    const char* name;
    // A pointer to the member that receives the field, so one loop can fill both nameEdit_ and
    // addressEdit_.
    QLineEdit* MailFormDialog::*edit;
  };
  const Field fields[] = {
      {" Mail database name ", &form_.name, 40, "Mail database name", "name",
       &MailFormDialog::nameEdit_},
      {" Default mail address ", &form_.address, 60, "Default mail address", "address",
       &MailFormDialog::addressEdit_},
  };
  for (const Field& f : fields) {
    auto* box = new QGroupBox(QString::fromLatin1(f.group));
    auto* boxLayout = new QVBoxLayout(box);
    QLineEdit* edit = entry(rt::toQt(*f.text), f.length, QString::fromLatin1(f.tip));
    boxLayout->addWidget(edit);
    layout_->addWidget(box);
    edit->setObjectName(QString::fromLatin1(f.name));
    // ok() reads the disabled fields too, but complete() ignores name and address when changing.
    edit->setEnabled(form_.nameEditable());
    this->*f.edit = edit;
  }
}

void MailFormDialog::buildAlternatives() {
  auto* alternatives = new QGroupBox(QStringLiteral(" Alternative mail addresses "));
  auto* altLayout = new QVBoxLayout(alternatives);
  for (int i = 0; i < vm::kAltAddresses; ++i) {
    QLineEdit* edit =
        entry(rt::toQt(form_.alternatives[i]), 60, QStringLiteral("Alternative mail address"));
    // Counted from 1 for the object names: index 0 becomes "alt1" and index 9 "alt10".
    edit->setObjectName(QStringLiteral("alt%1").arg(i + 1));
    altLayout->addWidget(edit);
    // The position here equals the index in form_.alternatives, which ok() relies on when copying
    // back.
    altEdits_.push_back(edit);
  }
  layout_->addWidget(alternatives);
}

void MailFormDialog::buildOk() {
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("ok"));
  ok->setToolTip(rt::toQt(form_.okHint()));
  ok->setDefault(true);
  layout_->addWidget(ok);
  // this-> is needed because the local button pointer ok hides the method of that name.
  QObject::connect(ok, &QPushButton::clicked, &dialog_, [this] { this->ok(); });
}

// OK: the entries go to the form, which adds or changes the database; an
// incomplete or failed form stays open.
void MailFormDialog::ok() {
  form_.name = rt::fromQt(nameEdit_->text());
  form_.address = rt::fromQt(addressEdit_->text());
  for (int i = 0; i < vm::kAltAddresses; ++i)
    form_.alternatives[i] = rt::fromQt(altEdits_[i]->text());
  if (form_.complete(nextDir_) == vm::MailDatabaseForm::Outcome::Done) {
    dialog_.accept();
  } else {
    nameEdit_->setFocus();
  }
}

}  // namespace

uint8_t UpDateBox(uint32_t& nextDir, uint32_t* idOut, std::string* name) {
  NextTask(12);
  const int32_t request = GlobalRequest;
  int32_t response = 2;
  GlobalRequest = 0;
  GlobalResponse = 0;
  // Any request other than 2 counts as adding.
  if (request != 2) {
    // The record is cleared only for a caller that wants the ID back; otherwise the form starts
    // with what FOR holds. A given name is filled in after the clearing, or it would be lost.
    if (idOut) Forums.clear();
    if (name) FOR.DESCRIPTION = *name;
  }
  OP_CLOSE(OpOpenShared, FnControl);  // Control

  vm::MailDatabaseForm form(request);
  // The dialog is a temporary and is gone when this statement ends; the results are then read from
  // FOR.
  const bool accepted = MailFormDialog(form, nextDir).run();
  if (accepted) {
    response = 1;
    if (idOut) {
      *idOut = FOR.ID;
      if (name) *name = FOR.DESCRIPTION.clip();
      int32_t id = static_cast<int32_t>(FOR.ID);
      std::string unused;
      // Only a caller that passed idOut gets here: the database just added or changed becomes the
      // configured mail database.
      Konfig(KonfigSet1, CfgMailDatabase, id, unused);
    }
  }
  OP_CLOSE(OpCloseCounted, FnControl);
  NextTask(14);
  // Set at the very end, so nothing called above can leave another value. It is 1 or 2, while the
  // function returns 1 or 0.
  GlobalResponse = response;
  return accepted ? 1 : 0;
}
