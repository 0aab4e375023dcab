// The error code and text of the last record-file operation, process-wide.
//
// Every operation of the record layer, the text-line, raw-block and table
// readers sets the code: 0 after success, otherwise one of the codes below.
// Callers tell these codes apart; any other failure carries a stable text.
#pragma once

#include <string>
#include <utility>

namespace rt {

enum ErrorCode : int {
  NoError = 0,
  ErrFileNotFound = 2,        // the file (table) does not exist
  ErrPathNotFound = 3,        // its directory does not exist
  ErrAccessDenied = 5,        // no access rights, or a sharing conflict with another open
  ErrOutOfMemory = 8,
  ErrQueueEntryNotFound = 30,
  ErrFileLocked = 32,         // another user has locked the file
  ErrFileNotOpen = 37,        // the operation needs an open file
  ErrRecordNotAvailable = 33, // no current record, or the end of a sequence was reached
  ErrDiskFull = 39,           // the disk has no room left for the write
  ErrRecordNotFound = 35,     // no record with these key values or at this position
  ErrDuplicateKey = 40,       // a unique key already holds these values
  ErrRecordHeld = 43,         // another user holds the record or the file
  ErrInvalidFileName = 45,
  ErrDamagedKeys = 46,        // the keys must be rebuilt before the file can be used
  ErrLayoutDiffers = 47,      // the stored record layout differs from the declaration
  ErrFileAlreadyOpen = 52,
  ErrInvalidFieldType = 75,
  ErrTransaction = 48,        // a transaction could not be started, committed or rolled back
  ErrBadFormat = 90,          // a table or file that is damaged or of another format
  ErrIo = 91,                 // any other input/output failure
};

int errorCode();
const std::string& errorText();

// Sets the last error; an empty text takes the standard text of the code.
void setError(int code, std::string text = {});
inline void clearError() { setError(NoError); }
// Sets the error and returns its code.
inline int fail(int code, std::string text = {}) {
  setError(code, std::move(text));
  return code;
}

// The standard text of a code.
std::string standardErrorText(int code);

}  // namespace rt
