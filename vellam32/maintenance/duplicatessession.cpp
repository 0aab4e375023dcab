/*
 * Runs one window's merge from start to teardown, between the view's events and the job that does
 * the work. A run opens the files, begins the job and drives it from the timer until the job
 * reports its end through jobEnded(). The ways to end the run lead to stop(), which only posts an
 * event; deferred() then closes the files, lowers the busy counter and closes the window. In a
 * scheduled run jobEnded() can instead loop back to begin() with the next database, keeping the
 * same session and busy flag.
 */
#include "vellam32/maintenance/duplicatessession.h"

#include "runtime/ui/message.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/stopwatch.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/stephandover.h"

namespace vm::maintenance {

namespace {

const DuplicateTexts kForum = {"~Forum_Members",
                               "Merge Duplicate Forum Members",
                               {"Existing Forum Members in database:", "Obsolete Forum Members removed:",
                                "Duplicate Forum Members merged:", "Remaining Forum Members:"}};
const DuplicateTexts kMail = {"~Mail_Partners",
                              "Merge Duplicate Mail Partners",
                              {"Existing Mail Partners in database:", "Obsolete Mail Partners removed:",
                               "Duplicate Mail Partners merged:", "Remaining Mail Partners:"}};
const DuplicateTexts kNews = {
    "~Newsgroup_Participants",
    "Merge Duplicate Newsgroup Participants",
    {"Existing Newsgroup Participants in database:", "Obsolete Newsgroup Participants removed:",
     "Duplicate Newsgroup Participants merged:", "Remaining Newsgroup Participants:"}};

constexpr uint8_t kStopwatchForum = 6, kStopwatchMail = 9;

// Newsgroups share the forum stopwatch; only mail has its own.
uint8_t stopwatchOf(uint8_t kind) { return kind == KindMail ? kStopwatchMail : kStopwatchForum; }

}  // namespace

const DuplicateTexts& duplicateTexts(uint8_t kind) {
  // A kind that is neither mail nor newsgroup gets the forum texts.
  return kind == KindMail ? kMail : kind == KindNewsgroup ? kNews : kForum;
}

DuplicatesSession::DuplicatesSession(DuplicatesView& view) : view_(view), job_(*this) {}

DuplicatesSession::~DuplicatesSession() {
  // Covers a session destroyed before deferred() ran; after it the flag is already clear, so the
  // counter is not lowered twice.
  if (busyRaised_) NextTask(TaskOpBusyDown);
}

bool DuplicatesSession::scheduled() const { return Mem.DoTask == TaskRunning; }

bool DuplicatesSession::open() {
  // Raised before the files are opened, so a scheduled run is already marked busy during open();
  // begin() calls it again without effect.
  if (scheduled()) raiseBusy();
  if (!job_.open()) return false;
  showTexts();
  view_.showNumbers(job_.numbers());
  if (scheduled()) begin();
  return true;
}

void DuplicatesSession::showTexts() {
  const std::string title = std::string(scheduled() ? " Scheduled Duplicate Merging [" : " Duplicate Merging [") +
                            Mem.Description.clip() + "]";
  view_.showTexts(title, duplicateTexts(job_.kind()));
}

void DuplicatesSession::raiseBusy() {
  if (busyRaised_) return;
  NextTask(TaskOpBusyUp);
  busyRaised_ = true;
}

void DuplicatesSession::start() {
  if (!job_.running()) begin();
}

void DuplicatesSession::begin() {
  StartStop(StopwatchStart, stopwatchOf(job_.kind()));
  view_.showStart(false);
  if (!job_.begin()) {
    stop();
    return;
  }
  raiseBusy();
  view_.runTimer(true);
}

void DuplicatesSession::timer() {
  if (job_.running()) job_.tick();
}

void DuplicatesSession::abort() {
  // Asks only while a running job is at a stage where stopping leaves wrong counts; otherwise
  // Abort stops at once. No is the default button, and any answer but Yes lets the job go on.
  if (job_.running() && job_.stopLeavesCounts()) {
    rt::ui::MessageBox box;
    box.caption = "Duplicate Person elimination interrupted";
    box.text =
        "Stopping at this stage will cause message counts \r\nto be incorrect.\r\n"
        "If you do quit, please run the Count Messages process to correct the numbers! Are you sure you "
        "want to quit?";
    box.icon = rt::ui::Icon::Question;
    box.buttons = rt::ui::ButtonYes | rt::ui::ButtonNo;
    box.defaultButton = rt::ui::ButtonNo;
    if (rt::ui::message(box) != rt::ui::ButtonYes) return;
  }
  stop();
}

void DuplicatesSession::closeRequest() { stop(); }

void DuplicatesSession::stop() {
  job_.stop();
  view_.runTimer(false);
  view_.postDeferred();
}

// The job has ended: finished (the time, the report of a scheduled step
// and maybe the next database), or failed.
void DuplicatesSession::jobEnded() {
  if (job_.result() != 1) {
    stop();
    return;
  }
  // The time is taken before the message box opens, so the wait for the user is not counted.
  seconds_ = StartStop(StopwatchStop, stopwatchOf(job_.kind()));
  int32_t showTime = 0;
  std::string unused;
  Konfig(KonfigGet2, CfgShowTime, showTime, unused);
  if (showTime == 1 && !scheduled()) {
    rt::ui::beep();
    rt::ui::message(vm::completionText(seconds_), " Duplicate Elimination ");
  }
  if (!scheduled()) {
    stop();
    return;
  }
  // The answer picks the path: the same step again means another database, anything else is kept
  // in next_ for deferred() to hand over.
  next_ = vm::tasks::reportStep(seconds_, job_.result(), TaskStepDuplicates, Mem.ForumNumber);
  if (next_ != TaskStepDuplicates) {
    stop();
    return;
  }
  // The old database's files are closed before another one is selected, since open() then works on
  // the new one.
  job_.closeFiles();  // the next database of the same step
  if (!vm::tasks::selectNextDatabase(next_, {TaskStepDuplicates}) || !job_.open()) {
    stop();
    return;
  }
  showTexts();
  begin();
}

// stop() can post this event more than once; ended_ lets only the first one through.
void DuplicatesSession::deferred() {
  if (ended_) return;
  ended_ = true;
  job_.stop();
  if (!scheduled()) view_.storePlace();
  view_.runTimer(false);
  // Held in a local so that the calls below cannot change which path is taken. Result 1 posts the
  // next step, after the files are closed; any other result aborts the scheduled run.
  const bool wasScheduled = scheduled();
  if (wasScheduled && job_.result() != 1) vm::tasks::abortRun();
  job_.closeFiles();
  if (wasScheduled && job_.result() == 1) vm::tasks::postNextStep(next_);
  if (busyRaised_) NextTask(TaskOpBusyDown);
  busyRaised_ = false;
  view_.closeNow();
}

}  // namespace vm::maintenance
