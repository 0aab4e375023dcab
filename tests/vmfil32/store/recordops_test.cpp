/*
 * Runs UppDat, HoldRec, SaveRec, QError and CheckTransaction against an open topic file and
 * compares their results, message boxes and effect on the stored records. The tests work on state
 * shared by the whole process: the Codes file with its COD buffer, Mem.DoTask, the runtime's error
 * code and the list of shown boxes. A call therefore depends on what the previous one left in the
 * buffer and on the run mode set before it. Loops that expect boxes empty the list first, so that
 * lastBox can only return the box of the current case.
 */
#include "vmfil32/store/recordops.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/topic_files.h"

namespace {

using storetest::Box;

class RecordOps : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    OP_CLOSE(OpOpenShared, FnCodes);
    name = Codes.name();
  }
  // Adds a topic through UppDat; its result.
  uint8_t addTopic(uint32_t id, const char* text, uint8_t mode = UpdRelease) {
    Codes.clear();
    COD.TYPE = CodeTopic;
    COD.INDEX = text;
    COD.ID = id;
    return UppDat(Codes, UpdAdd, mode);
  }
  // The name of Codes as it stands after the open; boxes about its records carry it as their
  // title.
  std::string name;
};

TEST_F(RecordOps, DuplicateAddsAreReportedAndInTransactionsRolledBack) {
  const std::string text = "Record add error!\r\nA record with identical key already exists!";
  const std::string rolledBack = "\r\nThe last transaction is rolled back.";
  struct Case {
    uint8_t mode, task;
    bool box;
  } cases[] = {
      {UpdRelease, TaskIdle, true},
      {UpdRelease, TaskEnding, false},
      {UpdRollback, TaskIdle, true},
      {UpdRollback, TaskRunning, false},
  };
  // This record stays for all four cases and is the one that "ALPHA" collides with.
  ASSERT_EQ(addTopic(1, "Alpha"), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.task));
    Mem.DoTask = c.task;
    boxes.shown.clear();
    if (c.mode == UpdRollback) {
      // Beta is a successful write inside the transaction. Without it a count of 1 at the end
      // could not tell a rollback from an add that merely failed.
      ASSERT_EQ(rt::beginTransaction({&Codes}, 5), 0);
      ASSERT_EQ(addTopic(2, "Beta", UpdRollback), 1);
    }
    EXPECT_EQ(addTopic(3, "ALPHA", c.mode), 0);  // the key has no case
    EXPECT_EQ(rt::errorCode(), rt::ErrDuplicateKey);
    if (c.box) {
      EXPECT_EQ(lastBox(), Box(name, text + (c.mode == UpdRollback ? rolledBack : "")));
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
    // In rollback mode UppDat itself must have ended the transaction; one left open would make
    // beginTransaction fail in the next case.
    EXPECT_FALSE(rt::inTransaction());
    EXPECT_EQ(Codes.records(), 1);  // Beta went with the transaction
  }
}

TEST_F(RecordOps, FailedWritesNameTheirActionAndCause) {
  struct Case {
    uint8_t action;
    std::string text;
  } cases[] = {
      {UpdPut, "Record update error!\r\nRecord not available!"},
      {UpdDelete, "Record delete error!\r\nRecord not available!"},
  };
  ASSERT_EQ(addTopic(1, "Alpha"), 1);
  for (const Case& c : cases) {
    OP_CLOSE(OpCloseForced, FnCodes);  // no record has been read since the open
    OP_CLOSE(OpOpenShared, FnCodes);
    boxes.shown.clear();
    EXPECT_EQ(UppDat(Codes, c.action, UpdRelease), 0);
    EXPECT_EQ(lastBox(), Box(name, c.text));
  }
  // This action is refused as well, and the count shows that none of the calls touched the stored
  // record.
  EXPECT_EQ(UppDat(Codes, 9, UpdRelease), 0);
  EXPECT_EQ(Codes.records(), 1);
}

