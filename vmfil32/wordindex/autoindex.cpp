/*
 * Finds out whether the active database's word index needs work, has the run done and sees to the
 * closing afterwards. startFixup() begins a count and endFixup() turns it into state_, from which
 * decided() either leaves the choice to the buttons or starts the phases of a scheduled run. run()
 * hands over to INDEXFILE1, which answers through indexed(); leave() reports the outcome and gives
 * back the busy counter and the files. The timer serves both the count and the phases, and a
 * pending count goes first. FOR and Mem are shared with other code.
 */
#include "vmfil32/wordindex/autoindex.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/records/threadreads.h"
#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/stopwatch.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/stephandover.h"
#include "vmfil32/wordindex/fixup.h"
#include "vmfil32/wordindex/indexuse.h"
#include "vmfil32/wordindex/indexwindow.h"

namespace vm::words {

namespace {

constexpr int kDefaultSpeed = 4;

// Initialising this constant is what registers the window. Its value is not needed, and the
// mention in the constructor merely counts as a use.
const bool kRegistered = vm::registerSemaWindow(SemaAutoIndex, [] { return new AutoIndex; });

// Any state but the three named gets the last text, so a new state needs its own case here.
std::string stateText(uint8_t state) {
  switch (state) {
    case FixupPartial:
    case FixupPurgeOnly: return "Partial indexing recommended!";
    case FixupFull: return "Full indexing needed!";
    default: return "No indexing needed!";
  }
}

}  // namespace

AutoIndex::AutoIndex() {
  (void)kRegistered;
  GlobalRequest = 0;
  setRegistration("NotToolsGroup", "AutoIndex");
  setHelpTopic("~Word_Indexing");
  auto* layout = new QVBoxLayout;
  auto* instructions = new QGroupBox(rt::toQt(" Instructions "), this);
  auto* text = new QLabel(rt::toQt(GetMenuText(15)), instructions);
  text->setWordWrap(true);
  (new QVBoxLayout(instructions))->addWidget(text);
  layout->addWidget(instructions);
  status_ = new QLineEdit(this);
  status_->setReadOnly(true);
  setReadOnlyLook(status_);
  layout->addWidget(status_);
  auto* options = new QGroupBox(rt::toQt(" Indexing options "), this);
  auto* row = new QHBoxLayout(options);
  partial_ = new QPushButton(rt::toQt("Partial"), options);
  full_ = new QPushButton(rt::toQt("Full"), options);
  recount_ = new QPushButton(rt::toQt("Recount"), options);
  cancel_ = new QPushButton(rt::toQt("Cancel"), options);
  for (QPushButton* b : {partial_, full_, recount_, cancel_}) row->addWidget(b);
  layout->addWidget(options);
  setLayout(layout);
  auto press = [this](void (AutoIndex::*action)()) {
    // The Busy object lives exactly as long as the action, whichever way that returns.
    return [this, action] {
      Busy busy(this);
      (this->*action)();
    };
  };
  connect(partial_, &QPushButton::clicked, this, press(&AutoIndex::partial));
  connect(full_, &QPushButton::clicked, this, press(&AutoIndex::full));
  connect(recount_, &QPushButton::clicked, this, press(&AutoIndex::recount));
  connect(cancel_, &QPushButton::clicked, this, press(&AutoIndex::cancel));
}

AutoIndex::~AutoIndex() {
  // For a window destroyed without leave(), which clears filesOpen_ once it has closed the files.
  if (filesOpen_) OP_CLOSE(OpCloseCounted, FnForums, FnMsgText);
}

QString AutoIndex::statusText() const { return status_->text(); }

bool AutoIndex::readRecord(const char* notPossible) {
  FOR.ID = Mem.ForumNumber;
  if (Forums.get(FOR_ForumKey) == 0) return true;
  rt::ui::message(std::string("Unable to read forum data!|") + notPossible, "Disk Error");
  return false;
}

void AutoIndex::onOpen() {
  // Asked before the files are opened, so leave() has none to close here.
  if (wordIndexInUse()) {
    rt::ui::message("The word index of this database is in use by another user.|Indexing not "
                    "possible now.",
                    "Word Index Busy");
    leave();
    return;
  }
  OP_CLOSE(OpOpenShared, FnForums, FnMsgText);
  filesOpen_ = !vm::openRefused();  // else its box said why: no run
  if (!filesOpen_ || !readRecord("Indexing not possible now.")) {
    leave();
    return;
  }
  const char* kinds[] = {" Indexing of Forum database [", " Indexing of Mail database [",
                         " Indexing of Newsgroup database ["};
  uint8_t kind = FOR.TYPE;
  // A type outside the range takes the first title; using it as an index would read outside the
  // table.
  std::string title = kind >= KindForum && kind <= KindNewsgroup ? kinds[kind - 1] : kinds[0];
  setWindowTitle(rt::toQt(title + FOR.DESCRIPTION.clip() + "]"));
  // Tells endFixup() that this is the check on opening, which goes on to decided(), and not a
  // recount, which ends in a message box.
  opening_ = true;
  startFixup(1, 0);
}

void AutoIndex::startFixup(uint8_t quick, uint8_t recount) {
  beginIndexFixup();
  // The window may wait several ticks for the count, and FOR can be overwritten meanwhile;
  // endFixup() puts this copy back.
  checked_ = FOR;
  quick_ = quick;
  recountFlag_ = recount;
  texts_ = std::make_unique<rt::RecordCount>(MsgText);
  // A count that is ready at once is finished in this call, without the timer or any change to the
  // buttons.
  if (texts_->done()) {
    endFixup();
    return;
  }
  if (opening_ && Mem.DoTask == TaskRunning) outerWidget()->hide();
  status_->clear();
  for (QPushButton* b : {partial_, full_, recount_}) b->setEnabled(false);
  setTimer(1);
}

// The count has come: the check ends as it would have at its start.
void AutoIndex::endFixup() {
  const int64_t texts = texts_->finish();
  // texts_ also marks a count as pending. If it stayed set, the next tick would end the check
  // again and the buttons would go on refusing.
  texts_.reset();
  FOR = checked_;
  uint32_t position = FOR.LASTMSGID, count = FOR.RECSLASTTIME;
  endIndexFixup(texts, state_, position, count, quick_, recountFlag_);
  recount_->setEnabled(true);
  showState();
  // Must come before decided(), which starts the timer again for a scheduled run.
  setTimer(0);
  if (opening_) {
    opening_ = false;
    decided();
  } else {
    rt::ui::message(stateText(state_), "Recommended Action");
  }
}

void AutoIndex::decided() {
  if (Mem.DoTask == TaskRunning) {
    mode_ = state_;
    outerWidget()->hide();
    raiseBusy();
    // The run starts from a tick, because this call may still be inside onOpen().
    phase_ = 1;
    setTimer(1);
    return;
  }
  partial_->setFocus();
}

void AutoIndex::showState() {
  status_->setText(rt::toQt(stateText(state_)));
  partial_->setEnabled(state_ == FixupPartial || state_ == FixupPurgeOnly);
  full_->setEnabled(true);
  // With nothing to do, leave() reports 1, not the initial 2.
  if (state_ == FixupNothing) result_ = 1;
}

void AutoIndex::raiseBusy() {
  // Raised at most once per window, to match the single lowering in leave().
  if (busyRaised_) return;
  NextTask(TaskOpBusyUp);
  busyRaised_ = true;
}

void AutoIndex::partial() {
  if (running_ || texts_ || !partial_->isEnabled()) return;
  raiseBusy();
  outerWidget()->hide();
  run(state_);
}

void AutoIndex::full() {
  if (running_ || texts_) return;
  raiseBusy();
  outerWidget()->hide();
  run(IndexFull);
}

void AutoIndex::recount() {
  if (running_ || texts_) return;
  if (!readRecord("Recount not possible now.")) {
    leave();
    return;
  }
  // Marked before startFixup() copies FOR, so that the mark is still there after the wait for the
  // count.
  FOR.WORDLISTINDEXNEEDSUPDATE = 1;
  Mem.WordListIndexNeedsUpdate = 1;
  startFixup(0, 1);
}

void AutoIndex::cancel() {
  if (!running_) leave();
}

void AutoIndex::run(uint8_t mode) {
  mode_ = mode;
  StartStop(StopwatchStart, 1);
  IndexingInProgress = 1;
  running_ = true;
  int32_t speed = 0;
  std::string unused;
  if (!Konfig(KonfigGet2, CfgSpeedIndexing, speed, unused) || speed < 1) speed = kDefaultSpeed;
  IndexBook book{uint32_t{FOR.LASTMSGID}, uint32_t{FOR.RECSLASTTIME},
                 int32_t{FOR.WORDLISTINDEXNEEDSUPDATE}};
  // The window may be gone when the run ends. The callback then stores the book itself, under the
  // database number taken now, since Mem.ForumNumber can have changed by that time.
  QPointer<AutoIndex> self(this);
  uint32_t database = Mem.ForumNumber;
  const int progress = INDEXFILE1(mode, speed, book, database, Mem.ForumType,
                                  [self, database](uint8_t result, const IndexBook& done) {
                                    if (self) {
                                      self->indexed(result, done);
                                      return;
                                    }
                                    storeIndexBook(database, done);
                                    IndexingInProgress = 0;
                                  });
  progress_ = dynamic_cast<rt::ui::Window*>(rt::ui::Procedure::find(progress));
  if (progress_)
    connect(progress_, &rt::ui::Window::windowClosed, this, [this] { progressClosed(); });
}

void AutoIndex::indexed(uint8_t result, const IndexBook& book) {
  storeIndexBook(Mem.ForumNumber, book);
  Mem.WordListIndexNeedsUpdate = book.needsUpdate;
  result_ = result;
  if (!elapsedSet_) {
    elapsed_ = StartStop(StopwatchStop, 1);
    elapsedSet_ = true;
  }
  IndexingInProgress = 0;
  running_ = false;
  indexed_ = true;
  phase_ = 3;
  // With no progress window left to wait for, the close is requested here; otherwise
  // progressClosed() does it. Posting it keeps the window from closing inside the indexer's
  // callback.
  if (!progress_ || progress_->closing()) rt::ui::postEvent(rt::ui::EvCloseWindow, 0, windowId());
}

// The window closes after the run once its progress window has gone.
void AutoIndex::progressClosed() {
  // A progress window that goes before the run has ended must not take this one with it; indexed()
  // sees to the close then.
  if (indexed_) rt::ui::postEvent(rt::ui::EvCloseWindow, 0, windowId());
}

void AutoIndex::onTimer() {
  if (texts_) {
    if (texts_->done()) endFixup();
    return;
  }
  if (phase_ == 1) {
    if (state_ == FixupNothing) {
      result_ = 1;
      elapsed_ = 0;
      elapsedSet_ = true;
      phase_ = 3;
    } else {
      phase_ = 2;
      // Stopped before the run: indexed() sets phase 3, and a further tick would then leave
      // without waiting for the user to close the progress window.
      setTimer(0);
      run(mode_);
    }
  } else if (phase_ == 3) {
    leave();
  }
}

void AutoIndex::onCloseRequest(int /*number*/) {
  if (!running_) leave();
}

void AutoIndex::leave() {
  // A close request can arrive more than once, but the step may be reported and the busy counter
  // lowered only once.
  if (left_) return;
  left_ = true;
  setTimer(0);
  if (Mem.DoTask == TaskRunning) {
    vm::tasks::postNextStep(vm::tasks::reportStep(elapsed_, result_, TaskStepIndex, Mem.ForumNumber));
  } else if (Mem.DoTask == TaskIdle) {
    rt::ui::postToFrame(EvDatabaseSelected);
  }
  if (busyRaised_) NextTask(TaskOpBusyDown);
  busyRaised_ = false;
  if (filesOpen_) OP_CLOSE(OpCloseCounted, FnForums, FnMsgText);
  filesOpen_ = false;
  if (progress_ && !progress_->closing()) progress_->closeWindow();
  closeWindow();
}

}  // namespace vm::words
