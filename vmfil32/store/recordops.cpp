/*
 * Carries out single record writes, held reads and the save of an update form, and turns their
 * failures into message boxes and a plain result. UppDat and the two bulk reports share one
 * failure path, which releases the hold or rolls the transaction back according to the mode.
 * SaveRec builds on HoldRec and UppDat: a first call at form start fills the image queue, and a
 * later call re-reads the record under a hold, compares it with the loaded image and only then
 * writes or deletes. The runtime's last error is the state they share, so the reports save it
 * before doing anything else and some put it back for the caller.
 */
#include "vmfil32/store/recordops.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/transaction.h"
#include "runtime/text/str.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/globals.h"

namespace {

// The runtime's text of an error, as a box line.
std::string errorLine() { return rt::errorText().substr(0, 50); }

const char* actionLine(uint8_t action) {
  switch (action) {
    case UpdPut: return "Record update error!";
    case UpdDelete: return "Record delete error!";
    default: return "Record add error!";
  }
}

std::string causeLine(int code) {
  switch (code) {
    case rt::ErrAccessDenied:
    case rt::ErrRecordNotAvailable:
    case rt::ErrRecordNotFound: return "Record not available!";
    case rt::ErrDuplicateKey: return "A record with identical key already exists!";
    default: return errorLine();
  }
}

// Accepts a whole positive number after leading blanks: "  42" gives 42, while "", "0", "-3" and
// "42x" are refused. SaveRec hands out such text at form start and gets it back on OK.
bool parsePosition(const std::string& text, int64_t& pos) {
  std::string_view s = rt::clipped(text);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), pos);
  return ec == std::errc() && end == s.data() + s.size() && pos > 0;
}

// Memos are held apart from the record buffer, so copying the record's bytes does not save them;
// SaveRec keeps them with this around its re-read.
std::vector<std::string> memosOf(rt::RecordFile& file) {
  std::vector<std::string> m;
  for (int i = 0; i < static_cast<int>(file.decl().memos.size()); ++i) m.push_back(file.memo(i));
  return m;
}

void restoreMemos(rt::RecordFile& file, const std::vector<std::string>& m) {
  for (int i = 0; i < static_cast<int>(m.size()); ++i) file.memo(i) = m[static_cast<size_t>(i)];
}

}  // namespace

namespace {

// The report of a failed action `err` on the file under the mode; 0.
uint8_t failed(rt::RecordFile& file, uint8_t action, uint8_t mode, int err) {
  // Saved first, because the release, the rollback or the box may replace the runtime's error
  // before it is set again at the end.
  std::string errText = rt::errorText();
  std::string text = std::string(actionLine(action)) + "\r\n" + causeLine(err);
  if (mode == UpdRelease) {
    // Only a put or delete works on a record held beforehand; an add has no hold to give up.
    if (action == UpdPut || action == UpdDelete) file.release();
    rt::ui::message(text, file.name());
  } else if (mode == UpdRollback) {
    rt::rollbackTransaction();
    rt::ui::message(text + "\r\nThe last transaction is rolled back.", file.name());
  }
  rt::setError(err, errText);  // the caller may read what failed
  return 0;
}

}  // namespace

uint8_t UppDat(rt::RecordFile& file, uint8_t action, uint8_t mode) {
  int err;
  switch (action) {
    case UpdAdd: err = file.add(); break;
    case UpdPut: err = file.put(); break;
    case UpdDelete: err = file.erase(); break;
    case UpdAppend: err = file.append(); break;
    // An unknown action touches nothing and returns 0 without a box.
    default: return 0;
  }
  return err == rt::NoError ? 1 : failed(file, action, mode, err);
}

uint8_t BulkErased(rt::RecordFile& file, int64_t erased, uint8_t mode) {
  // A negative count tells only that the delete failed; the cause comes from the runtime's last
  // error, so call this directly after the bulk operation.
  return erased >= 0 ? 1 : failed(file, UpdDelete, mode, rt::errorCode());
}

uint8_t BulkAppended(rt::RecordFile& file, int error, uint8_t mode) {
  return error == rt::NoError ? 1 : failed(file, UpdAppend, mode, error);
}

int32_t HoldRec(rt::RecordFile& file, const rt::Key* key, uint8_t byKey, uint8_t /*unused*/,
                const std::string& position) {
  // Applies to the next read, so it must come before the get below.
  file.holdNext(1);
  int err;
  int64_t pos = 0;
  if (byKey) {
    err = key ? file.get(*key) : rt::fail(rt::ErrRecordNotFound);
  } else {
    err = parsePosition(position, pos) ? file.getPosition(pos) : rt::fail(rt::ErrRecordNotFound);
  }
  if (err == rt::NoError) return 1;
  std::string errText = rt::errorText();
  file.release();  // no hold is left pending for a later read
  if (err == rt::ErrRecordNotFound) {
    rt::ui::message("The record has been deleted by another user!\r\n                   Update is cancelled!", file.name());
  } else if (err == rt::ErrRecordHeld) {
    rt::ui::message("The record is locked by another user!\r\nUpdate is cancelled, try again later!",
                    "The record is not accessible!");
  } else {
    rt::ui::message("               The record cannot be read!\r\nUpdate is cancelled, try again later!",
                    "The record is not accessible!");
  }
  rt::setError(err, errText);
  return 0;
}

