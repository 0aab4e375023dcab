/*
 * Checks the helpers that prepare, number and finish an import: the hold on the stored ID counter,
 * the temporary files, the message count of the active database, the warning for bad records and
 * the transaction around storing. The counter tests share one path: KeyBuildTakeCounter copies the
 * stored counter into a variable of the caller, converted messages, new databases and NextNr
 * advance that copy, and KeyBuildGiveBack or giveBackCounter ends the hold and writes the copy
 * back. Temporary files are prepared before messages are converted into them. Peer processes show
 * what others get from the counter during and after a hold.
 */
#include "vmfil32/import/support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runtime/records/transaction.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "tests/vmfil32/store/control_fixture.h"
#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/targets.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/control_areas.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/source_files.h"

namespace {

using storetest::Box;

const Box kNoControl{"Warning!", "No access to Control File!\r\nImport will not proceed!"};

class ImportSupport : public importtest::ImportTest {
 protected:
  // A converted message numbered from the counter copy, as a reader adds it.
  void convert(uint32_t& counter) {
    NewHR.clear();
    NHR.INTERNAL = 300001;
    // The caller's copy is advanced here: two calls starting at 250000 store 250000 and 250001 and
    // leave 250002. NewHR and TempID get the same number, so a message can be looked up in either
    // file.
    NHR.MSGNUMBER = counter++;
    ASSERT_EQ(NewHR.append(), 0);
    TempID.clear();
    TID.MSGNUMBER = NHR.MSGNUMBER;
    ASSERT_EQ(TempID.append(), 0);
  }
  // The lines another process printed while taking n IDs.
  std::vector<std::string> peerIds(int n) {
    storetest::Peer other({"ids", root, std::to_string(n)});
    std::vector<std::string> lines;
    // Reading stops at "done" or at an empty line, and neither enters the result, so back() is the
    // last real output. A box the peer reports comes as a line of its own before the ID.
    for (std::string line = other.line(); line != "done" && !line.empty(); line = other.line())
      lines.push_back(line);
    return lines;
  }
};

// The numbers run without a gap through all who draw them: two messages take 250000 and 250001,
// the new database 250002, a message 250003, NextNr 250004 and the last message 250005, which
// leaves the copy at 250006.
TEST_F(ImportSupport, WhileTheCounterIsHeldReadersAndNextNrNumberFromOneCopy) {
  loadSettings();
  ASSERT_EQ(ImportOpenTemp(OpenTempPrepare), 1);
  uint32_t counter = 0;
  ASSERT_EQ(ImportKeyBuild(KeyBuildTakeCounter, counter), 1);
  EXPECT_EQ(counter, 250000u);
  // The hold keeps the address of the caller's variable, not its value, so that variable must
  // outlive the hold.
  EXPECT_EQ(vm::heldIdCounter(), &counter);

  // Messages, a new database registered by a reader, more messages.
  std::vector<uint32_t> ids;
  convert(counter);
  convert(counter);
  vm::import::Targets queue;
  ASSERT_EQ(TargetReg(TargetLoad, queue), 1);
  uint32_t db = 0;
  uint8_t kind = KindForum, active = 0;
  ASSERT_EQ(TargetReg(TargetFind, queue, "New Forum", db, kind, active), 1);
  ids.push_back(db);
  convert(counter);
  ids.push_back(NextNr());
  convert(counter);
  EXPECT_EQ(db, 250002u);
  EXPECT_EQ(ids.back(), 250004u);
  EXPECT_EQ(counter, 250006u);
  // NextNr keeps the stored counter past the IDs it gave.
  EXPECT_EQ(storetest::StoredControl(root).counter(), 250005u);

  // The last converted message moved the copy alone, so the stored counter is still 250005 here
  // and the write-back has to raise it to 250006.
  ASSERT_EQ(ImportKeyBuild(KeyBuildGiveBack, counter), 1);
  EXPECT_EQ(vm::heldIdCounter(), nullptr);
  EXPECT_EQ(storetest::StoredControl(root).counter(), 250006u);
  EXPECT_EQ(NextNr(), 250006u);
  // The temporary files are written and keyed.
  EXPECT_EQ(NewHR.records(), 4);
  // One message converted before NextNr and one after it are looked up by key, which proves that
  // the records went in with their numbers and that the key finds them.
  NewHR.clear();
  NHR.INTERNAL = 300001;
  NHR.MSGNUMBER = 250003;
  EXPECT_EQ(NewHR.get(NHR_MSGKEY), 0);
  TempID.clear();
  TID.MSGNUMBER = 250005;
  EXPECT_EQ(TempID.get(TID_IDKEY), 0);
  EXPECT_TRUE(boxes.shown.empty());
  TargetReg(TargetEmpty, queue);
}

TEST_F(ImportSupport, TheWriteBackNeverLowersTheStoredCounter) {
  loadSettings();
  ImportOpenTemp(OpenTempPrepare);
  uint32_t counter = 0;
  ASSERT_EQ(ImportKeyBuild(KeyBuildTakeCounter, counter), 1);
  counter += 3;
  // The rebuild's next-ID check raised the stored counter meanwhile.
  uint8_t area[200] = {};
  // The copy stands at 250003 while the stored counter jumps to 260000. Writing the lower value
  // back would hand out IDs again that were already passed, so the higher one has to stay.
  storetest::StoredControl(root).write(CtlConfig1, area, 260000);
  ASSERT_EQ(ImportKeyBuild(KeyBuildGiveBack, counter), 1);
  EXPECT_EQ(storetest::StoredControl(root).counter(), 260000u);
  EXPECT_EQ(NextNr(), 260000u);
}

TEST_F(ImportSupport, AnotherProcessTakesNoIdWhileTheCounterIsHeld) {
  loadSettings();
  ImportOpenTemp(OpenTempPrepare);
  uint32_t counter = 0;
  ASSERT_EQ(ImportKeyBuild(KeyBuildTakeCounter, counter), 1);
  counter += 10;  // messages converted
  std::vector<std::string> during = peerIds(1);
  // A refused peer prints at least two lines: the box with the error and then the ID 0, which
  // stands for no ID. After the write-back the same request gets 250010, the first number behind
  // the ten converted messages.
  ASSERT_GE(during.size(), 2u);
  EXPECT_EQ(during.front().rfind("box Control File Error|", 0), 0u) << during.front();
  EXPECT_EQ(during.back(), "0");
  ASSERT_EQ(ImportKeyBuild(KeyBuildGiveBack, counter), 1);
  EXPECT_EQ(peerIds(1), std::vector<std::string>{"250010"});
}

TEST_F(ImportSupport, ACounterThatCannotBeTakenOrGivenBackStopsTheImport) {
  storetest::StoredControl control(root);
  uint8_t area[200] = {};
  control.write(CtlConfig1, area, 0);
  // The variable starts at 5 so that the 0 found afterwards shows that the failed call has written
  // it. A stored counter of 0 is refused and leaves no hold behind.
  uint32_t counter = 5;
  EXPECT_EQ(ImportKeyBuild(KeyBuildTakeCounter, counter), 0);
  EXPECT_EQ(counter, 0u);
  EXPECT_EQ(lastBox(), kNoControl);
  EXPECT_EQ(vm::heldIdCounter(), nullptr);

  // Record 1 held by another user when the conversion ends.
  control.write(CtlConfig1, area, 251000);
  ImportOpenTemp(OpenTempPrepare);
  ASSERT_EQ(ImportKeyBuild(KeyBuildTakeCounter, counter), 1);
  counter += 7;
  {
    // The block limits the life of the holder, so record 1 is free again when the peer below asks
    // for an ID.
    storetest::Peer holder({"hold", root, "1"});
    ASSERT_EQ(holder.line(), "held");
    boxes.shown.clear();
    EXPECT_EQ(ImportKeyBuild(KeyBuildGiveBack, counter), 0);
    EXPECT_EQ(shownBoxes(), (std::vector<Box>{storetest::heldBox(), kNoControl}));
  }
  EXPECT_EQ(vm::heldIdCounter(), nullptr);  // the hold ends and Control is free again
  // A failed write-back stores nothing: the copy had reached 251007, yet the stored counter is
  // still 251000 and the next process starts from there.
  EXPECT_EQ(control.counter(), 251000u);
  EXPECT_EQ(peerIds(1), std::vector<std::string>{"251000"});
  // Without a hold there is nothing to give back.
  EXPECT_EQ(ImportKeyBuild(KeyBuildGiveBack, counter), 0);
}

// giveBackCounter can be called whether or not a hold exists: it answers 1 with nothing held,
// where KeyBuildGiveBack answers 0. A second take during a hold is refused and leaves the first
// hold pointing at its own variable.
TEST_F(ImportSupport, AnAbortedConversionStillGivesTheCounterBack) {
  loadSettings();
  ImportOpenTemp(OpenTempPrepare);
  uint32_t counter = 0;
  EXPECT_EQ(vm::import::giveBackCounter(), 1);  // nothing held
  ASSERT_EQ(ImportKeyBuild(KeyBuildTakeCounter, counter), 1);
  uint32_t again = 0;
  EXPECT_EQ(ImportKeyBuild(KeyBuildTakeCounter, again), 0);  // one hold at a time
  EXPECT_EQ(vm::heldIdCounter(), &counter);
  counter += 4;
  EXPECT_EQ(vm::import::giveBackCounter(), 1);
  EXPECT_EQ(vm::heldIdCounter(), nullptr);
  EXPECT_EQ(storetest::StoredControl(root).counter(), 250004u);
  EXPECT_EQ(peerIds(1), std::vector<std::string>{"250004"});
}

TEST_F(ImportSupport, PreparingLeavesThreeEmptyTemporaryFiles) {
  // The second round matters most: it starts with the records the first one left in all three
  // files, and preparing must remove them.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(ImportOpenTemp(OpenTempPrepare), 1);
    EXPECT_EQ(NewHR.records(), 0);
    EXPECT_EQ(TempCC.records(), 0);
    EXPECT_EQ(TempID.records(), 0);
    EXPECT_TRUE(SaveFile.isOpen());
    // What this import leaves behind.
    uint32_t n = 1;
    convert(n);
    TempCC.clear();
    ASSERT_EQ(TempCC.append(), 0);
    ASSERT_EQ(NewHR.flush(), 0);
  }
}

