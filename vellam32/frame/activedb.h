// The active database: the two operations with which the frame takes and
// gives up the database that every browse, search and maintenance window
// works on. The active database is the set of Mem globals copied from one
// row of the database list (Forums).
#pragma once

#include <cstdint>

// Close requests (the argument of CloseDatabaseWindows) by caller.
enum CloseRequest : uint8_t {
  CloseForImport = 0,             // Import Wizard
  CloseForExit = 1,               // ExitProgram
  CloseForChangeDatabase = 3,
  CloseForPreferences = 4,
  CloseForMailSetup = 5,
  CloseForRemoval = 6,            // EvRemoveDatabase: the active database goes
  CloseForMerge = 7,
  CloseForRebuild = 8,
  CloseForScheduledStep = 10,
  CloseForBuildWordIndex = 11,
  CloseForImportProcedures = 12,
  CloseForScheduleTasks = 13,
  CloseForWordIndexSetup = 14,
  CloseForPurge = 15,
};

// Makes a database active when none is: the default database of the
// preferences (CfgDefaultDatabase) when its directory can be entered, else
// the first row of the list, in file order, whose directory can be entered.
// 0 when a database is active now (the seven globals set); 1 when none
// could be made active (Mem.ForumNumber unchanged).
uint8_t OpenDefaultDatabase();

// Closes the windows that depend on the active database before a tool, a
// removal or the exit goes on. 1 when at least one registered window was
// asked to close: the caller tries again later (it re-posts its command or
// event). 0 when no window had to close and the request's work is done:
// the record files are force-closed and, for CloseForRemoval, the active
// database is removed (its files, its row and its import references) and
// Mem.ForumNumber is 0.
//  - CloseForExit closes FindGroup, then ImportGroup, then NotToolsGroup, one
//    group a call, touches no file, and closes nothing while word indexing
//    runs (IndexingInProgress).
//  - CloseForWordIndexSetup does nothing while word indexing runs.
//  - Every other request closes FindGroup, then NotToolsGroup (the workers
//    of ImportGroup go on).
//  - Requests 2, 9 and 16 and above do nothing.
uint8_t CloseDatabaseWindows(uint8_t request);

namespace v32 {

// The seven globals of the active database from the row in FOR.
void makeActive();

}  // namespace v32
