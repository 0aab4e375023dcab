#include "vellam32/maintenance/purgesession.h"

#include "runtime/ui/message.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/joblocks.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/stopwatch.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/stephandover.h"

namespace vm::maintenance {

namespace {

constexpr uint8_t kForumStopwatch = 7;
constexpr uint8_t kMailStopwatch = 8;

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

}  // namespace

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
  host_.runTimer(numbersPending_);  // its ticks wait for the numbers
  if (job_->refused()) return close();  // an open was refused: the job does not take place
  if (scheduled_) scheduledStart();
}

// The job of the request over the active database, and its texts.
void PurgeSession::prepare() {
  job_ = std::make_unique<PurgeJob>(host_, request_);
  job_->open();
  host_.showTexts(textsOf(request_, job_->kind(), scheduled_));
  numbersPending_ = true;
  numbersShown(false);
  host_.showStatus("");
}

// The job's numbers at opening, once they have come (or, waiting for
// them, at once): whether they are shown.
bool PurgeSession::numbersShown(bool waitForThem) {
  if (!numbersPending_) return true;
  vm::TickBudget budget;
  if (!job_->numbersCounted([&] { return waitForThem || !budget.spent(); })) return false;
  numbersPending_ = false;
  host_.showNumbers(job_->firstNumber(), job_->secondNumber(), job_->thirdNumber());
  return true;
}

uint8_t PurgeSession::stopwatchSlot() const {
  return job_ && job_->kind() == KindMail ? kMailStopwatch : kForumStopwatch;
}

uint8_t PurgeSession::stepCode() const { return isPurge(request_) ? TaskStepPurge : TaskStepCount; }

bool PurgeSession::takeLock() {
  return vm::takeJobLock(lock_, isPurge(request_) ? vm::LockedJob::Purge : vm::LockedJob::Count);
}

void PurgeSession::scheduledStart() {
  numbersShown(true);
  if (!takeLock()) return close();  // the step ends unfinished
  started_ = true;
  host_.showRunning();
  host_.runTimer(true);
  job_->start();
  StartStop(StopwatchStart, stopwatchSlot());
  afterJob();  // a database of no known kind has ended at once
}

PurgeSession::Started PurgeSession::start(int weeks) {
  if (started_ || closed_) return Started::Running;
  numbersShown(true);
  if (!takeLock()) return Started::Cancelled;
  if (isPurge(request_) && Mem.ForumCheck == 2) {
    const int answer = rt::ui::message(
        "Do you really want to delete all messages in this database? If you do, the entire "
        "database directory will be removed.",
        " Database marked for deletion!", rt::ui::Icon::Question,
        rt::ui::ButtonOk | rt::ui::ButtonCancel);
    if (answer != rt::ui::ButtonOk) {
      lock_.release();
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
  if (job_ && !closed_ && !started_) {
    if (numbersShown(false)) host_.runTimer(false);
    return;
  }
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

// The job ran to its end.
void PurgeSession::finish() {
  host_.endProgress();
  seconds_ = StartStop(StopwatchStop, stopwatchSlot());
  int32_t showTime = 0;
  std::string unused;
  Konfig(KonfigGet2, CfgShowTime, showTime, unused);
  if (showTime == 1 && !scheduled_) {
    rt::ui::beep();
    rt::ui::message(vm::completionText(seconds_),
                    isPurge(request_) ? " Obsolete Message Purging " : " Count Messages ");
  }
  if (!scheduled_) {
    host_.postToWindow(job_->kind() == KindMail ? "BrowseMail" : "BrowseMsgNmbr", EvRecount);
    next_ = 0;
    showFinish();
    return;
  }
  next_ = vm::tasks::reportStep(seconds_, ResultOK, stepCode(), Mem.ForumNumber);
  if (!restart()) close();
}

// What the user started has run to its end: the job's files are closed and
// the window shows its numbers, its title and the time the job took until
// the user closes it (which brings the database's browse back).
void PurgeSession::showFinish() {
  finished_ = true;
  host_.runTimer(false);
  job_->closeFiles();
  lock_.release();  // the job is over: another may start while its numbers show
  host_.setTitle(textsOf(request_, job_->kind(), false).title);
  host_.showStatus(vm::completionText(seconds_));
  host_.showFinished();
}

// The next step of the run is another purge or count: the window takes the
// next database of the run (the finished job stays until the next one
// replaces it).
bool PurgeSession::restart() {
  if (next_ != TaskStepPurge && next_ != TaskStepCount) return false;
  job_->closeFiles();
  lock_.release();
  if (!vm::tasks::selectNextDatabase(next_, {TaskStepPurge, TaskStepCount})) return false;
  request_ = next_ == TaskStepPurge ? RequestPurge : RequestCount;
  started_ = false;
  prepare();
  if (job_->refused()) return false;
  scheduledStart();
  return true;
}

void PurgeSession::close() {
  if (closed_) return;
  closed_ = true;
  if (job_) job_->windUp();
  host_.runTimer(false);
  if (Mem.DoTask != TaskRunning) host_.postToFrame(EvRecount);
  if (scheduled_ && (!job_ || job_->result() != 1)) vm::tasks::abortRun();
  host_.endProgress();
  if (job_) job_->closeFiles();
  lock_.release();
  if (scheduled_) vm::tasks::postNextStep(next_);
  if (busyRaised_) NextTask(TaskOpBusyDown);
  busyRaised_ = false;
  GlobalResponse = 2;
  host_.leave();
}

}  // namespace vm::maintenance