TEST_F(ImportSupport, TheMessageCountOfTheActiveDatabaseIsItsHeaderCount) {
  Forums.clear();
  FOR.ID = 300001;
  FOR.DIRNUMBER = 1;
  // The count and the flag start out wrong on purpose, so the values found later must come from
  // the counting. Three records in MsgNmbr and one in Mail make it visible which file each mode
  // counts.
  FOR.MSGCOUNT = 99;
  FOR.COUNTFLAG = 1;
  ASSERT_EQ(Forums.add(), 0);
  Mem.ForumNumber = 300001;
  OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMail);
  for (uint32_t i = 1; i <= 3; ++i) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = i;
    ASSERT_EQ(MsgNmbr.add(), 0);
  }
  Mail.clear();
  ASSERT_EQ(Mail.add(), 0);
  struct Case {
    uint8_t mode;
    uint32_t count;
  } cases[] = {{OpenTempCountMsgNmbr, 3}, {OpenTempCountMail, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(ImportOpenTemp(c.mode), 1);
    // The buffer is cleared and the record read again, so the checks see what was stored and not
    // what was left in memory.
    Forums.clear();
    FOR.ID = 300001;
    ASSERT_EQ(Forums.get(FOR_ForumKey), 0);
    EXPECT_EQ(uint32_t(FOR.MSGCOUNT), c.count);
    EXPECT_EQ(FOR.COUNTFLAG, 0);
  }
}

