/*
 * Keeps the import's ID counter, its temporary files and the message counts in step around a
 * conversion. The counter is read from the control record and held in the caller's variable while
 * Control stays locked, then written back before the keys of NewHR and TempID are built one after
 * the other. TempKeyBuild spreads those builds over timer ticks, while ImportKeyBuild drives the
 * same class to its end in one call. The bad-record count is shared by the whole process, so it
 * must be reset for each source table.
 */
#include "vmfil32/import/support.h"

#include <algorithm>
#include <limits>
#include <string>
#include <thread>

#include "runtime/records/error.h"
#include "runtime/records/keybuild.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/control_areas.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/import_writes.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/topic_files.h"

namespace {

constexpr int kLockSeconds = 5;
// The box in BadRecordsWarning spells this number out in its text, so the two must change
// together.
constexpr int kBadRecordLimit = 5;

// Stops rising at kBadRecordLimit, so calls after the fifth bad record also return false until a
// reset.
int gBadRecords = 0;

uint8_t noControl() {
  rt::ui::message("No access to Control File!\r\nImport will not proceed!", "Warning!");
  return 0;
}

// The held copy back into record 1, never lowering what is stored; then
// the hold ends and Control is unlocked, in that order, so that no other
// user takes an ID from a counter that has not yet been written back.
bool writeBack(uint32_t counter) {
  // The held copy may have moved past the caller's value, so the higher one counts.
  if (uint32_t* held = vm::heldIdCounter()) counter = std::max(counter, *held);
  auto result = vm::ctl::rewrite(CtlConfig1, [counter](ControlRecord& r) {
    uint32_t stored = r.NEXTNUMBER;
    // With 120 stored and 100 held, 120 stays; with 150 held, 150 is written. IDs already given
    // out are thus not issued again.
    r.NEXTNUMBER = std::max(stored, counter);
  });
  // This happens even when the rewrite failed, so a later giveBackCounter finds nothing held and
  // returns 1.
  vm::holdIdCounter(nullptr);
  Control.unlock();
  return result == vm::ctl::Rewrite::Done;
}

// The hold keeps the address of `counter`, not a copy, so the caller's variable must outlive the
// hold.
uint8_t takeCounter(uint32_t& counter) {
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  counter = 0;
  if (vm::ctl::read(CtlConfig1) == rt::NoError) counter = CTL.NEXTNUMBER;
  // One hold at a time, and none while another user's import holds the counter.
  if (counter == 0 || vm::heldIdCounter() || Control.lock(kLockSeconds) != rt::NoError) {
    counter = 0;
    return noControl();
  }
  counter = std::max(counter, vm::ctl::kFirstId);
  vm::holdIdCounter(&counter);
  return 1;
}

uint8_t giveBack(uint32_t& counter) {
  vm::import::TempKeyBuild build;
  if (!build.start(counter)) return 0;
  build.await(vm::TickBudget(0), true);
  return build.result();
}

uint8_t prepareTemporaryFiles() {
  // Deletion comes before the opening, so that records of an earlier import cannot mix with the
  // new ones.
  vm::deleteFilesTogether({FnNewHR, FnTempCC, FnTempID});
  OP_CLOSE(OpOpenShared, FnNewHR, FnSaveFile, FnTempCC, FnTempID);
  if (NewHR.lock(kLockSeconds) != rt::NoError) return 0;
  for (rt::RecordFile* f : {&NewHR, &TempCC, &TempID})
    if (f->stream() != rt::NoError) return 0;
  vm::resetTemporaryWrites();
  return 1;
}

uint8_t writeMessageCount(rt::RecordFile& headers) {
  return vm::import::writeMessageCount(headers.records());
}

std::string readErrorText(int32_t code) {
  // The current error text is used only while it still belongs to `code`; a later file operation
  // may have replaced it, and then the standard text serves.
  if (rt::errorCode() == code && !rt::errorText().empty()) return rt::errorText();
  return rt::standardErrorText(code);
}

}  // namespace

uint8_t ImportKeyBuild(uint8_t mode, uint32_t& counter) {
  switch (mode) {
    case KeyBuildTakeCounter:
      return takeCounter(counter);
    case KeyBuildGiveBack:
      return giveBack(counter);
    default:
      return 0;
  }
}

uint8_t ImportOpenTemp(uint8_t mode) {
  switch (mode) {
    case OpenTempPrepare:
      return prepareTemporaryFiles();
    case OpenTempCountMsgNmbr:
      return writeMessageCount(MsgNmbr);
    case OpenTempCountMail:
      return writeMessageCount(Mail);
    default:
      return 0;
  }
}

bool BadRecordsWarning(uint8_t mode, int32_t recordNumber, int32_t errorCode, std::string_view fileName,
                       int64_t records) {
  if (mode == BadRecordsReset) {
    gBadRecords = 0;
    return true;
  }
  if (mode != BadRecordsCount) return true;
  if (gBadRecords < kBadRecordLimit) ++gBadRecords;
  if (gBadRecords < kBadRecordLimit) return true;

  if (fileName.empty()) return false;
  // Multiplied in 64 bits, so large record numbers do not overflow: record 250 of 1000 gives 25.
  // An unknown size of 0 gives 0 instead of a division by zero.
  const int64_t percent = records > 0 ? int64_t{recordNumber} * 100 / records : 0;
  const std::string file(fileName);
  rt::ui::message("Vellamor has processed " + std::to_string(percent) + " % of this " + file +
                      " file " +
                      "and have encountered 5 bad records! They are probably deleted records "
                      "that are still " +
                      "retained in the file. To ensure data integrity this file will be skipped! "
                      "\r\n\r\n" +
                      "To physically remove deleted records from your " + file +
                      " file, always use the EXIT and PACK " + "option when closing your " + file +
                      " session after records have been purged!",
                  readErrorText(errorCode));
  return false;
}

