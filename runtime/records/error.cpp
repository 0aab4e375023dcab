/*
 * Keeps one process-wide pair of an error code and its text, which setError replaces together, and
 * supplies a fixed wording for codes reported without a text of their own. The pair has no lock,
 * so work on another thread keeps its result to itself until the calling thread sets the error.
 */
#include "runtime/records/error.h"

namespace rt {
namespace {

int gCode = 0;

// Never destroyed: files closed by destructors at the program's end may still
// set the error after every other static object is gone.
std::string& lastText() {
  static std::string* text = new std::string;
  return *text;
}

}  // namespace

int errorCode() { return gCode; }
// The reference is to the live string, so the next setError changes what it shows; copy it to keep
// it.
const std::string& errorText() { return lastText(); }

void setError(int code, std::string text) {
  gCode = code;
  // NoError has an empty standard text, so clearing the error also clears the old message.
  lastText() = text.empty() ? standardErrorText(code) : std::move(text);
}

std::string standardErrorText(int code) {
  switch (code) {
    case NoError: return {};
    case ErrFileNotFound: return "File Not Found";
    case ErrPathNotFound: return "Path Not Found";
    case ErrAccessDenied: return "Access Denied";
    case ErrOutOfMemory: return "Insufficient Memory";
    case ErrQueueEntryNotFound: return "Entry Not Found";
    case ErrFileLocked: return "File Is Already Locked";
    case ErrRecordNotAvailable: return "Record Not Available";
    case ErrDiskFull: return "Disk Full";
    case ErrRecordNotFound: return "Record Not Found";
    case ErrFileNotOpen: return "File Not Open";
    case ErrDuplicateKey: return "Creates Duplicate Key";
    case ErrRecordHeld: return "Record Is Already Held";
    case ErrInvalidFileName: return "Invalid Filename";
    case ErrDamagedKeys: return "Invalid Key File";
    case ErrLayoutDiffers: return "Invalid Record Declaration";
    case ErrTransaction: return "Transaction Error";
    case ErrFileAlreadyOpen: return "File Already Open";
    case ErrInvalidFieldType: return "Invalid Field Type Descriptor";
    case ErrBadFormat: return "Invalid File Format";
    case ErrIo: return "File Input/Output Error";
    // A code without a wording here still shows its number: 77 gives "Error 77".
    default: return "Error " + std::to_string(code);
  }
}

}  // namespace rt
