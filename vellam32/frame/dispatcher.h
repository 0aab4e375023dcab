// The command dispatcher: every window the user opens from the frame runs
// at most once. RunMenuCommand asks the window registry whether the window
// of a command runs; if so it brings that one to the front, if not it starts
// it, directly (the windows of VELLAM32, registered in programwindows.h) or
// through the library's numbered entry points (SemaFore). Commands that act
// on the messages browse are forwarded to the running browse as user events.
#pragma once

#include <cstdint>
#include <string>

// Command numbers. Numbers 4, 5, 14 to 19, 23, 33, 34 and 39 do nothing.
enum MenuCommand : int32_t {
  CmdImportWizard = 1,            // ImportMeny, SemaFore 201
  CmdChangeDatabase = 2,          // ChangeForum
  CmdPreferences = 3,             // UserPanel, SemaFore 214
  CmdWordIndexStatus = 6,         // SetIndex
  CmdBrowseMessages = 7,          // BrowseMail or BrowseMsgNmbr, by the active kind
  CmdBrowsePersons = 8,           // BrowsePerson
  CmdMailDatabaseSetup = 9,       // BrowseBox
  CmdMergePersons = 10,           // Duplicates
  CmdCountMessages = 11,          // PurgeMess, GlobalRequest 2
  CmdPurgeMessages = 12,          // PurgeMess, GlobalRequest 1
  CmdCopyMessage = 13,            // EvCopyMessage to the messages browse
  CmdAbout = 20,                  // About
  CmdMergeDatabases = 21,         // MergeMeny, SemaFore 203
  CmdRebuildUtility = 22,         // RebuildMeny
  CmdShowThread = 24,             // EvShowThread to BrowseMsgNmbr
  CmdStandardSearch = 25,         // EvOpenFind to the messages browse
  CmdTopics = 26,                 // BrowseTopics
  CmdAttachTopics = 27,           // EvAttachTopics to the messages browse
  CmdScheduleTasks = 28,          // BrowseTasks, SemaFore 204
  CmdRunDueTask = 29,             // StartTask, SemaFore 207
  CmdBuildWordIndex = 30,         // AutoIndex, SemaFore 218
  CmdIndexedWords = 31,           // WordList, SemaFore 217
  CmdNonIndexedWords = 32,        // StopList, SemaFore 211
  CmdDefineImportProcedures = 35, // BrowseBatch, SemaFore 205
  CmdShowTaskLog = 36,            // ShowLog, SemaFore 202
  CmdProfessionalSearch = 37,     // EvProfessionalSearch to the messages browse
  CmdWordIndexSetup = 38,         // SearchWz, SemaFore 219
  CmdExportAddressBook = 40,      // AddressExport
  CmdExportMessages = 41,         // EvExportSet to the messages browse
  CmdPrintMessages = 42,          // EvPrintSet
  CmdClassifySets = 43,           // EvClassifySet
  CmdMessageStatus = 44,          // EvStatusSet
};

// Runs one command on the frame's thread. A window command posts
// EvBringToFront (546) to the running window of its name, or else starts it
// (with the wait cursor unless the command shows none, GlobalRequest set
// where the command says, the cursor normal again once it was started).
// ChangeForum, UserPanel and SearchWz first post EvToolbarOff to the frame.
// A forwarded command posts its event to the messages browse of the active
// kind when it runs, and does nothing otherwise. Unknown numbers do nothing.
void RunMenuCommand(int32_t command);

namespace v32 {

// The registered name of the window a command starts ("" for the commands
// that forward an event, and for command 7 while no database kind is active).
std::string commandWindowName(int32_t command);

// Whether the window of a command runs now or can be started (a factory is
// registered for it); false for the commands that forward an event.
bool commandStarts(int32_t command);

// The registered name of the messages browse of the active database kind:
// "BrowseMail" for mail, "BrowseMsgNmbr" for forum and newsgroup, "" else.
std::string messagesBrowseName();

// The wait cursor, shown once however often it is asked for.
void showWaitCursor();
void restoreNormalCursor();
bool waitCursorShown();

}  // namespace v32