namespace vm::import {

bool confirmStopStoring(uint8_t kind) {
  rt::ui::MessageBox box;
  box.caption = "Import process interrupted";
  box.text = std::string("Stopping at this stage will cause message counts \r\n") +
             (kind == KindMail ? "per mailpartner" : "per section, thread and person") +
             " to be incorrect.\r\nIf you do quit, please run the Count Messages process to "
             "correct the numbers! Are you sure you want to quit?";
  box.icon = rt::ui::Icon::Exclamation;
  box.buttons = rt::ui::ButtonYes | rt::ui::ButtonNo;
  // No is the default, so a stray key press does not stop the storing.
  box.defaultButton = rt::ui::ButtonNo;
  return rt::ui::message(box) == rt::ui::ButtonYes;
}

uint8_t writeMessageCount(int64_t n) {
  OP_CLOSE(OpOpenShared, FnForums);
  uint8_t done = 0;
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  if (HoldRec(Forums, &FOR_ForumKey, 1, 0, "")) {
    // The row is already held here, so a failed count must release it without writing.
    if (n < 0) {
      Forums.release();
    } else {
      // A count above 4294967295 is capped there instead of wrapping round to a small number.
      FOR.MSGCOUNT =
          static_cast<uint32_t>(std::min<int64_t>(n, std::numeric_limits<uint32_t>::max()));
      FOR.COUNTFLAG = 0;
      done = UppDat(Forums, UpdPut, UpdRelease);
    }
  }
  OP_CLOSE(OpCloseCounted, FnForums);
  return done;
}

TempKeyBuild::TempKeyBuild() = default;

TempKeyBuild::~TempKeyBuild() { settle(); }

bool TempKeyBuild::start(uint32_t& counter) {
  settle();
  // The counter goes first: if it cannot be written back, no key build starts and the storing has
  // no basis.
  if (!vm::heldIdCounter() || !writeBack(counter)) return noControl() != 0;
  if (!vm::writeOutTemporary()) return false;  // after its box, or that of an earlier write
  NewHR.endStream();
  TempID.endStream();
  // Starts as success and is only lowered from here, so a failure in either build survives to the
  // end.
  result_ = 1;
  step_ = StepNewHR;
  build_ = std::make_unique<rt::KeyBuild>(std::vector<rt::RecordFile*>{&NewHR});
  return true;
}

// On a spent budget it returns false with step_ unchanged, and the next tick's call resumes there.
// A build that is already done is advanced even when the budget is spent.
bool TempKeyBuild::await(const TickBudget& budget, bool untilEnded) {
  untilEnded = untilEnded || tickBudgetMilliseconds() == 0;
  while (step_ != StepNone) {
    while (!build_->done() && (untilEnded || !budget.spent()))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!build_->done()) return false;
    advance();
  }
  return true;
}

// A duplicate key is no failure.
bool TempKeyBuild::ended(const char* caption) {
  // finish() is called before the object is dropped, as its return value decides the outcome.
  int e = build_->finish();
  build_.reset();
  if (e == rt::NoError || e == rt::ErrDuplicateKey) return true;
  rt::ui::message(rt::errorText() + "\r\n" + "Messages will not be imported!", caption);
  return false;
}

void TempKeyBuild::advance() {
  if (step_ == StepNewHR) {
    // A failed NewHR build does not end the sequence: TempID is still built, but the result
    // remains 0.
    if (!ended("NewHR Key Build Error!")) result_ = 0;
    NewHR.unlock();
    if (TempID.lock(kLockSeconds) != rt::NoError) {
      rt::ui::message(rt::errorText() + "\r\n" + "Messages will not be imported!",
                      "TempID Key Build Error!");
      result_ = 0;
      TempID.unlock();
      // Ending the sequence here lets await() return true, with result() at 0 to tell the caller
      // of the failure.
      step_ = StepNone;
      return;
    }
    step_ = StepTempID;
    build_ = std::make_unique<rt::KeyBuild>(std::vector<rt::RecordFile*>{&TempID});
    return;
  }
  if (!ended("TempID Key Build Error!")) result_ = 0;
  TempID.unlock();
  step_ = StepNone;
}

// Only the file of the current step is locked, so only that one is unlocked. The result becomes 0,
// so an interrupted build cannot pass for a finished one.
void TempKeyBuild::settle() {
  if (step_ == StepNone) return;
  build_->finish();
  build_.reset();
  (step_ == StepNewHR ? NewHR : TempID).unlock();
  step_ = StepNone;
  result_ = 0;
}

uint8_t giveBackCounter() {
  uint32_t* held = vm::heldIdCounter();
  if (!held) return 1;
  return writeBack(*held) ? 1 : noControl();
}

std::vector<rt::RecordFile*> storingFrame(uint8_t kind) {
  switch (kind) {
    case KindMail:
      return {&Mail, &MsgText, &Person, &SIndex, &PLINK};
    case KindForum:
      return {&MsgNmbr, &MsgText, &Person, &Sections, &Threads, &Control, &SaveFile, &PLINK};
    case KindNewsgroup:
      return {&MsgNmbr, &MsgText, &Person, &Sections, &Threads, &MsgString, &PLINK};
    default:
      return {};
  }
}

}  // namespace vm::import
