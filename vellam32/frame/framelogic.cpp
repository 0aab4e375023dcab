#include "vellam32/frame/framelogic.h"

#include <iterator>

#include "runtime/records/error.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/registry.h"
#include "vellam32/frame/activedb.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/startup.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/tasks/cleanup.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/stephandover.h"

namespace v32 {
namespace {

// The items that stay usable without a database, and the buttons.
const int kNoDatabaseItems[] = {
    ItemImportWizard, ItemPreferences,  ItemRebuildUtility, ItemMailDatabaseSetup,
    ItemTaskManager,  ItemDefineImportProcedures, ItemScheduleTasks, ItemShowTaskLog,
    ItemWordIndexSetup, ItemExit,
};
const int kNoDatabaseButtons[] = {ButtonImport, ButtonPreferences};
// The Task Manager, usable while a task window runs.
const int kTaskItems[] = {ItemTaskManager, ItemDefineImportProcedures, ItemScheduleTasks,
                          ItemShowTaskLog};
// What a messages browse switches by whether its list holds messages: the
// items from "&Standard Search" to "C&opy to Clip-board" and their buttons.
const int kMessageItems[] = {
    ItemStandardSearch, ItemProfessionalSearch, ItemClassifyMessages, ItemTopics,
    ItemAttachTopics,   ItemClassifySets,       ItemMessageStatus,    ItemExportMessages,
    ItemPrintMessages,  ItemCopyToClipboard,
};
const int kMessageButtons[] = {ButtonClassify, ButtonCopy,           ButtonExportMessages,
                               ButtonPrint,    ButtonStandardSearch, ButtonProfessionalSearch};
// The runtime's help actions never depend on a database.
const int kAlwaysItems[] = {ItemHelpContents, ItemHelpSearch, ItemHelpOnHelp};

// The items whose tool leaves no database shown while it runs.
bool leavesNoDatabase(int item) {
  switch (item) {
    case ItemImportWizard:
    case ItemMergeDatabases:
    case ItemRebuildUtility:
    case ItemWordIndexSetup:
    case ItemDefineImportProcedures:
    case ItemScheduleTasks: return true;
    default: return false;
  }
}

bool isTaskItem(int item) { return item == ItemDefineImportProcedures || item == ItemScheduleTasks; }

bool running(const char* name) { return rt::ui::TmGetId("", "", name) != 0; }

bool taskWindowRunning() { return running("BrowseBatch") || running("BrowseTasks"); }

// The task event that runs a scheduled step's command.
int taskEventOf(int32_t command) {
  switch (command) {
    case CmdPurgeMessages: return EvTaskPurge;
    case CmdBuildWordIndex: return EvTaskIndex;
    case CmdCountMessages: return EvTaskCount;
    case CmdMergePersons: return EvTaskDuplicates;
    default: return 0;
  }
}

int32_t configItem(uint8_t op, uint8_t item) {
  int32_t value = 0;
  std::string text;
  Konfig(op, item, value, text);
  return value;
}

}  // namespace

std::optional<QString> statusDate(int32_t format, int32_t dayNumber) {
  switch (format) {
    case 2: return rt::ui::formatDate(dayNumber, "mm-dd-yyyy");
    case 6: return rt::ui::formatDate(dayNumber, "dd-mm-yyyy");
    case 10: return rt::ui::formatDate(dayNumber, "yyyy-mm-dd");
    case 17: return rt::ui::formatDate(dayNumber, "");
    default: return std::nullopt;
  }
}

std::optional<QString> statusTime(int32_t format, int32_t hundredths) {
  switch (format) {
    case 1: return rt::ui::formatTime(hundredths, "hh:mm");
    case 3: return rt::ui::formatTime(hundredths, "hh:mmXM");
    case 7: return rt::ui::formatTime(hundredths, "");
    default: return std::nullopt;
  }
}

FrameLogic::FrameLogic(FrameHost& host, uint8_t startResult)
    : host_(host), startResult_(startResult) {}

void FrameLogic::open() {
  int32_t tips = configItem(KonfigGet1, CfgShowToolTips);
  if (tips == 1 || tips == 2) rt::ui::setToolTipsShown(tips == 1);
  dateFormat_ = configItem(KonfigGet1, CfgDateFormat);
  timeFormat_ = configItem(KonfigGet1, CfgTimeFormat);
  CheckActiveDatabase();
  NextTask(TaskOpBusyDown);
  SemaFore(SemaTaskMonitor);
}

bool FrameLogic::enabled(int control) const {
  auto it = enabled_.find(control);
  return it == enabled_.end() || it->second;
}

std::string FrameLogic::title() const {
  return titleShown_ ? std::string(kFrameTitle) + status_ : std::string(kStartTitle);
}

void FrameLogic::setAll(bool on) {
  for (int item = ItemChangeDatabase; item <= ItemLast; ++item) enabled_[item] = on;
  int count = 0;
  const ButtonSpec* buttons = buttonSpecs(count);
  for (int i = 0; i < count; ++i) enabled_[buttons[i].button] = on;
  for (int item : kAlwaysItems) enabled_[item] = true;
  // A mail database has no threads to show in a tree.
  if (on && Mem.ForumType == KindMail) enabled_[ItemShowThreadTree] = false;
}

void FrameLogic::setMenuState(MenuState state) {
  switch (state) {
    case MenuState::DatabaseActive: setAll(true); break;
    case MenuState::NoDatabase:
      setAll(false);
      for (int item : kNoDatabaseItems) enabled_[item] = true;
      for (int button : kNoDatabaseButtons) enabled_[button] = true;
      break;
    case MenuState::ToolStarting:
      setAll(false);
      enabled_[ItemExit] = true;
      enabled_[ButtonExit] = true;
      if (taskWindows_)
        for (int item : kTaskItems) enabled_[item] = true;
      break;
  }
  host_.statesChanged();
}

void FrameLogic::setToolbarOff() {
  int count = 0;
  const ButtonSpec* buttons = buttonSpecs(count);
  for (int i = 0; i < count; ++i) enabled_[buttons[i].button] = buttons[i].button == ButtonExit;
  host_.statesChanged();
}

void FrameLogic::setMessageItems(bool on) {
  for (int item : kMessageItems) enabled_[item] = on;
  for (int button : kMessageButtons) enabled_[button] = on;
  host_.statesChanged();
}

void FrameLogic::setBrowseButtons(bool records, bool filters) {
  int count = 0;
  const ButtonSpec* buttons = buttonSpecs(count);
  for (int i = 0; i < count; ++i) {
    const int b = buttons[i].button;
    if (isBrowseButton(b)) enabled_[b] = records && (filters || b > ButtonFilterNext);
  }
  host_.statesChanged();
}

void FrameLogic::setStatus(const std::string& status) {
  status_ = status;
  titleShown_ = true;
  host_.titleChanged();
}

void FrameLogic::setPersonsMenuTexts() {
  personsKind_ = Mem.ForumType;
  host_.personsTextsChanged();
}

void FrameLogic::CheckActiveDatabase() {
  bool none = false;
  if (Mem.ForumNumber == 0) {
    // A scheduled run chooses its databases itself.
    none = Mem.DoTask == TaskRunning || Mem.DoTask == TaskEnding || OpenDefaultDatabase() == 1;
  }
  if (none) {
    noDatabase_ = true;
    setMenuState(MenuState::NoDatabase);
    setStatus(kNoDatabase);
    if (startResult_ == InitFirstRun) {
      startResult_ = 0;
      host_.post(EvStartUpWizard, 0);
    }
    return;
  }
  // A database found after none was: the frame is back in its normal state,
  // so the persons menu gets its texts and the browse opens as it does at a
  // start with a database.
  noDatabase_ = false;
  setStatus("[" + Mem.Description.clip() + "]");
  host_.post(EvMenusOn, 0);
  setPersonsMenuTexts();
  RunMenuCommand(CmdBrowseMessages);
  setMenuState(MenuState::DatabaseActive);
}

void FrameLogic::accepted(int control) {
  if (isBrowseButton(control)) {
    forwardToChild(control);
    return;
  }
  int item = control;
  if (const ButtonSpec* b = buttonSpec(control)) item = b->twin;  // ItemNone: the Classify pop-up
  const ItemDesc* s = itemDesc(item);
  if (!s) return;
  if (s->due && Mem.DoTask == TaskDue) return;
  switch (s->action) {
    case ItemAction::Command: RunMenuCommand(s->command); break;
    case ItemAction::Deferred:
    case ItemAction::Exit:
      // The cursor is drawn before any work starts.
      showWaitCursor();
      host_.post(EvDeferredAction, item);
      break;
    case ItemAction::Standard: host_.runStandard(s->item); break;
    case ItemAction::HelpTopic: host_.showHelpTopic(s->topic); break;
    case ItemAction::Submenu: break;
  }
}

void FrameLogic::deferredAction(int item) {
  const ItemDesc* s = itemDesc(item);
  if (!s || (s->action != ItemAction::Deferred && s->action != ItemAction::Exit)) return;
  if (s->action == ItemAction::Exit) {
    ExitProgram();
    return;
  }
  if (item == ItemBuildWordIndex) GlobalRequest = RequestInsert;  // an interactive run
  if (isTaskItem(item) && taskWindowRunning()) {
    // The task windows go together: nothing is closed for them.
    RunMenuCommand(s->command);
    restoreNormalCursor();
    return;
  }
  if (CloseDatabaseWindows(s->closeRequest) == 1) {
    host_.postLater(rt::ui::EvAccepted, item);  // again once they are gone
    return;
  }
  if (isTaskItem(item)) taskWindows_ = true;
  setMenuState(MenuState::ToolStarting);
  if (leavesNoDatabase(item)) setStatus(kNoDatabase);
  RunMenuCommand(s->command);
  restoreNormalCursor();
  watchStartedTool(item);
}

// The menus come back when the started tool closes and says so. A tool
// that did not start (its window is not there) says nothing: the frame then
// comes back at once instead of staying without its menus.
void FrameLogic::watchStartedTool(int item) {
  const ItemDesc* s = itemDesc(item);
  std::string name = s ? commandWindowName(s->command) : "";
  host_.later([this, name] {
    if (!name.empty() && rt::ui::TmGetId("", "", name) != 0) return;
    if (!taskWindowRunning()) taskWindows_ = false;
    CheckActiveDatabase();
  });
}

void FrameLogic::forwardToChild(int control) {
  ChildInfo child = host_.activeChildInfo();
  int target = child.windowId;
  // The thread tree steps through the forum browse it belongs to.
  if (child.name == "ThreadTree") target = rt::ui::TmGetId("", "", "BrowseMsgNmbr");
  if (target != 0) rt::ui::postEvent(rt::ui::EvAccepted, control, target);
}

void FrameLogic::taskStep(int32_t command) {
  pending_ = command;
  if (Mem.DoTask == TaskDue) return;
  showWaitCursor();
  RunScheduledStep();
}

void FrameLogic::RunScheduledStep() {
  if (CloseDatabaseWindows(CloseForScheduledStep) == 1) {
    host_.postLater(taskEventOf(pending_), 0);  // the same step once the windows are gone
    return;
  }
  setMenuState(MenuState::ToolStarting);
  setStatus(kNoDatabase);
  OP_CLOSE(OpOpenShared, FnForums);
  BatchesRecord step{};
  NextTask(TaskOpGetBatch, static_cast<int32_t>(sizeof step), &step);
  Forums.clear();
  FOR.ID = step.DATABASE;
  bool found = Forums.get(FOR_ForumKey) == rt::NoError;
  if (found) makeActive();
  OP_CLOSE(OpCloseCounted, FnForums);
  restoreNormalCursor();
  // A step whose database is gone, or whose window cannot be started, is
  // reported to the task engine as failed, so that the run goes on with the
  // next step instead of waiting for a window that never comes.
  if (!found || !commandStarts(pending_)) {
    failScheduledStep(step);
    return;
  }
  RunMenuCommand(pending_);
}

void FrameLogic::failScheduledStep(const BatchesRecord& step) {
  if (Mem.DoTask != TaskRunning) return;
  const uint8_t next =
      vm::tasks::reportStep(0, ResultError, static_cast<uint8_t>(step.TYPE), step.DATABASE);
  if (const int event = vm::tasks::nextStepEvent(next)) host_.post(event, 0);
}

// A scheduled import starts the Import Wizard; without one to start, the
// procedure is reported as failed and the run goes on with the next one.
void FrameLogic::taskImport() {
  if (Mem.DoTask == TaskRunning && !commandStarts(CmdImportWizard)) {
    StoreBatchResult(ResultError, 0);
    return;
  }
  host_.post(rt::ui::EvAccepted, ButtonImport);
}

// The due task's window; without one, nothing is due any more (the task
// stays due for the next tick).
void FrameLogic::runDueTask() {
  if (!commandStarts(CmdRunDueTask) && Mem.DoTask == TaskDue) {
    Mem.DoTask = TaskIdle;
    return;
  }
  RunMenuCommand(CmdRunDueTask);
}

void FrameLogic::reopenDatabase() {
  Mem.ForumNumber = 0;
  taskWindows_ = false;
  while (NextTask(TaskOpIsBusy)) NextTask(TaskOpBusyDown);
  CheckActiveDatabase();
}

void FrameLogic::startUpWizard() {
  if (int32_t id = rt::ui::TmGetId("", "", "StartUpWizard"); id != 0)
    rt::ui::postEvent(rt::ui::EvBringToFront, 0, id);
  else
    SemaFore(SemaStartUpWizard);
}

void FrameLogic::openBatches() {
  if (int32_t id = rt::ui::TmGetId("", "", "BrowseBatch"); id != 0) {
    rt::ui::postEvent(rt::ui::EvBringToFront, 0, id);
    return;
  }
  showWaitCursor();
  SemaFore(SemaBrowseBatch);
  restoreNormalCursor();
}

void FrameLogic::ExitProgram() {
  if (CloseDatabaseWindows(CloseForExit) == 1)
    host_.postLater(rt::ui::EvAccepted, ItemExit);  // again once they are gone
  else
    host_.post(rt::ui::EvCloseDown, 0);
}

bool FrameLogic::refuseExit() {
  restoreNormalCursor();
  if (IndexingInProgress == 0) return false;
  rt::ui::message("You May NOT Exit until Indexing Is Done.|This is to Avoid Corruption.",
                  "Exit Not Allowed", rt::ui::Icon::Exclamation, rt::ui::ButtonOk);
  return true;
}

void FrameLogic::closeWindow() {
  if (!refuseExit()) ExitProgram();
}

void FrameLogic::closeDown() {
  if (!refuseExit()) host_.CloseFrame();
}

void FrameLogic::onEvent(int number, int control) {
  switch (number) {
    case rt::ui::EvAccepted: accepted(control); break;
    case EvDeferredAction: deferredAction(control); break;
    case EvToolbarOff: setToolbarOff(); break;
    case EvMenusOn: setAll(true); host_.statesChanged(); break;
    case EvDatabaseSelected: CheckActiveDatabase(); break;
    case EvReopenDatabase: reopenDatabase(); break;
    case EvDeleteDatabase:
      setAll(false);
      host_.statesChanged();
      host_.post(EvRemoveDatabase, 0);
      break;
    case EvRemoveDatabase:
      if (CloseDatabaseWindows(CloseForRemoval) == 1) {
        host_.postLater(EvDeleteDatabase, 0);
      } else {
        setAll(true);
        host_.statesChanged();
        CheckActiveDatabase();
      }
      break;
    case EvRecount:
    case EvDatabasesChanged:
      taskWindows_ = false;
      CheckActiveDatabase();
      break;
    case EvMessagesPresent: setMessageItems(true); break;
    case EvMessagesAbsent: setMessageItems(false); break;
    case EvRunDueTask: runDueTask(); break;
    case EvTaskImport: taskImport(); break;
    case EvTaskPurge: taskStep(CmdPurgeMessages); break;
    case EvTaskIndex: taskStep(CmdBuildWordIndex); break;
    case EvTaskCount: taskStep(CmdCountMessages); break;
    case EvTaskDuplicates: taskStep(CmdMergePersons); break;
    case EvOpenBatches: openBatches(); break;
    case EvNextTaskStep: SemaFore(SemaRunNextBatch); break;
    case EvImportsDone: CleanUp(CleanUpOpBuildSteps); break;
    case EvTaskAborted: CleanUp(CleanUpOpAbort); break;
    case EvTasksDone:
      Mem.DoTask = TaskIdle;
      if (configItem(KonfigGet2, CfgExitAfterTask) == 1)
        ExitProgram();
      else
        host_.post(EvReopenDatabase, 0);
      break;
    case EvStartUpWizard: startUpWizard(); break;
    default: break;
  }
}

}  // namespace v32
