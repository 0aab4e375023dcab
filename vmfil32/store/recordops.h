// Record operations with their error reports: every write of a record goes
// through UppDat, every read before a user's change through HoldRec, update
// forms guard against concurrent changes with SaveRec, failed queue
// operations are reported by QError and each transaction a job opens is
// tested by CheckTransaction. Each shows its own box (an information box
// with OK) unless the run is unattended, and returns a result the caller
// only tests; none ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/records/recordfile.h"

// UppDat actions.
enum UpdAction : uint8_t {
  UpdAdd = 1,     // add with key update
  UpdPut = 2,     // write back the current record
  UpdDelete = 3,  // delete the current record
  UpdAppend = 4,  // add without key update (the caller builds the keys later)
};

// Error modes of UppDat and QError.
enum UpdMode : uint8_t {
  UpdRelease = 7,   // outside a transaction: a failed put or delete releases the hold
  UpdRollback = 8,  // inside a transaction: a failure rolls the transaction back
};

// Performs the action on the file's record buffer. 1 when it succeeded, 0
// when it failed (after the error report).
uint8_t UppDat(rt::RecordFile& file, uint8_t action, uint8_t mode);

// The report of a bulk delete (RecordFile::eraseByKey, eraseInRange) as
// UppDat reports a delete: `erased` is what the bulk operation returned. 1
// when it succeeded (erased >= 0), 0 after the report of the mode.
uint8_t BulkErased(rt::RecordFile& file, int64_t erased, uint8_t mode);
// The report of a bulk insert (RecordFile::insertRows) as UppDat reports
// an append: `error` is what the bulk operation returned. 1 when it
// succeeded, 0 after the report of the mode.
uint8_t BulkAppended(rt::RecordFile& file, int error, uint8_t mode);

// Reads a record under a hold, waiting at most 1 second for another user's
// hold to go: by the key's values in the record buffer (byKey != 0) or at
// the position given as text (byKey = 0; key may then be nullptr). 1 when read and held, 0 after the
// error report.
int32_t HoldRec(rt::RecordFile& file, const rt::Key* key, uint8_t byKey, uint8_t unused,
                const std::string& position);

// The image queue of an update form: the record as loaded (or as last found
// stored) and the user's working copy. The form owns it; redisplay shows the
// record buffer in the form.
struct ImageQueue {
  std::string loaded;   // entry 1
  std::string working;  // entry 2
  bool filled = false;
  std::function<void()> redisplay;
};

// The optimistic check of an update form over the file's record buffer
// (`record`, which the form shows) and the form's image buffer.
//  atStart != 0: the form has loaded its record. Returns "" for an insert
//    request, the record's position for a change or delete request.
//  atStart = 0 (OK pressed): re-reads the stored record at `position` under a
//    hold. When another user changed it since it was loaded: the "Warning!"
//    box, the form shows the stored record and "" is returned; the next OK
//    compares with that version. Otherwise writes the user's record (action
//    2) or deletes it (action 3): "OK", or "0" when that failed; "" when the
//    re-read failed.
// `request` is the request that started the form (GlobalRequest as it was).
std::string SaveRec(void* record, std::size_t recordLength, void* image, std::size_t imageLength,
                    ImageQueue& queue, rt::RecordFile& file, uint8_t action, uint8_t atStart,
                    const std::string& position, int32_t request);

// 1 when the last queue operation failed (rt::errorCode(); 30, entry not
// found, is no failure), after the report of the mode; 0 otherwise.
uint8_t QError(uint8_t mode);

// Called right after a transaction was opened: 0 when it opened, 1 when it
// did not (after the report and a rollback).
uint8_t CheckTransaction();

namespace vm {
// Reports a commit that failed ("Transaction Frame Error!" with the error;
// its transaction is rolled back); false, for the caller to return.
bool commitFailed();
}  // namespace vm
