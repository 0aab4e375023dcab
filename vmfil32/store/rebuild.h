// The repair of the database catalogue from what lies on disk. A rebuild
// checks the three top directories and every listed database directory,
// tells each database directory's kind from the record files it holds,
// test-opens the files of that kind, corrects or removes the rows of the
// database list that no longer match their directory, adds rows for the
// database directories that the list does not know (name, kind and owner
// from their identity records), rewrites every identity record, and sets
// the ID counter one above the highest ID in use. The next-ID check alone
// does the directory check and the ID check. Both write the log
// "TestDB.Txt" in the configuration directory anew.
//
// RebuildRun is the work of the rebuild worker (RebuildIt), one step per
// call, so that the window stays responsive between steps and can be
// aborted there. The rows a run deletes leave their directories and files
// untouched, for the user to examine with the log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/textfile.h"

namespace vm {

// The log of one run: $Mem:Net/CFG/TestDB.Txt, created anew. Each text is
// one line; a text that ends in CR LF carries it, so an empty line follows.
// A write that fails says so once, with the error; the run goes on.
class RebuildLog {
 public:
  RebuildLog();
  ~RebuildLog();
  RebuildLog(const RebuildLog&) = delete;
  RebuildLog& operator=(const RebuildLog&) = delete;

  void line(std::string_view text);
  const std::string& path() const { return path_; }

 private:
  void failed();
  std::string path_;
  rt::TextFile file_;
  bool reported_ = false;
};

// The steps of a run.
enum RebuildStep : uint8_t {
  RebuildStepList = 1,    // the directory check and (rebuild only) the list
  RebuildStepNextId = 2,  // the highest ID in use and the counter
  RebuildStepDone = 7,
};

// The four status lines of the worker's window, by number 1-4.
using RebuildStatus = std::function<void(int line, const std::string& text)>;

class RebuildRun {
 public:
  // request: RequestRebuild or RequestNextId (any other does the next-ID
  // check). Forums and Control must be open for the life of the run.
  RebuildRun(int32_t request, RebuildStatus status);
  ~RebuildRun();
  RebuildRun(const RebuildRun&) = delete;
  RebuildRun& operator=(const RebuildRun&) = delete;

  uint8_t step() const { return step_; }
  // Runs the work of the current step with its boxes and moves on: step 1
  // to 2 (or to 7 when a top directory is missing or no database directory
  // exists), step 2 to 7. Step 2 counts each database's messages on a
  // thread of its own when they are many, so it may take several calls:
  // each returns while a count runs. Nothing happens at step 7.
  void runStep();
  // A count still running is waited for and dropped, and the list's lock
  // let go; for a run that ends before its step 2 is done.
  void stop();

  // The log of the run (created by step 1); nullptr before and after closeLog.
  RebuildLog* log() const { return log_.get(); }
  void closeLog() { log_.reset(); }

 private:
  void RebuildDatabaseList();
  void attachNewDirectories();
  bool CheckNextId();  // true when done
  void status(int line, const std::string& text) const;

  int32_t request_;
  RebuildStatus status_;
  uint8_t step_ = RebuildStepList;
  std::unique_ptr<RebuildLog> log_;
  std::vector<uint32_t> rejected_;  // directories of the rows removed by this run
  struct NextIdCheck;               // step 2 between its calls (nextid.cpp)
  std::shared_ptr<NextIdCheck> nextId_;
};

// The kind of the database directory Mem.Dirnamn under Mem.FileDir, from
// the record files present: mail (2) with the mail headers and no message
// headers, newsgroup (3) with headers, threads and message-ID strings,
// forum (1) with headers and threads only, mail (2) as well for a single
// person file that holds exactly one person (a mail database that has not
// received mail yet); 0 otherwise. The files of the kind are test-opened
// and any whose stored layout is not the declared one makes it 0. Every
// finding goes to the log.
uint8_t DetectDatabaseType(RebuildLog& log);

// The label of a kind in the log ("Forum      F", ... "Invalid DB F").
std::string_view rebuildKindLabel(uint8_t kind);

// A test-open of the file under its built name: false when it meets a
// record layout other than the declared one (a missing file passes).
bool testOpenPasses(int number);
// Whether the file exists under its built name and has the declared
// layout, so that opening it neither creates it nor ends the program.
bool usableFile(int number);

// The identity record stored in the directory Mem.Dirnamn, when it exists,
// holds a record that can be read and has the declared layout; it is then
// left in REF. Nothing is created.
bool storedIdentity();

}  // namespace vm

// 1 when the data, word-index and temporary top directories exist; each
// missing one is warned about. With the data directory there, each row of
// the list whose database directory is missing is removed after the user's
// OK (Cancel ends the program), and the word-index directories of the
// others are created where they are missing. Forums must be open.
uint8_t CheckDirectories();
