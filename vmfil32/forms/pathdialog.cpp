/*
 * Decides, without a widget, whether a typed top directory may be stored and made current. The
 * mode picks one settings item, one global and one set of texts, and the local helpers hide that
 * choice from the class. A path comes from the store in the constructor, passes through edit and
 * accept, and returns to the store and the global in confirm. okEnabled_ orders these calls:
 * accept sets it from the path test, edit drops it, and confirm refuses without it.
 */
#include "vmfil32/forms/pathdialog.h"

#include "runtime/text/cp1252.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/globals.h"

namespace vm {
namespace {

struct ModeTexts {
  const char* prompt;
  const char* hint;
  const char* explanation;
};

const ModeTexts kData{
    " Top directory for database files ",
    "Directory under which to place database directory tree",
    "The previously saved path to your data files is no longer valid. Please enter the "
    "appropriate top directory below which your database files reside and press TAB to enable "
    "the OK button. "};

const ModeTexts kWordIndex{
    " Top directory for Lexiprobe index files",
    "Directory where Lexiprobe index files will be created",
    "The previously saved path to your word index files is no longer valid. Please enter the "
    "appropriate top directory below which your word index files reside and press TAB to "
    "enable the OK button."};

const ModeTexts& textsOf(uint8_t mode) { return mode == NewPathWordIndex ? kWordIndex : kData; }

rt::Str<254>& globalOf(uint8_t mode) { return mode == NewPathWordIndex ? MasIdxPath : Mem.FileDir; }

std::string storedPath(uint8_t mode) {
  std::string text;
  if (mode == NewPathWordIndex) {
    uint8_t b = 0;
    int32_t l = 0;
    LPVars(DirGet, WordIndexPath, text, b, l);
  } else {
    AutoPath(DirGet, DirData, text);
  }
  return text;
}

// Sets the mode's item in memory; 0 when the store refused the path.
uint8_t setStoredPath(uint8_t mode, std::string text) {
  // The store calls take a string they may change, so text is a copy and the caller's path stays
  // as it was.
  if (mode == NewPathWordIndex) {
    uint8_t b = 0;
    int32_t l = 0;
    return LPVars(DirSet, WordIndexPath, text, b, l);
  }
  return AutoPath(DirSet, DirData, text);
}

void saveStoredPaths(uint8_t mode) {
  std::string unused;
  if (mode == NewPathWordIndex) {
    uint8_t b = 0;
    int32_t l = 0;
    LPVars(DirSave, 0, unused, b, l);
  } else {
    AutoPath(DirSave, 0, unused);
  }
}

}  // namespace

PathDialogLogic::PathDialogLogic(uint8_t mode)
    : mode_(mode == NewPathWordIndex ? NewPathWordIndex : NewPathData) {
  entry_ = storedPath(mode_);
  // A longer stored path is cut before it goes to the global, whose capacity is the same 254; of
  // 300 characters the first 254 remain.
  if (entry_.size() > kEntrySize) entry_.resize(kEntrySize);
  globalOf(mode_) = entry_;
}

const char* PathDialogLogic::prompt() const { return textsOf(mode_).prompt; }
const char* PathDialogLogic::hint() const { return textsOf(mode_).hint; }
const char* PathDialogLogic::explanation() const { return textsOf(mode_).explanation; }

void PathDialogLogic::edit(const std::string& text) {
  entry_ = text.substr(0, kEntrySize);
  okEnabled_ = false;
}

bool PathDialogLogic::accept() {
  // Only a whole (absolute) path of a directory that exists counts.
  okEnabled_ = ExistPath(1, 0, 1, entry_, "") == 1;
  if (!okEnabled_)
    rt::ui::message("This path does not exist!\r\nPlease enter a valid path\r\n",
                    rt::clip(entry_), rt::ui::Icon::Information, rt::ui::ButtonOk);
  return okEnabled_;
}

bool PathDialogLogic::confirm() {
  if (!okEnabled_) return false;
  std::string path = rt::clip(entry_);
  // The store decides first: when it refuses, the global keeps its value and no directory is
  // created here.
  if (!setStoredPath(mode_, path)) return false;
  rt::Str<254>& global = globalOf(mode_);
  // Must run while the global still holds the old path. C:\Data against a global of c:\data counts
  // as the same directory, so no creation is tried.
  if (rt::toUpper(path) != rt::toUpper(global.clip())) {
    if (ExistPath(1, 0, 1, path, "") == 0) ExistPath(3, 0, 1, path, "");
  }
  global = path;
  saveStoredPaths(mode_);
  return true;
}

}  // namespace vm