TEST_F(RecordOps, HoldRecReadsAndHoldsOrSaysWhyNot) {
  ASSERT_EQ(addTopic(1, "Alpha"), 1);
  // Read straight after the add, so it belongs to the new record. It is used again below, when the
  // record is gone, as a position gone stale.
  int64_t pos = Codes.position();
  Codes.clear();
  COD.TYPE = CodeTopic;
  COD.INDEX = "alpha";
  // With a key, the fields in the buffer select the record; with a null key, the position text
  // does. ID was not set after the clear, so the 1 found below can only come from the stored
  // record.
  EXPECT_EQ(HoldRec(Codes, &COD_ClassKey, 1, 0, ""), 1);
  EXPECT_TRUE(Codes.holding());
  EXPECT_EQ(uint32_t(COD.ID), 1u);  // packed fields are read by value
  Codes.release();
  EXPECT_EQ(HoldRec(Codes, nullptr, 0, 0, std::to_string(pos)), 1);
  // The delete needs a current record, which the hold by position has just supplied.
  ASSERT_EQ(UppDat(Codes, UpdDelete, UpdRelease), 1);

  const Box deleted{name,
                    "The record has been deleted by another user!\r\n"
                    "                   Update is cancelled!"};
  // A stale position, one that is no number and an empty one all end the same way: result 0, the
  // same box and no hold left behind.
  for (const std::string& position : {std::to_string(pos), std::string("x"), std::string()}) {
    boxes.shown.clear();
    EXPECT_EQ(HoldRec(Codes, nullptr, 0, 0, position), 0) << position;
    EXPECT_EQ(lastBox(), deleted) << position;
    EXPECT_FALSE(Codes.holding());
  }
  // A running task gets the same refusal, but without a box.
  Mem.DoTask = TaskRunning;
  boxes.shown.clear();
  EXPECT_EQ(HoldRec(Codes, nullptr, 0, 0, std::to_string(pos)), 0);
  EXPECT_TRUE(boxes.shown.empty());

  // The run mode must be idle again for a box to appear. With the file closed, the text speaks of
  // access instead of a deletion.
  Mem.DoTask = TaskIdle;
  OP_CLOSE(OpCloseCounted, FnCodes);
  EXPECT_EQ(HoldRec(Codes, nullptr, 0, 0, std::to_string(pos)), 0);
  EXPECT_EQ(lastBox(), Box("The record is not accessible!",
                           "               The record cannot be read!\r\n"
                           "Update is cancelled, try again later!"));
}

