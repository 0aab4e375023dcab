#include "vellam32/frame/dispatcher.h"

#include <QApplication>
#include <QCursor>
#include <functional>
#include <map>
#include <string>

#include "runtime/ui/event.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/window.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"

namespace {

enum class Start {
  Program,  // a window of VELLAM32, started directly
  Library,  // a window of VMFIL32, started through SemaFore
  Forward,  // an event for the messages browse
};

constexpr int32_t kLeaveRequest = -1;

struct Command {
  int32_t number;
  Start start;
  const char* window;  // registered name; "" for the messages browse of the active kind
  int code = 0;                     // SemaFore code (Library) or the event (Forward)
  int stack = 0;                    // bytes (Program)
  int32_t request = kLeaveRequest;  // GlobalRequest before the start, or kLeaveRequest
  bool cursor = false;              // the wait cursor while it starts
  bool toolbarOff = false;          // EvToolbarOff to the frame first
};

const Command kCommands[] = {
    {.number = CmdImportWizard, .start = Start::Library, .window = "ImportMeny",
     .code = SemaImportWizard},
    {.number = CmdChangeDatabase, .start = Start::Program, .window = "ChangeForum", .stack = 50000,
     .toolbarOff = true},
    {.number = CmdPreferences, .start = Start::Library, .window = "UserPanel",
     .code = SemaUserPanel, .toolbarOff = true},
    {.number = CmdWordIndexStatus, .start = Start::Program, .window = "SetIndex", .stack = 25000,
     .cursor = true},
    {.number = CmdBrowseMessages, .start = Start::Program, .window = "", .stack = 60000,
     .cursor = true},
    {.number = CmdBrowsePersons, .start = Start::Program, .window = "BrowsePerson", .stack = 50000,
     .cursor = true},
    {.number = CmdMailDatabaseSetup, .start = Start::Program, .window = "BrowseBox", .stack = 50000,
     .cursor = true},
    {.number = CmdMergePersons, .start = Start::Program, .window = "Duplicates", .stack = 50000,
     .cursor = true},
    {.number = CmdCountMessages, .start = Start::Program, .window = "PurgeMess", .stack = 50000,
     .request = RequestCount, .cursor = true},
    {.number = CmdPurgeMessages, .start = Start::Program, .window = "PurgeMess", .stack = 50000,
     .request = RequestPurge, .cursor = true},
    {.number = CmdCopyMessage, .start = Start::Forward, .window = "", .code = EvCopyMessage},
    {.number = CmdAbout, .start = Start::Program, .window = "About", .stack = 25000,
     .cursor = true},
    {.number = CmdMergeDatabases, .start = Start::Library, .window = "MergeMeny",
     .code = SemaMergeDialog},
    {.number = CmdRebuildUtility, .start = Start::Program, .window = "RebuildMeny", .stack = 50000},
    {.number = CmdShowThread, .start = Start::Forward, .window = "BrowseMsgNmbr",
     .code = EvShowThread},
    {.number = CmdStandardSearch, .start = Start::Forward, .window = "", .code = EvOpenFind},
    {.number = CmdTopics, .start = Start::Program, .window = "BrowseTopics", .stack = 50000,
     .cursor = true},
    {.number = CmdAttachTopics, .start = Start::Forward, .window = "", .code = EvAttachTopics},
    {.number = CmdScheduleTasks, .start = Start::Library, .window = "BrowseTasks",
     .code = SemaBrowseTasks, .cursor = true},
    {.number = CmdRunDueTask, .start = Start::Library, .window = "StartTask", .code = SemaStartTask,
     .cursor = true},
    {.number = CmdBuildWordIndex, .start = Start::Library, .window = "AutoIndex",
     .code = SemaAutoIndex, .cursor = true},
    {.number = CmdIndexedWords, .start = Start::Library, .window = "WordList", .code = SemaWordList,
     .cursor = true},
    {.number = CmdNonIndexedWords, .start = Start::Library, .window = "StopList",
     .code = SemaStopList, .cursor = true},
    {.number = CmdDefineImportProcedures, .start = Start::Library, .window = "BrowseBatch",
     .code = SemaBrowseBatch, .cursor = true},
    {.number = CmdShowTaskLog, .start = Start::Library, .window = "ShowLog", .code = SemaShowLog,
     .cursor = true},
    {.number = CmdProfessionalSearch, .start = Start::Forward, .window = "",
     .code = EvProfessionalSearch},
    {.number = CmdWordIndexSetup, .start = Start::Library, .window = "SearchWz",
     .code = SemaSearchWz, .toolbarOff = true},
    {.number = CmdExportAddressBook, .start = Start::Program, .window = "AddressExport",
     .stack = 20000, .cursor = true},
    {.number = CmdExportMessages, .start = Start::Forward, .window = "", .code = EvExportSet},
    {.number = CmdPrintMessages, .start = Start::Forward, .window = "", .code = EvPrintSet},
    {.number = CmdClassifySets, .start = Start::Forward, .window = "", .code = EvClassifySet},
    {.number = CmdMessageStatus, .start = Start::Forward, .window = "", .code = EvStatusSet},
};

const Command* commandOf(int32_t number) {
  for (const Command& c : kCommands)
    if (c.number == number) return &c;
  return nullptr;
}

bool forumKind() { return Mem.ForumType == KindForum || Mem.ForumType == KindNewsgroup; }

void forward(const Command& c) {
  std::string browse = *c.window ? std::string(c.window) : v32::messagesBrowseName();
  // The thread tree exists for forum and newsgroup databases only.
  if (browse.empty() || (c.number == CmdShowThread && !forumKind())) return;
  int32_t id = rt::ui::TmGetId("", "", browse);
  if (id != 0) rt::ui::postEvent(c.code, 0, id);
}

// The program windows started and not registered yet, by name: a window
// registers on its open event, after its start has returned.
std::map<std::string, int, std::less<>>& opening() {
  static std::map<std::string, int, std::less<>> windows;
  return windows;
}

// The registered window of the name, else one started under it that is
// still opening; 0 when neither.
int32_t runningOrOpening(const std::string& name) {
  if (int32_t id = rt::ui::TmGetId("", "", name); id != 0) return id;
  auto it = opening().find(name);
  if (it == opening().end()) return 0;
  auto* w = dynamic_cast<rt::ui::Window*>(rt::ui::Procedure::find(it->second));
  if (w && !w->registered() && !w->closing()) return it->second;
  opening().erase(it);
  return 0;
}

void startWindow(const Command& c) {
  std::string name = *c.window ? std::string(c.window) : v32::messagesBrowseName();
  if (name.empty()) return;  // no active database of a known kind
  if (c.toolbarOff) rt::ui::postToFrame(EvToolbarOff);
  // A command chosen again while its window is still opening brings that
  // window forward instead of starting a second one.
  if (int32_t id = runningOrOpening(name); id != 0) {
    rt::ui::postEvent(rt::ui::EvBringToFront, 0, id);
    v32::restoreNormalCursor();
    return;
  }
  if (c.start == Start::Program && !v32::programWindowRegistered(name)) return;
  if (c.cursor) v32::showWaitCursor();
  if (c.request != kLeaveRequest) GlobalRequest = c.request;
  if (c.start == Start::Program) {
    if (int id = v32::startProgramWindow(name, c.stack); id != 0) opening()[name] = id;
  } else
    SemaFore(static_cast<uint8_t>(c.code));
  // The window is made and shown by now (or nothing was there to start).
  v32::restoreNormalCursor();
}

bool gWaitCursor = false;

}  // namespace

