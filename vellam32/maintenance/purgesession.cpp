#include "vellam32/maintenance/purgesession.h"

#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/stopwatch.h"
#include "vmfil32/store/task_files.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/cleanup.h"
#include "vmfil32/tasks/nexttask.h"

namespace vm::maintenance {

namespace {

constexpr uint8_t kForumStopwatch = 7;
constexpr uint8_t kMailStopwatch = 8;

PurgeStepReport& stepReport() {
  static PurgeStepReport r;
  return r;
}

bool isPurge(int32_t request) { return request == RequestPurge; }

PurgeWindowHost::Texts textsOf(int32_t request, uint8_t kind, bool scheduled) {
  PurgeWindowHost::Texts t;
  const bool purge = isPurge(request);
  if (scheduled)
    t.title =
        std::string(purge ? " Scheduled Message Purging [" : " Scheduled Message Counting [") +
        Mem.Description.clip() + "]";
  else
    t.title = purge ? " Message Purging " : " Message Counting ";
  t.heading = purge ? "Purge Deleted Messages" : "Message Counting";
  t.startTip = purge ? "Start the purging process" : "Start the counting process";
  if (purge) {
    t.prompts = {"Number of messages in database:", "Number of deleted messages:",
                 "Number of remaining messages:"};
    t.tooltips = {"Messages before purging", "Deleted during this session",
                  "Messages after purging"};
    t.agedOption = kind == KindForum || kind == KindNewsgroup;
  } else {
    t.prompts = kind == KindMail
                    ? std::array<std::string, 3>{"Number of messages:", "Number of mailpartners:",
                                                 "Number of persons:"}
                    : std::array<std::string, 3>{
                          "Number of messages:", "Number of threads:", "Number of Forum members:"};
    t.tooltips = {"Number of messages in database", "Number of threads in database",
                  "Number of Forum members in database"};
  }
  return t;
}

// Whether the database list still holds the database.
bool databaseListed(uint32_t id) {
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.ID = id;
  const bool found = id != 0 && Forums.get(FOR_ForumKey) == 0;
  OP_CLOSE(OpCloseCounted, FnForums);
  return found;
}

}  // namespace

void setPurgeStepReport(PurgeStepReport report) { stepReport() = std::move(report); }

PurgeSession::PurgeSession(PurgeWindowHost& host) : host_(host) {}

PurgeSession::~PurgeSession() {
  if (!closed_ && busyRaised_) NextTask(TaskOpBusyDown);
}

void PurgeSession::open() {
  jobOver_ = false;
  scheduled_ = Mem.DoTask == TaskRunning;
  // Raised from the opening on, also before Start: a run that began under
  // a waiting window would make another database the active one.
  NextTask(TaskOpBusyUp);
  busyRaised_ = true;
  request_ = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 2;
  prepare();
  host_.runTimer(false);
  if (scheduled_) scheduledStart();
}

// The job of the request over the active database, and its texts.
void PurgeSession::prepare() {
  job_ = std::make_unique<PurgeJob>(host_, request_);
  job_->open();
  host_.showTexts(textsOf(request_, job_->kind(), scheduled_));
  host_.showNumbers(job_->firstNumber(), job_->secondNumber(), job_->thirdNumber());
  host_.showStatus("");
}

uint8_t PurgeSession::stopwatchSlot() const {
  return job_ && job_->kind() == KindMail ? kMailStopwatch : kForumStopwatch;
}

uint8_t PurgeSession::stepCode() const { return isPurge(request_) ? TaskStepPurge : TaskStepCount; }

void PurgeSession::scheduledStart() {
  started_ = true;
  host_.showRunning();
  host_.runTimer(true);
  job_->start();
  StartStop(StopwatchStart, stopwatchSlot());
  afterJob();  // a database of no known kind has ended at once
}

PurgeSession::Started PurgeSession::start(int weeks) {
  if (started_ || closed_) return Started::Running;
  if (isPurge(request_) && Mem.ForumCheck == 2) {
    const int answer = rt::ui::message(
        "Do you really want to delete all messages in this database? If you do, the entire "
        "database directory will be removed.",
        " Database marked for deletion!", rt::ui::Icon::Question,
        rt::ui::ButtonOk | rt::ui::ButtonCancel);
    if (answer != rt::ui::ButtonOk) {
      host_.focusAbort();
      return Started::Cancelled;
    }
    job_->closeFiles();
    host_.postToFrame(EvDeleteDatabase);
    closed_ = true;
    host_.leave();
    return Started::DatabaseRemoved;
  }
  started_ = true;
  host_.setTitle(isPurge(request_) ? " Purging Messages .. Please Wait!"
                                   : " Counting Messages .. Please Wait!");
  host_.runTimer(true);
  job_->start(isPurge(request_) ? weeks : 0);
  host_.showRunning();
  StartStop(StopwatchStart, stopwatchSlot());
  afterJob();
  return Started::Running;
}

void PurgeSession::tick() {
  if (job_ && !closed_) job_->tick();
  afterJob();
}

void PurgeSession::abort() {
  if (closed_) return;
  if (job_ && job_->running()) {
    job_->stop();
    if (job_->running()) return;  // the word-index steps first; the tick that ends them closes
  }
  jobOver_ = false;
  close();
}

void PurgeSession::jobEnded() { jobOver_ = true; }

void PurgeSession::afterJob() {
  if (!jobOver_ || !job_ || job_->running()) return;
  jobOver_ = false;
  if (closed_) return;
  if (job_->result() == 1)
    finish();
  else
    close();
}

uint8_t PurgeSession::report(uint8_t result, uint8_t step, uint32_t database) {
  if (stepReport()) return stepReport()(seconds_, result, step, database);
  return CleanUp(CleanUpOpStepResult, 0, nullptr, seconds_, result, step,
                 static_cast<int32_t>(database));
}

// The job ran to its end.
void PurgeSession::finish() {
  host_.endProgress();
  seconds_ = StartStop(StopwatchStop, stopwatchSlot());
  int32_t showTime = 0;
  std::string unused;
  Konfig(KonfigGet2, CfgShowTime, showTime, unused);
  if (showTime == 1 && !scheduled_) {
    rt::ui::beep();
    rt::ui::message("The time for completion was: " + std::to_string(seconds_) + " seconds",
                    isPurge(request_) ? " Obsolete Message Purging " : " Count Messages ");
  }
  if (!scheduled_) {
    host_.postToWindow(job_->kind() == KindMail ? "BrowseMail" : "BrowseMsgNmbr", EvRecount);
    next_ = 0;
    close();
    return;
  }
  next_ = report(ResultOK, stepCode(), Mem.ForumNumber);
  if ((next_ == TaskStepPurge || next_ == TaskStepCount) && restart()) return;
  close();
}

// The next step of the run is another purge or count: the window takes the
// next database of the run. A step whose database is gone is reported as an
// error and the run goes on with the step after it; the database purged
// last is never taken in its place.
bool PurgeSession::restart() {
  while (next_ == TaskStepPurge || next_ == TaskStepCount) {
    job_->closeFiles();  // the finished job stays until the next one replaces it
    BatchesRecord step{};
    NextTask(TaskOpGetBatch, static_cast<int32_t>(sizeof step), &step);
    SemaFore(SemaSelectBatchDatabase);
    if (Mem.ForumNumber != step.DATABASE || !databaseListed(step.DATABASE)) {
      const uint8_t code = next_;
      next_ = report(ResultError, code, step.DATABASE);
      continue;
    }
    request_ = next_ == TaskStepPurge ? RequestPurge : RequestCount;
    started_ = false;
    prepare();
    scheduledStart();
    return true;
  }
  return false;
}

void PurgeSession::close() {
  if (closed_) return;
  closed_ = true;
  if (job_) job_->windUp();
  host_.runTimer(false);
  if (Mem.DoTask != TaskRunning) host_.postToFrame(EvRecount);
  if (scheduled_ && (!job_ || job_->result() != 1) && Mem.DoTask == TaskRunning) {
    Mem.DoTask = TaskEnding;
    host_.postToFrame(EvTaskAborted);
  }
  host_.endProgress();
  if (job_) job_->closeFiles();
  if (scheduled_ && next_ == TaskStepsDone)
    host_.postToFrame(EvTasksDone);
  else if (scheduled_ && vm::tasks::stepEvent(next_) != 0)
    host_.postToFrame(vm::tasks::stepEvent(next_));
  if (busyRaised_) NextTask(TaskOpBusyDown);
  busyRaised_ = false;
  GlobalResponse = 2;
  host_.leave();
}

}  // namespace vm::maintenance
