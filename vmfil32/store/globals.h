// The library's shared globals: the active database, the directories, the
// name variables of the file table, the request and response of a started
// window and the run mode. All are process-wide and used by every window;
// none is locked: by convention one window writes them at a time, and a
// window changes the active database only after the windows that depend on
// it are closed.
#pragma once

#include <cstdint>

#include "runtime/text/str.h"

// Run modes (Mem.DoTask). In modes 2 and 6 the message service suppresses
// every box but the fatal ones.
enum TaskMode : uint8_t {
  TaskIdle = 0,     // interactive use
  TaskDue = 1,      // the scheduler tick has found a due task
  TaskRunning = 2,  // a scheduled run is in progress
  TaskEnding = 6,   // a run is being wound up after a failed or interrupted step
};

// Request codes (GlobalRequest), set by a starter just before it starts or
// calls a window. The started window copies the request on entry and clears
// GlobalRequest to 0.
enum RequestCode : int32_t {
  RequestInsert = 1,   // forms: add a record; the purge window: purge
  RequestPurge = 1,
  RequestChange = 2,   // forms: change the record; the purge window: count
  RequestCount = 2,
  RequestDelete = 3,   // forms: delete the record
  RequestExport = 10,  // message-set window: export
  RequestPrint = 11,   //   print
  RequestClassify = 12,  //   attach or remove a topic
  RequestStatus = 13,    //   set the status mark
  RequestNextId = 50,    // rebuild window: check the highest ID and correct the counter
  RequestRebuild = 51,   // rebuild window: rebuild the database list
  RequestNavCis16 = 62,  // import window: source type "NavCIS 1.6x"
  RequestNavCis17 = 76,  // import window: source type "NavCIS 1.7x-"
};

// The Mem: globals.
struct MemGlobals {
  uint8_t DoTask = TaskIdle;           // run mode (TaskMode)
  uint32_t ForumNumber = 0;            // FOR.ID of the active database, 0 for none
  uint8_t ForumType = 0;               // DatabaseKind of the active database
  rt::Str<100> Description;            // name of the active database
  rt::Str<254> Dirnamn;                // its directory name: "F" + FOR.DIRNUMBER
  uint8_t ForumCheck = 0;              // PurgeMark of the active database (FOR.DUMMY)
  int32_t PersonID = 0;                // owner person of the active mail database
  int32_t WordListIndexNeedsUpdate = 1;  // copy of FOR.WORDLISTINDEXNEEDSUPDATE; 1 before any selection
  int32_t ScrRes = 0;                  // 1 when the main frame at start was large enough for the wide layouts
  rt::Str<254> Net;                    // program directory
  rt::Str<254> FileDir;                // data top directory
  rt::Str<254> TempDir;                // temporary directory
};
extern MemGlobals Mem;

extern rt::Str<254> MasIdxPath;    // word-index top directory
extern rt::Str<254> FileName;      // the name of the numbered file opened, emptied, deleted or tested last
extern rt::Str<254> FileTmpName;   // full path of the source file being imported
extern int32_t IndexingInProgress; // 1 while word indexing runs
extern int32_t TestOpenFailed;     // set to 1 by a test-open that met a record layout other than the declared one
extern int32_t GlobalRequest;      // request code for the window or form started next (RequestCode)
extern int32_t GlobalResponse;     // result of the started window: 2 at its opening, 1 when the user accepted

// Whether the run is unattended (Mem.DoTask 2 or 6); the message service asks this.
bool unattendedRun();

// The kind of the active database (Mem.ForumType): KindMail, KindNewsgroup,
// else KindForum.
uint8_t activeKind();