// A dBase III table of `records` rows of one column.
void writeTable(const std::string& path, int records) {
  // The bytes not set below stay zero. The count is copied in the byte order of the machine, which
  // has to be little-endian as the format is. With 200 records the file has 65 + 200 * 2 + 1 = 466
  // bytes.
  std::string t(32, '\0');
  t[0] = '\x03';
  std::memcpy(&t[4], &records, 4);
  t[8] = char(65);  // header: 32 + 32 + 1
  t[10] = char(2);  // record: deletion flag + 1
  std::string col(32, '\0');
  std::memcpy(col.data(), "MSG_NUMBER", 10);
  col[11] = 'C';
  col[16] = 1;
  t += col + "\x0D";
  // The blank is the deletion flag of a record that is not deleted, and the x fills its one
  // column.
  for (int i = 0; i < records; ++i) t += " x";
  t += '\x1A';
  std::ofstream(path, std::ios::binary) << t;
}

// The calls for records 10 to 40 return true and the fifth, for record 50, returns false. The
// percentage is the record reached against the table's records: 50 of 200 gives 25. A running task
// or the CISCOMM type suppresses the box, but the file still ends at the fifth bad record.
TEST_F(ImportSupport, TheFifthBadRecordEndsTheFile) {
  FileTmpName = file("src/RECV.DBF");
  writeTable(FileTmpName.clip(), 200);
  OP_CLOSE(OpOpenShared, FnNavCisFile);
  ASSERT_EQ(NavCisFile.records(), 200);
  const std::string navcis =
      "Vellamor has processed 25 % of this NavCIS file and have encountered 5 bad records! They "
      "are probably deleted records that are still retained in the file. To ensure data "
      "integrity this file will be skipped! \r\n\r\nTo physically remove deleted records from "
      "your NavCIS file, always use the EXIT and PACK option when closing your NavCIS session "
      "after records have been purged!";
  const std::string oui =
      "Vellamor has processed 25 % of this OUI file and have encountered 5 bad records! They "
      "are probably deleted records that are still retained in the file. To ensure data "
      "integrity this file will be skipped! \r\n\r\nTo physically remove deleted records from "
      "your OUI file, always use the EXIT and PACK option when closing your OUI session after "
      "records have been purged!";
  struct Case {
    const char* type;
    uint8_t task;
    std::string text;  // "": no box
  } cases[] = {{"NavCIS 1.6x", TaskIdle, navcis},
               {"NavCIS 1.7x-", TaskIdle, navcis},
               {"OUI", TaskIdle, oui},
               {"NavCIS 1.6x", TaskRunning, ""},
               {"CISCOMM", TaskIdle, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // What the import engine hands the warning: the type's name for the file, the table's records.
    const vm::import::ImportType* type = vm::import::importTypeNamed(c.type);
    ASSERT_NE(type, nullptr);
    const std::string_view name = type->badRecordsFile;
    Mem.DoTask = c.task;
    boxes.shown.clear();
    // The count of bad records outlives a call, so it is reset for each type; otherwise the four
    // or five of the case before would count as well.
    EXPECT_TRUE(BadRecordsWarning(BadRecordsReset, 0, 0));
    for (int32_t n = 10; n < 50; n += 10)
      EXPECT_TRUE(BadRecordsWarning(BadRecordsCount, n, 90, name, NavCisFile.records()));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(BadRecordsWarning(BadRecordsCount, 50, 90, name, NavCisFile.records()));
    if (c.text.empty()) {
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      EXPECT_EQ(lastBox(), Box(rt::standardErrorText(90), c.text));
    }
  }
}

TEST_F(ImportSupport, ARolledBackStoringFrameTakesBackTheAliasAddPersRemoved) {
  OP_CLOSE(OpOpenShared, FnMail, FnMsgText, FnPerson, FnSIndex, FnPLINK, FnMsgNmbr, FnSections,
           FnThreads, FnSaveFile, FnMsgString);
  for (uint8_t kind : {KindMail, KindForum, KindNewsgroup}) {
    for (bool commit : {false, true}) {
      SCOPED_TRACE(std::to_string(kind) + (commit ? " commit" : " rollback"));
      PLINK.clear();
      PLI.PERSONSTRING = "BERG ALIAS@EXAMPLE.ORG";
      // No person has this ID, so AddPers meets an alias that leads nowhere, removes it and adds
      // the person anew. The alias key is the name and the address in capitals, which is how the
      // call below comes to match it.
      PLI.PERSONID = 999;  // a person that is gone
      ASSERT_EQ(PLINK.add(), 0);
      ASSERT_EQ(rt::beginTransaction(vm::import::storingFrame(kind), 5), 0);
      ASSERT_EQ(AddPers("Berg", "alias@example.org"), 0);
      EXPECT_EQ(PLINK.records(), 0);
      ASSERT_EQ(commit ? rt::commitTransaction() : rt::rollbackTransaction(), 0);
      EXPECT_EQ(PLINK.records(), commit ? 0 : 1);
      // One store but for a forum's, which keeps SaveFile and Control of the configuration.
      std::set<const void*> stores;
      for (rt::RecordFile* f : vm::import::storingFrame(kind)) stores.insert(f->store());
      EXPECT_EQ(stores.size(), kind == KindForum ? 2u : 1u);
      EXPECT_EQ(Person.records(), commit ? 1 : 0);
      // Both files are emptied because each pass counts their records from zero.
      Person.empty();
      PLINK.empty();
    }
  }
  // A kind that is none of the three gets an empty frame.
  EXPECT_TRUE(vm::import::storingFrame(0).empty());
}

}  // namespace