// Two update forms on one topic: this process's form over Codes and another
// user's over a file object of its own.
TEST_F(RecordOps, SaveRecMakesTheSecondFormTryAgainWithTheStoredRecord) {
  ASSERT_EQ(addTopic(1, "Alpha"), 1);
  std::string pos = std::to_string(Codes.position());
  // The buffer is declared before the file object that fills it, so it is also destroyed after it.
  // With its own buffer and position, other can stand on the record independently of Codes.
  CodesRecord otherRec;
  rt::RecordFile other(Codes.decl(), &otherRec);
  other.setName(Codes.name());
  ASSERT_EQ(other.open(), 0);

  CodesRecord imageA, imageB;
  ImageQueue formA, formB;
  int shownB = 0;
  // Counts how often SaveRec asks form B to show its record again: once at the start and once
  // after the refused save.
  formB.redisplay = [&] { ++shownB; };

  ASSERT_EQ(HoldRec(Codes, nullptr, 0, 0, pos), 1);
  // The call with 1 starts a form: it takes an image of the buffer and answers with the position
  // as text, which the closing call with 0 has to pass back.
  EXPECT_EQ(SaveRec(&COD, sizeof COD, &imageA, sizeof imageA, formA, Codes, UpdPut, 1, "",
                    RequestChange),
            pos);
  // B reads the record before A saves, so B starts from "Alpha" as well.
  ASSERT_EQ(other.getPosition(std::stoll(pos)), 0);
  EXPECT_EQ(SaveRec(&otherRec, sizeof otherRec, &imageB, sizeof imageB, formB, other, UpdPut, 1,
                    "", RequestChange),
            pos);
  EXPECT_EQ(shownB, 1);

  // Nobody has written since A started, so this save is accepted without a box.
  COD.INDEX = "Alpha by A";
  EXPECT_EQ(SaveRec(&COD, sizeof COD, &imageA, sizeof imageA, formA, Codes, UpdPut, 0, pos,
                    RequestChange),
            "OK");
  EXPECT_TRUE(boxes.shown.empty());

  // B started from "Alpha" but the file now holds "Alpha by A", so the save is refused. Accepting
  // it would silently overwrite A's change.
  otherRec.INDEX = "Alpha by B";
  EXPECT_EQ(SaveRec(&otherRec, sizeof otherRec, &imageB, sizeof imageB, formB, other, UpdPut, 0,
                    pos, RequestChange),
            "");
  EXPECT_EQ(lastBox(),
            Box("Warning!", "The record has just been changed by another user!\r\nTry again!"));
  EXPECT_EQ(otherRec.INDEX.clip(), "Alpha by A");  // the form shows the stored record
  EXPECT_EQ(imageB.INDEX.clip(), "Alpha by B");    // the user's edits are kept aside
  EXPECT_EQ(shownB, 2);
  EXPECT_FALSE(other.holding());

  otherRec.INDEX = "Alpha by B again";
  // The refusal brought B up to date with "Alpha by A", so the same position is now accepted,
  // although imageB still held the rejected text.
  EXPECT_EQ(SaveRec(&otherRec, sizeof otherRec, &imageB, sizeof imageB, formB, other, UpdPut, 0,
                    pos, RequestChange),
            "OK");
  ASSERT_EQ(Codes.getPosition(std::stoll(pos)), 0);
  EXPECT_EQ(COD.INDEX.clip(), "Alpha by B again");
  EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(RecordOps, SaveRecAnswersTheRequestAtStartAndDeletesOnOk) {
  ASSERT_EQ(addTopic(1, "Alpha"), 1);
  std::string pos = std::to_string(Codes.position());
  CodesRecord image;
  ImageQueue form;
  struct Case {
    int32_t request;
    std::string result;
  } cases[] = {{RequestInsert, ""}, {RequestChange, pos}, {RequestDelete, pos}, {0, ""}};
  // The action is UpdDelete throughout, so the answer at the start depends on the request alone: a
  // position for change and delete, an empty text for insert and for 0.
  for (const Case& c : cases)
    EXPECT_EQ(SaveRec(&COD, sizeof COD, &image, sizeof image, form, Codes, UpdDelete, 1, "",
                      c.request),
              c.result)
        << c.request;
  EXPECT_EQ(std::memcmp(&image, &COD, sizeof COD), 0);
  EXPECT_EQ(SaveRec(&COD, sizeof COD, &image, sizeof image, form, Codes, UpdDelete, 0, pos,
                    RequestDelete),
            "OK");
  EXPECT_EQ(Codes.records(), 0);
  // Gone in the meantime: the re-read says so and nothing is written.
  EXPECT_EQ(SaveRec(&COD, sizeof COD, &image, sizeof image, form, Codes, UpdDelete, 0, pos,
                    RequestDelete),
            "");
  EXPECT_EQ(lastBox().second,
            "The record has been deleted by another user!\r\n                   Update is cancelled!");
}

TEST_F(RecordOps, QErrorReportsQueueFailuresByMode) {
  struct Case {
    int code;
    uint8_t mode;
    uint8_t result;
    // Stays empty where no box is expected, which is what lastBox gives for an emptied list.
    Box box;
  } cases[] = {
      {rt::NoError, UpdRelease, 0, {}},
      {rt::ErrQueueEntryNotFound, UpdRollback, 0, {}},
      {rt::ErrOutOfMemory, UpdRelease, 1, {"Fatal error!", "Queue access error\r\nInsufficient memory!"}},
      {rt::ErrInvalidFieldType, UpdRelease, 1,
       {"Fatal error!", "Queue access error\r\nInvalid field type descriptor!"}},
      {rt::ErrRecordNotFound, UpdRelease, 1, {"Warning!", "Queue access error\r\nRecord Not Found"}},
      {rt::ErrOutOfMemory, UpdRollback, 1,
       {"Fatal error", "Queue access error\r\nInsufficient memory!\r\nThe last transaction is rolled back."}},
      {rt::ErrOutOfMemory, 5, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.mode));
    ASSERT_EQ(rt::beginTransaction({&Codes}, 5), 0);
    // A pending record in an open transaction makes it visible whether QError rolled back or left
    // things alone.
    ASSERT_EQ(addTopic(9, "In the transaction", UpdRollback), 1);
    boxes.shown.clear();
    // Set last, directly before the call, because QError reports the runtime's current error and
    // the steps above work on that same state.
    rt::setError(c.code);
    EXPECT_EQ(QError(c.mode), c.result);
    EXPECT_EQ(lastBox(), c.box);
    // Only a real failure in rollback mode ends the transaction. Mode 5 still returns 1, but shows
    // nothing and leaves the transaction open.
    bool rolledBack = c.mode == UpdRollback && c.result == 1;
    EXPECT_EQ(rt::inTransaction(), !rolledBack);
    if (rt::inTransaction()) rt::rollbackTransaction();
    EXPECT_EQ(Codes.records(), 0);
  }
}

TEST_F(RecordOps, CheckTransactionRollsBackWhatCouldNotOpen) {
  ASSERT_EQ(rt::beginTransaction({&Codes}, 5), 0);
  // After a successful begin the check returns 0 and leaves the transaction open, so the next add
  // runs inside it.
  EXPECT_EQ(CheckTransaction(), 0);
  ASSERT_EQ(addTopic(1, "Alpha", UpdRollback), 1);
  EXPECT_TRUE(boxes.shown.empty());

  EXPECT_NE(rt::beginTransaction({&Codes}, 5), 0);  // one is open already
  // Kept before the check, whose rollback could replace the error text.
  std::string why = rt::errorText();
  // The failed second begin costs the first transaction too: Alpha, added inside it, is gone
  // afterwards.
  EXPECT_EQ(CheckTransaction(), 1);
  EXPECT_EQ(lastBox(), Box("Warning!", "Transaction Frame Error!\r\n" + why));
  EXPECT_FALSE(rt::inTransaction());
  EXPECT_EQ(Codes.records(), 0);

  Mem.DoTask = TaskRunning;
  boxes.shown.clear();
  // The error is set by hand, with no transaction open; the check goes by the error code and still
  // returns 1.
  rt::setError(rt::ErrTransaction);
  EXPECT_EQ(CheckTransaction(), 1);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
