/*
 * Shows whether the active database has a word index and lets the user switch its automatic
 * indexing. The window owns a WordIndexStatus, whose constructor opens the files and reads the
 * state before the labels are built, and whose destructor closes them. OK passes the check box to
 * apply(), which rewrites the database record, and then closes the window; onClosing() stores the
 * position that the next window restores.
 */
#include "vellam32/frame/wordindexstatus.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/ui/registry.h"
#include "vellam32/frame/programwindows.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {
namespace {

constexpr uint8_t kPositionSlot = 11;  // of the second window position table

const bool setIndexRegistered =
    registerProgramWindow("SetIndex", [] { return new WordIndexStatusWindow; });

}  // namespace

WordIndexStatus::WordIndexStatus() {
  OP_CLOSE(OpOpenShared, FnForums);
  OP_CLOSE(OpOpenShared, FnMasIdx);
  // Held by another program's indexing run (the open said so): the index
  // it has committed tells.
  indexOpen_ = !vm::openRefused();
  // Only a result above 0 counts as indexed; zero and negative results both read as not indexed.
  indexed_ = indexOpen_ ? MasIdx.hasRecords() > 0 : rt::tableHasRecords(BuildFileName(FnMasIdx)) > 0;
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  // After a failed read the record is cleared again, so that INDEXTYPE is not taken from leftover
  // content.
  if (Forums.get(FOR_ForumKey) != 0) Forums.clear();
  indexType_ = FOR.INDEXTYPE;
}

WordIndexStatus::~WordIndexStatus() {
  // A MasIdx whose open was refused must not be closed here, since this object has no counted open
  // of it to give back.
  if (indexOpen_) OP_CLOSE(OpCloseCounted, FnMasIdx);
  OP_CLOSE(OpCloseCounted, FnForums);
}

QString WordIndexStatus::statusLine1() const {
  return QString::fromLatin1(indexed_ ? kIndexedText : kNotIndexedText);
}

QString WordIndexStatus::statusLine2() const {
  // Only 1 reads as activated. A stray 2 shows as deactivated and the box offers activation, which
  // agrees with apply() turning it into 1.
  return QString::fromLatin1(indexType_ == 1 ? kAutoOnText : kAutoOffText);
}

QString WordIndexStatus::checkBoxText() const {
  return QString::fromLatin1(indexType_ == 1 ? kDeactivateText : kActivateText);
}

bool WordIndexStatus::apply(bool ticked) {
  if (!ticked) return false;
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  // The record is read again under a hold, so the switch starts from the stored value and not from
  // the one shown when the window opened.
  if (HoldRec(Forums, &FOR_ForumKey, 1, 0, std::string()) != 1) return false;
  // Switched, not subtracted: a stray value other than 0 or 1 becomes 1.
  FOR.INDEXTYPE = FOR.INDEXTYPE == 1 ? 0 : 1;
  if (UppDat(Forums, UpdPut, UpdRelease) != 1) return false;
  indexType_ = FOR.INDEXTYPE;
  return true;
}

WordIndexStatusWindow::WordIndexStatusWindow() {
  (void)setIndexRegistered;
  setRegistration(std::string(rt::ui::NotToolsGroup), "SetIndex");
  setHelpTopic("~String_Search_and_Word_Indexing_Engines");
  setWindowTitle(QStringLiteral(" Word Index Status"));
  auto* layout = new QVBoxLayout(this);
  auto* status = new QGroupBox(QStringLiteral(" Word Index Status "));
  auto* statusLayout = new QVBoxLayout(status);
  line1_ = new QLabel(logic_.statusLine1());
  line2_ = new QLabel(logic_.statusLine2());
  statusLayout->addWidget(line1_);
  statusLayout->addWidget(line2_);
  layout->addWidget(status);
  auto* options = new QGroupBox(QStringLiteral(" Word Indexing Options "));
  auto* optionsLayout = new QVBoxLayout(options);
  check_ = new QCheckBox(logic_.checkBoxText());
  check_->setChecked(false);
  optionsLayout->addWidget(check_);
  layout->addWidget(options);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ok_ = new QPushButton(QStringLiteral("OK"));
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  vm::restorePlace(*this, vm::PositionTable::Second, kPositionSlot);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // A second click while the window is closing would switch the value back, 1 to 0 to 1.
    if (closing()) return;
    logic_.apply(check_->isChecked());
    closeWindow();
  });
}

void WordIndexStatusWindow::onClosing() {
  // An iconized window does not show its normal place, so the position stored earlier is kept.
  if (isIconized()) return;
  QRect du = geometryDu();
  WinSlot slot{static_cast<int16_t>(du.x()), static_cast<int16_t>(du.y()),
               static_cast<int16_t>(du.width()), static_cast<int16_t>(du.height())};
  WindowPos2(LayoutStore, kPositionSlot, &slot);
}

}  // namespace v32
