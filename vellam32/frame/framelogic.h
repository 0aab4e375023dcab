// The main frame's logic, without a screen: its menu states, the title with
// the active database, the deferred path of the items that must close the
// database windows first, the user events posted to the frame, the steps of
// a scheduled run and the exit rule. The frame's window (MainFrame) shows
// what this holds and hands it every event and choice; everything the logic
// wants of the window or of the event system goes through FrameHost.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "vellam32/frame/frameitems.h"
#include "vmfil32/store/task_files.h"

namespace v32 {

// The fixed title text; the title is it followed by the status text.
inline constexpr const char* kFrameTitle = " Vellamor Mail, Forum & Newsgroup Message Archiver ";
// The title before the active database was first looked for.
inline constexpr const char* kStartTitle = " Vellamor Message Archiver for Windows [No Active Database]";
inline constexpr const char* kNoDatabase = "[No Active Database]";
inline constexpr const char* kFrameHelpTopic = "~What_is_Vellamor_";

struct ChildInfo {
  int windowId = 0;  // 0: no MDI child is active
  std::string name;  // its registered name
};

class FrameHost {
 public:
  virtual ~FrameHost() = default;
  // Numbered events to the frame itself: now, or after a short delay (the
  // "repeat until the windows are gone" loops).
  virtual void post(int number, int control) = 0;
  virtual void postLater(int number, int control) = 0;
  // Work to do once the events posted until now have been handled.
  virtual void later(std::function<void()> work) = 0;
  // The enabled state of items and buttons changed.
  virtual void statesChanged() = 0;
  // The title changed; the filter buttons lose their messages and tips.
  virtual void titleChanged() = 0;
  virtual void personsTextsChanged() = 0;
  // A standard action of the runtime: print set-up, the help index, search
  // and help on help.
  virtual void runStandard(FrameItem item) = 0;
  virtual void showHelpTopic(const std::string& topic) = 0;
  virtual ChildInfo activeChildInfo() const = 0;
  // CloseFrame: the timer stops, positions are stored and saved, the frame
  // closes.
  virtual void CloseFrame() = 0;
};

// The texts of status-bar zones 3 (today's date) and 4 (the time of day) in
// the configured formats; nothing for a format number that has none (the
// zone is left as it is).
std::optional<QString> statusDate(int32_t format, int32_t dayNumber);
std::optional<QString> statusTime(int32_t format, int32_t hundredths);

class FrameLogic {
 public:
  FrameLogic(FrameHost& host, uint8_t startResult);

  // The logic steps of opening: tool tips, the date and time formats, the
  // active database, the task busy counter and the scheduler tick.
  void open();

  // A numbered event for the frame, other than CloseWindow and CloseDown.
  void onEvent(int number, int control);
  // Accepted of a menu item or toolbar button (also re-posted ones).
  void accepted(int control);
  // CloseWindow (the close box) and CloseDown.
  void closeWindow();
  void closeDown();

  // The frame's operations.
  void CheckActiveDatabase();
  void ExitProgram();
  void RunScheduledStep();

  bool enabled(int control) const;
  // The record and filter buttons (2000-2012) as the messages browse's page
  // asks: all off when it shows no rows, the filter buttons (2000-2002) on
  // only where its tab has a person filter.
  void setBrowseButtons(bool records, bool filters);
  std::string title() const;
  const std::string& statusText() const { return status_; }
  bool titleShown() const { return titleShown_; }
  uint8_t personsKind() const { return personsKind_; }
  bool noDatabase() const { return noDatabase_; }
  bool taskWindows() const { return taskWindows_; }
  uint8_t startResult() const { return startResult_; }
  int32_t pendingCommand() const { return pending_; }
  int32_t dateFormat() const { return dateFormat_; }
  int32_t timeFormat() const { return timeFormat_; }

 private:
  enum class MenuState { DatabaseActive, NoDatabase, ToolStarting };
  void setMenuState(MenuState state);
  void setToolbarOff();
  void setMessageItems(bool on);
  void setAll(bool on);
  void setStatus(const std::string& status);
  void setPersonsMenuTexts();
  void deferredAction(int item);
  void forwardToChild(int control);
  void taskStep(int32_t command);
  void failScheduledStep(const BatchesRecord& step);
  void taskImport();
  void runDueTask();
  void reopenDatabase();
  void startUpWizard();
  void openBatches();
  void watchStartedTool(int item);
  bool refuseExit();

  FrameHost& host_;
  std::map<int, bool> enabled_;
  std::string status_ = kNoDatabase;
  bool titleShown_ = false;  // false until the first CheckActiveDatabase
  bool noDatabase_ = false;
  bool taskWindows_ = false;
  uint8_t startResult_;
  uint8_t personsKind_ = 0;
  int32_t pending_ = 0;
  int32_t dateFormat_ = 0;
  int32_t timeFormat_ = 0;
};

}  // namespace v32
