// Jobs that run alone over the files of a directory, among every program
// that uses them: an import and a database merge over the temporary
// directory, whose import files (NewHR, TempCC, TempID) each of them
// empties at its start and reads until its end; a purge and a count over a
// database, whose long transactions would otherwise wait on each other
// until one gives up. Each holds its directory's job lock (rt::JobLock)
// from its start to its end, and one that finds it taken is refused, with a
// box that says what runs, before it opens or changes anything.
#pragma once

#include <cstdint>

namespace rt {
class JobLock;
}

namespace vm {

enum class LockedJob : uint8_t {
  Import,  // the temporary directory's lock
  Merge,
  Purge,  // the active database's lock
  Count,
};

// Takes the lock of `job`'s directory: Mem.TempDir for an import or a
// merge, the active database's (Mem.FileDir, Mem.Dirnamn) for a purge or a
// count. True with `lock` taken, or when the directory has no lock file to
// take it on (the job meets that itself). False, after the box that names
// the job that runs ("Another import is running.", "A database merge is
// running.", "A purge of the database ... is running.") under the refused
// job's caption ("Import Busy", "Merge Busy", "Purge Busy", "Count Busy"),
// when another job holds it.
bool takeJobLock(rt::JobLock& lock, LockedJob job);

}  // namespace vm
