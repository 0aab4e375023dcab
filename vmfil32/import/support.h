// Services of the import engine that the merge engine shares in part: the
// ID counter taken for the conversion and given back (ImportKeyBuild), the
// temporary import files prepared and a database's message count written
// (ImportOpenTemp), the count of unreadable records of a source table
// (BadRecordsWarning), the question before storing is stopped
// (confirmStopStoring), and the files of each storing frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace rt {
class KeyBuild;
class RecordFile;
}

namespace vm {
class TickBudget;
}

enum ImportKeyBuildMode : uint8_t {
  KeyBuildTakeCounter = 1,  // at the start of the conversion
  KeyBuildGiveBack = 2,     // at its end
};

// Mode 1: opens Forums and Control (counted; the import's close routine
// closes them), sets `counter` from control record 1 (at least the first
// ID), locks Control and holds the counter (vm::holdIdCounter), so that
// the readers and NextNr number from this one copy. 0, after the box "No
// access to Control File!", when the record cannot be read, holds no
// counter, or Control is locked by another user's import.
//
// Mode 2: writes the counter back under a hold of record 1, as the higher
// of the copy and the stored value, ends the hold and unlocks Control;
// then writes out the temporary files and builds the keys of NewHR and
// TempID (a duplicate key is no failure). 0 when the record could not be
// held or written (the import stops before anything is stored) or a key
// could not be built, each after its box.
uint8_t ImportKeyBuild(uint8_t mode, uint32_t& counter);

enum ImportOpenTempMode : uint8_t {
  OpenTempCountMsgNmbr = 23,  // FOR.MSGCOUNT of Mem.ForumNumber from MsgNmbr
  OpenTempPrepare = 24,       // three empty temporary files, opened, NewHR locked, all buffered
  OpenTempCountMail = 25,     // FOR.MSGCOUNT of Mem.ForumNumber from Mail
};

// Mode 24 deletes NewHR, TempCC and TempID, opens them and SaveFile, locks
// NewHR and puts the three temporary files into buffered writing (their
// writing starts afresh: vm::resetTemporaryWrites). Modes 23
// and 25 write the record count of the header file (open) into the
// database's row under a hold, with FOR.COUNTFLAG 0. 1 when done.
uint8_t ImportOpenTemp(uint8_t mode);

enum BadRecordsMode : uint8_t {
  BadRecordsReset = 0,  // a source table has been opened
  BadRecordsCount = 1,  // one record could not be read
};

// Mode 1: true while fewer than 5 records of this file were bad; from the
// fifth on false (the rest of the file is skipped), after a box that says
// how far the table of `records` records was read and names the file by
// `fileName` ("NavCIS", "OUI"); without a name, without the box. Mode 0
// resets the count and gives true.
bool BadRecordsWarning(uint8_t mode, int32_t recordNumber, int32_t errorCode, std::string_view fileName = {},
                       int64_t records = 0);

namespace vm::import {

// Abort while storing: the "Import process interrupted" box asks whether to
// stop, since the counts of the target (per section, thread and person, or
// per mail partner for a mail database of `kind`) are then left wrong.
// True on Yes.
bool confirmStopStoring(uint8_t kind);

// What modes 23 and 25 of ImportOpenTemp do with a count of the header file
// made before (off the tick, by an rt::RecordCount): `n` is written as the
// message count of Mem.ForumNumber under a hold of its row, with
// FOR.COUNTFLAG 0; a failed count (-1) writes nothing. 1 when done.
uint8_t writeMessageCount(int64_t n);

// Mode 2 of ImportKeyBuild in steps, so that the keys of NewHR and TempID
// are built on a thread of their own (rt::KeyBuild) while the job's ticks
// pass: start() writes the counter back and writes out the temporary files
// (false, after the box, when the counter could not be written back or the
// files could not be written out: vm::temporaryWritesFailed() tells) and
// starts the build of NewHR; await() waits for the builds while the tick's
// budget lasts (with a budget of 0 until they end), and a build it finds
// done is finished on the calling thread, NewHR unlocked, TempID locked and
// its build started, then finished in turn. True once everything has ended;
// result() is then mode 2's. The temporary files are neither written nor
// closed while a build runs: settle() waits for a running build and ends it
// without a box (Abort, close).
class TempKeyBuild {
 public:
  TempKeyBuild();
  ~TempKeyBuild();
  TempKeyBuild(const TempKeyBuild&) = delete;
  TempKeyBuild& operator=(const TempKeyBuild&) = delete;

  bool start(uint32_t& counter);
  bool await(const TickBudget& budget, bool untilEnded = false);
  bool running() const { return step_ != StepNone; }
  uint8_t result() const { return result_; }
  void settle();

 private:
  enum Step : uint8_t { StepNone, StepNewHR, StepTempID };
  bool ended(const char* caption);
  void advance();

  std::unique_ptr<rt::KeyBuild> build_;
  Step step_ = StepNone;
  uint8_t result_ = 0;
};

// Ends a hold of the counter that mode 2 will not end (the import was
// aborted or closed during its conversion): writes the held copy back as
// in mode 2 and unlocks Control; nothing when no counter is held. 1 when
// written back or nothing was held.
uint8_t giveBackCounter();

// The files of the storing frame of a target kind (Mail, MsgText, Person,
// SIndex for mail; MsgNmbr, MsgText, Person, Sections, Threads and
// MsgString for newsgroups; for forums those but MsgString, and SaveFile
// and Control of the configuration directory): and PLINK, whose dead
// aliases AddPers removes inside the frame, so that a rolled-back frame
// takes the removal back with the person it added. The frames of mail and
// newsgroups lie in the database's directory alone and commit one store:
// their IDs come from blocks reserved outside them (vm::IdBlockScope). A
// forum's frame covers the configuration directory anyway (SaveFile), so
// its IDs are taken inside it. Empty for other kinds.
std::vector<rt::RecordFile*> storingFrame(uint8_t kind);

}  // namespace vm::import