std::string SaveRec(void* record, std::size_t recordLength, void* image, std::size_t imageLength,
                    ImageQueue& queue, rt::RecordFile& file, uint8_t action, uint8_t atStart,
                    const std::string& position, int32_t request) {
  char* rec = static_cast<char*>(record);
  char* img = static_cast<char*>(image);
  // The shorter length bounds each copy and comparison, so neither buffer is overrun when the
  // sizes differ.
  std::size_t n = std::min(recordLength, imageLength);
  auto setImage = [&](const std::string& s) { std::memcpy(img, s.data(), std::min(n, s.size())); };
  // Done on each call: at form start the image receives the loaded record, on OK the user's edits,
  // which the re-read below would otherwise overwrite in the record buffer.
  std::memcpy(img, rec, n);

  if (atStart) {
    queue.loaded = queue.working = std::string(img, n);
    queue.filled = true;
    if (queue.redisplay) queue.redisplay();
    if (request == RequestChange || request == RequestDelete) return std::to_string(file.position());
    return {};
  }
  // Without a form-start call there is no loaded version to compare with, so nothing is written.
  if (!queue.filled) return {};

  queue.working = std::string(img, n);  // the user's edits
  setImage(queue.loaded);
  std::vector<std::string> memos = memosOf(file);
  const rt::Key* key = file.keyCount() ? &file.key(0) : nullptr;
  if (!HoldRec(file, key, 0, 0, position)) {
    // The failed read may have left the stored record behind: the form
    // keeps showing the user's edits.
    std::memcpy(rec, queue.working.data(), n);
    setImage(queue.working);
    restoreMemos(file, memos);
    return {};
  }
  // The buffer now holds the stored record. If the form loaded "Ann" and another user has since
  // stored "Eva", the bytes differ and the user's edit is not written over it.
  if (std::memcmp(rec, queue.loaded.data(), n) != 0) {
    rt::ui::message("The record has just been changed by another user!\r\nTry again!", "Warning!");
    queue.loaded = std::string(rec, n);  // the next OK compares with this version
    if (queue.redisplay) queue.redisplay();
    file.release();
    setImage(queue.working);
    return {};
  }
  if (action == UpdPut) {
    // The re-read replaced the form's contents, so the edits and memos go back into the buffers
    // before the put, which writes from there.
    setImage(queue.working);
    std::memcpy(rec, queue.working.data(), n);
    restoreMemos(file, memos);
    if (!UppDat(file, UpdPut, UpdRelease)) return "0";
    // The version just written becomes the one to compare with, so a second OK does not take the
    // user's own change for another user's.
    queue.loaded = queue.working;
    return "OK";
  }
  if (action == UpdDelete) return UppDat(file, UpdDelete, UpdRelease) ? "OK" : "0";
  file.release();
  return "0";
}

uint8_t QError(uint8_t mode) {
  int code = rt::errorCode();
  // Looking up a missing queue entry is an ordinary result, not an error.
  if (code == rt::NoError || code == rt::ErrQueueEntryNotFound) return 0;
  std::string detail = errorLine(), kind = "Warning!";
  if (code == rt::ErrOutOfMemory) {
    detail = "Insufficient memory!";
    kind = "Fatal error!";
  } else if (code == rt::ErrInvalidFieldType) {
    detail = "Invalid field type descriptor!";
    kind = "Fatal error!";
  }
  if (mode == UpdRelease) {
    rt::ui::message("Queue access error\r\n" + detail, kind);
  } else if (mode == UpdRollback) {
    rt::rollbackTransaction();
    rt::ui::message("Queue access error\r\n" + detail + "\r\nThe last transaction is rolled back.",
                    "Fatal error");
  }
  return 1;
}

uint8_t CheckTransaction() {
  if (rt::errorCode() == rt::NoError) return 0;
  // The box comes before the rollback, which could replace the error text it shows.
  rt::ui::message("Transaction Frame Error!\r\n" + rt::errorText(), "Warning!");
  rt::rollbackTransaction();
  return 1;
}

// Does no rollback itself, unlike CheckTransaction: it is meant for a commit that has already
// failed and taken its transaction back.
bool vm::commitFailed() {
  rt::ui::message("Transaction Frame Error!\r\n" + rt::errorText() +
                      "\r\nThe last transaction is rolled back.",
                  "Warning!");
  return false;
}