void RunMenuCommand(int32_t command) {
  const Command* c = commandOf(command);
  if (!c) return;
  rt::ui::noteUserAction();  // what it meets may ask the user again
  if (c->start == Start::Forward)
    forward(*c);
  else
    startWindow(*c);
}

namespace v32 {

std::string commandWindowName(int32_t command) {
  const Command* c = commandOf(command);
  if (!c || c->start == Start::Forward) return "";
  return *c->window ? std::string(c->window) : messagesBrowseName();
}

bool commandStarts(int32_t command) {
  const Command* c = commandOf(command);
  std::string name = commandWindowName(command);
  if (!c || name.empty()) return false;
  if (rt::ui::TmGetId("", "", name) != 0) return true;
  if (c->start == Start::Program) return programWindowRegistered(name);
  return vm::semaWindowRegistered(static_cast<uint8_t>(c->code));
}

std::string messagesBrowseName() {
  if (Mem.ForumType == KindMail) return "BrowseMail";
  if (forumKind()) return "BrowseMsgNmbr";
  return "";
}

void showWaitCursor() {
  if (gWaitCursor) return;
  gWaitCursor = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void restoreNormalCursor() {
  if (!gWaitCursor) return;
  gWaitCursor = false;
  QApplication::restoreOverrideCursor();
}

bool waitCursorShown() { return gWaitCursor; }

}  // namespace v32
