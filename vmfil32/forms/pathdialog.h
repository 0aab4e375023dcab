// The path dialog NewPath: the small window the start-up opens when a
// stored top directory no longer exists, either the top directory of the
// database directories or that of the word-index directories. It shows the
// stored path, explains what is wrong, accepts only a directory that
// exists, stores it and makes it the program's current one. It runs on the
// caller's thread, before the main frame exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum NewPathMode : uint8_t {
  NewPathData = 1,       // database top directory: AutoPath item 18 and Mem.FileDir
  NewPathWordIndex = 2,  // word-index top directory: LPVars item 44 and MasIdxPath
};

namespace vm {

// What the path dialog shows and does, without a screen.
class PathDialogLogic {
 public:
  static constexpr std::size_t kEntrySize = 254;

  // Reads the stored path of the mode into the entry and sets the mode's
  // global to the same text.
  explicit PathDialogLogic(uint8_t mode);

  uint8_t mode() const { return mode_; }
  const char* prompt() const;
  const char* hint() const;
  const char* explanation() const;

  const std::string& entry() const { return entry_; }
  // The user changed the entry: OK stays disabled until it is tested again.
  void edit(const std::string& text);
  bool okEnabled() const { return okEnabled_; }

  // The entry was accepted (Tab or Enter): tests the path quietly. True when
  // it exists, which enables OK; otherwise the box "This path does not
  // exist!" (caption: the path) and OK is disabled.
  bool accept();
  // OK: stores the entry (item, global, save); a directory that differs
  // from the global (upper case, trailing blanks dropped) is created when it
  // is missing. False when OK is not enabled or the store refused the path
  // (too long for the item, after the store's box): the dialog stays open.
  bool confirm();

 private:
  uint8_t mode_;
  std::string entry_;
  bool okEnabled_ = false;
};

}  // namespace vm
