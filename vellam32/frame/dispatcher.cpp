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
  int code;            // SemaFore code (Library) or the event (Forward)
  int stack;           // bytes (Program)
  int32_t request;     // GlobalRequest before the start, or kLeaveRequest
  bool cursor;         // the wait cursor while it starts
  bool toolbarOff;     // EvToolbarOff to the frame first
};

const Command kCommands[] = {
    {CmdImportWizard, Start::Library, "ImportMeny", SemaImportWizard, 0, kLeaveRequest, false, false},
    {CmdChangeDatabase, Start::Program, "ChangeForum", 0, 50000, kLeaveRequest, false, true},
    {CmdPreferences, Start::Library, "UserPanel", SemaUserPanel, 0, kLeaveRequest, false, true},
    {CmdWordIndexStatus, Start::Program, "SetIndex", 0, 25000, kLeaveRequest, true, false},
    {CmdBrowseMessages, Start::Program, "", 0, 60000, kLeaveRequest, true, false},
    {CmdBrowsePersons, Start::Program, "BrowsePerson", 0, 50000, kLeaveRequest, true, false},
    {CmdMailDatabaseSetup, Start::Program, "BrowseBox", 0, 50000, kLeaveRequest, true, false},
    {CmdMergePersons, Start::Program, "Duplicates", 0, 50000, kLeaveRequest, true, false},
    {CmdCountMessages, Start::Program, "PurgeMess", 0, 50000, RequestCount, true, false},
    {CmdPurgeMessages, Start::Program, "PurgeMess", 0, 50000, RequestPurge, true, false},
    {CmdCopyMessage, Start::Forward, "", EvCopyMessage, 0, kLeaveRequest, false, false},
    {CmdAbout, Start::Program, "About", 0, 25000, kLeaveRequest, true, false},
    {CmdMergeDatabases, Start::Library, "MergeMeny", SemaMergeDialog, 0, kLeaveRequest, false, false},
    {CmdRebuildUtility, Start::Program, "RebuildMeny", 0, 50000, kLeaveRequest, false, false},
    {CmdShowThread, Start::Forward, "BrowseMsgNmbr", EvShowThread, 0, kLeaveRequest, false, false},
    {CmdStandardSearch, Start::Forward, "", EvOpenFind, 0, kLeaveRequest, false, false},
    {CmdTopics, Start::Program, "BrowseTopics", 0, 50000, kLeaveRequest, true, false},
    {CmdAttachTopics, Start::Forward, "", EvAttachTopics, 0, kLeaveRequest, false, false},
    {CmdScheduleTasks, Start::Library, "BrowseTasks", SemaBrowseTasks, 0, kLeaveRequest, true, false},
    {CmdRunDueTask, Start::Library, "StartTask", SemaStartTask, 0, kLeaveRequest, true, false},
    {CmdBuildWordIndex, Start::Library, "AutoIndex", SemaAutoIndex, 0, kLeaveRequest, true, false},
    {CmdIndexedWords, Start::Library, "WordList", SemaWordList, 0, kLeaveRequest, true, false},
    {CmdNonIndexedWords, Start::Library, "StopList", SemaStopList, 0, kLeaveRequest, true, false},
    {CmdDefineImportProcedures, Start::Library, "BrowseBatch", SemaBrowseBatch, 0, kLeaveRequest, true, false},
    {CmdShowTaskLog, Start::Library, "ShowLog", SemaShowLog, 0, kLeaveRequest, true, false},
    {CmdProfessionalSearch, Start::Forward, "", EvProfessionalSearch, 0, kLeaveRequest, false, false},
    {CmdWordIndexSetup, Start::Library, "SearchWz", SemaSearchWz, 0, kLeaveRequest, false, true},
    {CmdExportAddressBook, Start::Program, "AddressExport", 0, 20000, kLeaveRequest, true, false},
    {CmdExportMessages, Start::Forward, "", EvExportSet, 0, kLeaveRequest, false, false},
    {CmdPrintMessages, Start::Forward, "", EvPrintSet, 0, kLeaveRequest, false, false},
    {CmdClassifySets, Start::Forward, "", EvClassifySet, 0, kLeaveRequest, false, false},
    {CmdMessageStatus, Start::Forward, "", EvStatusSet, 0, kLeaveRequest, false, false},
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
