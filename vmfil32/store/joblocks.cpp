#include "vmfil32/store/joblocks.h"

#include <string>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/joblock.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/globals.h"

namespace vm {

namespace {

// Each job: its lock (that of the temporary directory, or of the active
// database), the word it takes it under, how it is named to a refused job
// of its own kind and to one of the other ("@" stands for the database's
// name), and what the refused job is called in its box.
struct JobNames {
  LockedJob job;
  bool temporary;
  const char* holder;
  const char* another;
  const char* runs;
  const char* word;
  const char* caption;
};
constexpr JobNames kJobs[] = {
    {.job = LockedJob::Import, .temporary = true, .holder = "import",
     .another = "Another import is running.", .runs = "An import is running.", .word = "import",
     .caption = "Import Busy"},
    {.job = LockedJob::Merge, .temporary = true, .holder = "merge",
     .another = "Another database merge is running.", .runs = "A database merge is running.",
     .word = "merge", .caption = "Merge Busy"},
    {.job = LockedJob::Purge, .temporary = false, .holder = "purge",
     .another = "A purge of the database @ is running.",
     .runs = "A purge of the database @ is running.", .word = "purge", .caption = "Purge Busy"},
    {.job = LockedJob::Count, .temporary = false, .holder = "count",
     .another = "A message count of the database @ is running.",
     .runs = "A message count of the database @ is running.", .word = "count",
     .caption = "Count Busy"},
};
// When the holder gave none of the kinds of its lock.
constexpr const char* kUnknownTemporary = "Another import or database merge is running.";
constexpr const char* kUnknownDatabase = "A purge or count of the database @ is running.";

const JobNames& namesOf(LockedJob job) {
  for (const JobNames& n : kJobs)
    if (n.job == job) return n;
  return kJobs[0];
}

std::string withDatabase(const char* line) {
  std::string s = line;
  if (auto at = s.find('@'); at != std::string::npos) s.replace(at, 1, Mem.Description.clip());
  return s;
}

std::string directoryOf(const JobNames& names) {
  std::string dir = names.temporary
                        ? nativePath(Mem.TempDir.clip())
                        : nativePath(Mem.FileDir.clip()) + "/" + Mem.Dirnamn.clip();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return resolveCase(dir);
}

// The line that names the job holding the lock to the refused one.
std::string runningJob(const std::string& dir, const char* lockName, const JobNames& asking) {
  std::vector<std::string> holders;
  for (const JobNames& n : kJobs)
    if (n.temporary == asking.temporary) holders.emplace_back(n.holder);
  const std::string holder = rt::JobLock::holderOf(dir, lockName, holders);
  for (const JobNames& n : kJobs)
    if (n.temporary == asking.temporary && holder == n.holder)
      return withDatabase(&n == &asking ? n.another : n.runs);
  return withDatabase(asking.temporary ? kUnknownTemporary : kUnknownDatabase);
}

}  // namespace

bool takeJobLock(rt::JobLock& lock, LockedJob job) {
  const JobNames& names = namesOf(job);
  const char* lockName = names.temporary ? "IMPORT" : "PURGE";
  const std::string dir = directoryOf(names);
  if (lock.take(dir, lockName, names.holder) || rt::errorCode() != rt::ErrFileLocked) return true;
  rt::ui::message(runningJob(dir, lockName, names) + "\r\nPlease start this " + names.word +
                      " again when it has ended.",
                  names.caption);
  return false;
}

}  // namespace vm
