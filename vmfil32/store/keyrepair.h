// The rebuild of the keys that the open of a file found incomplete (a job
// that left a key to its end and was killed before building it). Each
// file's missing keys are built on a thread of their own (rt::KeyBuild),
// one file after another, while a modal box without Abort shows which file
// and a moving bar: the file cannot be used without its keys, so the
// opening waits for them, and the event loop runs on meanwhile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vmfil32/store/repairbox.h"

namespace rt {
class KeyBuild;
class RecordFile;
}  // namespace rt

namespace vm {

// One file to repair: closed, its keys marked incomplete, its name set.
struct DamagedFile {
  rt::RecordFile* file = nullptr;
  std::string name;  // the physical name, for the status line and the caller's boxes
};

class KeyRepair : public BoxJob {
 public:
  KeyRepair(RepairBox& box, std::vector<DamagedFile> files);
  ~KeyRepair() override;
  KeyRepair(const KeyRepair&) = delete;
  KeyRepair& operator=(const KeyRepair&) = delete;

  void tick() override;
  // Refused: a file left without its keys could not be opened.
  void stop() override {}

  // The index of the file whose keys could not be built (it is closed), or -1.
  int failed() const { return failed_; }
  // Whether `file` is one of the files this repair holds now.
  bool holds(const rt::RecordFile* file) const;

 private:
  void startBuild();
  void endBuild();
  void end();

  RepairBox& box_;
  std::vector<DamagedFile> files_;
  size_t at_ = 0;  // the file being built, or the next one
  std::unique_ptr<rt::KeyBuild> build_;
  int failed_ = -1;
  bool over_ = false;
};

// Rebuilds the missing keys of the files in a box of its own, the files
// closed at the end: the index of the file whose keys could not be built
// (its error the last error), or -1. While it runs, keyRepairHolds() tells
// the file table which files are the repair's.
int repairKeys(const std::vector<DamagedFile>& files);
bool keyRepairHolds(const rt::RecordFile* file);

}  // namespace vm
