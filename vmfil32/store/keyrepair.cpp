/*
 * Builds the missing keys of a list of files, one after another, in steps driven by the box's
 * timer. A tick starts a build, waits for it, or finishes it and moves on; the end of the list or
 * the first failure stops the timer and tells the box. Running repairs are kept in a list, so that
 * keyRepairHolds() can answer for nested ones too.
 */
#include "vmfil32/store/keyrepair.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "runtime/records/error.h"
#include "runtime/records/keybuild.h"
#include "runtime/records/recordfile.h"

namespace vm {

namespace {

// The repairs running now, innermost last (a repair of another store may
// begin under the box of one).
std::vector<const KeyRepair*>& running() {
  static std::vector<const KeyRepair*> repairs;
  return repairs;
}

std::string baseName(const std::string& name) {
  auto slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

KeyRepair::KeyRepair(RepairBox& box, std::vector<DamagedFile> files)
    : box_(box), files_(std::move(files)) {
  box_.showBusy();
  box_.runTimer(true);
}

// A build still under way is finished and its file closed before the members go.
KeyRepair::~KeyRepair() {
  if (build_) endBuild();
}

void KeyRepair::tick() {
  if (over_) return;
  if (!build_) return startBuild();
  if (!build_->done()) {
    // Without a screen the box calls the ticks back to back.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  endBuild();
  // After a failure at_ stays on the failed file, and the files behind it are not tried.
  if (failed_ >= 0) return end();
  ++at_;
}

void KeyRepair::startBuild() {
  // An empty list ends here on the first tick.
  if (at_ == files_.size()) return end();
  DamagedFile& f = files_[at_];
  std::string status = "Rebuilding the keys of " + baseName(f.name);
  if (files_.size() > 1)
    status += " (" + std::to_string(at_ + 1) + " of " + std::to_string(files_.size()) + ")";
  box_.showStatus(status);
  if (f.file->openForKeyBuild() != rt::NoError) {
    failed_ = static_cast<int>(at_);
    return end();
  }
  build_ = std::make_unique<rt::KeyBuild>(std::vector<rt::RecordFile*>{f.file});
}

void KeyRepair::endBuild() {
  DamagedFile& f = files_[at_];
  const int e = build_->finish();
  // Read before the build is destroyed and the file closed, so that neither can replace the error
  // that is set again below.
  const std::string text = rt::errorText();
  build_.reset();
  f.file->close();
  if (e != rt::NoError) {
    failed_ = static_cast<int>(at_);
    rt::setError(e, text);  // for the caller's box
  }
}

void KeyRepair::end() {
  over_ = true;
  box_.runTimer(false);
  box_.jobEnded();
}

bool KeyRepair::holds(const rt::RecordFile* file) const {
  if (over_) return false;
  // Files before at_ are finished and no longer held, while waiting ones are: with three files and
  // at_ at 1, the second and third.
  return std::any_of(files_.begin() + static_cast<std::ptrdiff_t>(at_), files_.end(),
                     [file](const DamagedFile& f) { return f.file == file; });
}

int repairKeys(const std::vector<DamagedFile>& files) {
  RepairBox box(" Rebuilding Keys ", false);
  KeyRepair repair(box, files);
  running().push_back(&repair);
  box.run(repair);
  running().pop_back();
  return repair.failed();
}

bool keyRepairHolds(const rt::RecordFile* file) {
  const auto& r = running();
  return std::any_of(r.begin(), r.end(), [file](const KeyRepair* k) { return k->holds(file); });
}

}  // namespace vm
