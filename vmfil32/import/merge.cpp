#include "vmfil32/import/merge.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "runtime/records/error.h"
#include "runtime/records/joblock.h"
#include "runtime/records/threadreads.h"
#include "runtime/text/datetime.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/merge_source.h"
#include "vmfil32/import/merge_topics.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/storing.h"
#include "vmfil32/import/support.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/import_writes.h"
#include "vmfil32/store/joblocks.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/tuning.h"
#include "vmfil32/store/userevents.h"

namespace vm::import {

namespace {

constexpr int32_t kDefinitionLength = sizeof(MergeDefinition);
constexpr int64_t kFlushEvery = 400;

const char* kTemporarySource = "TemporaryFile";

// Why a merge ends before it stores anything.
void refuse(const std::string& why) {
  rt::ui::message(why + "\r\nThe merge will not proceed!", "Merge Error!");
}

}  // namespace

struct MergeEngine::Impl {
  Targets queue;
  StoringPass pass;
  std::optional<MergeSource> source;
  std::optional<TopicCarry> topics;
  std::vector<int> sourceFiles;
  uint32_t counter = 0;
  bool counterTaken = false;  // held from ImportKeyBuild until the keys' build gives it back
  TempKeyBuild keys;
  bool keysStarted = false;  // the keys' build of this pass started
  int64_t lastFlush = 0;
  bool forumsOpen = false;    // Forums of the window, counted
  bool tempPrepared = false;  // ImportKeyBuild was called: Forums, Control and the temporary files
  uint8_t savedReimport = 0;
  int32_t savedTopic = 0;
  rt::JobLock importLock;  // held from the start of the merge to its close
  // The count of the source's headers, on its thread on a large file: the
  // conversion's bar and the count the window shows wait for it.
  std::unique_ptr<rt::RecordCount> sourceCount;

  void closeSource() {
    for (int n : sourceFiles) OP_CLOSE(OpCloseCounted, n);
    sourceFiles.clear();
  }
};

MergeEngine::MergeEngine(Host& host) : host_(host), d_(std::make_unique<Impl>()) {}

MergeEngine::~MergeEngine() { close(); }

Targets& MergeEngine::targets() { return d_->queue; }

// Two different databases of the list, both of the kind the definition
// names: anything else is refused (after its box) before a record is read.
bool MergeEngine::definitionFits(const ForumsRecord& source) const {
  ForumsRecord target;
  if (!vm::rowById(definition_.SAVETFORUMNO, target)) {
    refuse("The database " + definition_.FORUMTO.clip() + " is not in the database list.");
    return false;
  }
  if (source.ID == target.ID) {
    refuse("The database " + source.DESCRIPTION.clip() + " cannot be merged into itself.");
    return false;
  }
  if (source.TYPE != target.TYPE || source.TYPE != definition_.TYPEFROM ||
      target.TYPE != definition_.TYPETO) {
    refuseMergeOfKinds();
    return false;
  }
  return true;
}

bool MergeEngine::open() {
  MergeDef(MergeDefLoad, kDefinitionLength, definition_);
  resetImportProgress();
  ProgressSource = definition_.FORUMFROM.view();
  date_ = rt::today();
  time_ = rt::clockNow();
  batch_ = std::max<int32_t>(SpeedVal(SpeedValue, 30), 1);
  // A merge stores no message over one of the target and attaches no
  // import topic; the request is the wizard's again afterwards.
  d_->savedReimport = ImportReimport;
  d_->savedTopic = ImportTopic;
  ImportReimport = 0;
  ImportTopic = 0;
  // An import's or another merge's temporary files are left alone: nothing is opened.
  if (!vm::takeJobLock(d_->importLock, vm::LockedJob::Merge)) {
    fail();
    return false;
  }
  OP_CLOSE(OpOpenShared, FnForums);
  d_->forumsOpen = true;
  ForumsRecord row;
  if (!vm::rowById(definition_.SAVEFFORUMNO, row)) {
    refuse("The database " + definition_.FORUMFROM.clip() + " is not in the database list.");
    fail();
    return false;
  }
  if (!definitionFits(row)) {
    fail();
    return false;
  }
  ProgressSource = row.DESCRIPTION.view();
  vm::setActiveDatabase(row);
  d_->sourceFiles = MergeSource::files(definition_.TYPEFROM);
  for (size_t i = 0; i < d_->sourceFiles.size(); ++i) {
    OP_CLOSE(OpOpenShared, d_->sourceFiles[i]);
    if (!vm::openRefused()) continue;
    d_->sourceFiles.resize(i);  // those opened are closed again
    fail();  // its box said why; nothing is read
    return false;
  }
  state_ = MergePrepare;
  host_.runTimer(false);
  host_.showCounters();
  return true;
}

void MergeEngine::start() {
  if (state_ == MergeIdle || ended_) return;
  host_.runTimer(true);
}

const TickBudget& MergeEngine::tickBudget() const {
  static const TickBudget kSpent(0);
  return budget_ ? *budget_ : kSpent;
}

void MergeEngine::tick() {
  const TickBudget budget;
  budget_ = &budget;
  step();
  budget_ = nullptr;
}

void MergeEngine::step() {
  switch (state_) {
    case MergePrepare: prepare(); break;
    case MergeConvert: convert(); break;
    case MergeIndex: index(); break;
    case MergeStore: store(); break;
    case MergeTopics: topics(); break;
    case MergeFinish: finish(); break;
    default: break;
  }
}

void MergeEngine::prepare() {
  if (!d_->sourceCount)
    d_->sourceCount = std::make_unique<rt::RecordCount>(definition_.TYPEFROM == KindMail ? Mail : MsgNmbr);
  // Awaited while the tick's budget lasts (one batch a tick: until it ends).
  const bool untilEnded = vm::tickBudgetMilliseconds() == 0;
  if (!d_->sourceCount->await([&] { return untilEnded || !tickBudget().spent(); })) return;
  ProgressExisting = static_cast<uint32_t>(std::max<int64_t>(d_->sourceCount->finish(), 0));
  d_->sourceCount.reset();
  host_.showProgress(0, ProgressExisting);
  d_->tempPrepared = true;
  if (ImportKeyBuild(KeyBuildTakeCounter, d_->counter) == 0) return fail();
  d_->counterTaken = true;
  if (ImportOpenTemp(OpenTempPrepare) == 0) return fail();
  resetAppendedMessages();
  d_->lastFlush = 0;
  d_->source.emplace(definition_, definition_.SAVETFORUMNO);
  d_->source->begin();
  host_.showStatus("Pre-merge message conversion");
  host_.showCounters();
  state_ = MergeConvert;
}

void MergeEngine::convert() {
  bool more = true;
  do {
    more = d_->source->next(batch_, d_->counter);
    if (appendedMessages() - d_->lastFlush > kFlushEvery) {
      d_->lastFlush = appendedMessages();
      vm::writeOutTemporary();
    }
  } while (more && !tickBudget().spent() && !vm::temporaryWritesFailed());
  // A temporary record that could not be written (a full disk) ends the
  // merge at once, after its one box: nothing is stored.
  if (vm::temporaryWritesFailed()) return fail();
  ProgressConverted = static_cast<uint32_t>(appendedMessages());
  host_.showProgress(d_->source->done(), ProgressExisting);
  host_.showCounters();
  if (more) return;
  d_->closeSource();
  state_ = MergeIndex;
}

void MergeEngine::index() {
  // The keys are built on a thread of their own; the tick that finds them
  // built opens the target.
  if (!d_->keysStarted) {
    host_.showStatus("Building Temporary File Index!");
    d_->counterTaken = false;
    if (!d_->keys.start(d_->counter)) {
      if (vm::temporaryWritesFailed()) return fail();
      state_ = MergeFinish;
      return;
    }
    d_->keysStarted = true;
  }
  if (!d_->keys.await(tickBudget())) return;
  d_->keysStarted = false;
  if (d_->keys.result() == 0) {
    state_ = MergeFinish;
    return;
  }
  ForumsRecord row;
  if (!vm::rowById(definition_.SAVETFORUMNO, row)) {
    refuse("The database " + definition_.FORUMTO.clip() + " is not in the database list.");
    return fail();
  }
  ProgressSource = kTemporarySource;
  ProgressTarget = row.DESCRIPTION.view();
  vm::setActiveDatabase(row);
  if (row.TYPE == KindMail) {
    OP_CLOSE(OpOpenShared, FnPerson);
    Person.clear();
    PER.PERSONID = row.PERSONID;
    const bool owner = row.PERSONID != 0 && Person.get(PER_PersonKey) == rt::NoError;
    OP_CLOSE(OpCloseCounted, FnPerson);
    if (!owner) {
      refuse("The owner of the mail database " + row.DESCRIPTION.clip() + " is not in its persons.");
      return fail();
    }
  }
  std::string none;
  uint8_t r = 0;
  OwnAddr(OwnAddrLoad, row.TYPE == KindMail ? row.ID : 0, none, r, none);
  TargetReg(TargetLoad, d_->queue);
  std::erase_if(d_->queue, [&](const Target& t) { return t.ID != row.ID; });
  host_.showMerging();
  host_.showStatus("Merging messages");
  host_.showProgress(0, static_cast<double>(std::max<int64_t>(NewHR.records(), 0)));
  host_.showCounters();
  state_ = MergeStore;
}

void MergeEngine::store() {
  storingStarted_ = true;
  const uint8_t next = d_->pass.run(*this);
  if (next == StoringFailed) return fail();
  if (next == StateStoring) return;
  if (!stored_) {  // stopped short of space: what was stored stays
    state_ = MergeFinish;
    return;
  }
  host_.showStatus("Merge complete");
  d_->topics.emplace(definition_.TYPETO, d_->source->topics(), d_->source->links());
  state_ = MergeTopics;
}

void MergeEngine::topics() {
  switch (d_->topics->step(tickBudget())) {
    case TopicsFailed: return fail();
    case TopicsDone: state_ = MergeFinish; break;
    default: break;
  }
}

void MergeEngine::finish() {
  host_.showStatus(ProgressNew > 0 ? "The merging process has finished!" : "No messages to merge!");
  host_.showCounters();
  state_ = MergeIdle;
  ended_ = true;
  host_.postToDialog(rt::ui::EvCloseWindow);
  host_.runTimer(false);
  host_.postToSelf(rt::ui::EvCloseDown);
}

void MergeEngine::fail() {
  state_ = MergeIdle;
  host_.runTimer(false);
  if (!ended_) host_.postToDialog(EvWorkerDone);
  ended_ = true;
  close();
  host_.jobEnded();
}

void MergeEngine::abort() {
  if (ended_ || closed_) return;
  if (storingStarted_ && !confirmStopStoring(kind())) return;
  d_->keys.settle();
  if (NewHR.isOpen()) {
    NewHR.flush();
    NewHR.unlock();
  }
  if (d_->counterTaken) giveBackCounter();  // unlocks Control
  d_->counterTaken = false;
  d_->pass.abort();
  if (d_->topics) d_->topics->commit();
  state_ = MergeIdle;
  host_.runTimer(false);
  host_.postToSelf(EvDeferredAction);
}

void MergeEngine::closeRequest() {
  if (ended_ || closed_) return;
  ended_ = true;
  state_ = MergeIdle;
  host_.runTimer(false);
  host_.postToDialog(EvWorkerDone);
  host_.postToSelf(rt::ui::EvCloseDown);
}

void MergeEngine::close() {
  if (closed_) return;
  closed_ = true;
  state_ = MergeIdle;
  d_->sourceCount.reset();
  d_->keys.settle();
  d_->pass.close();
  d_->topics.reset();
  TargetReg(TargetEmpty, d_->queue);
  d_->closeSource();
  if (d_->counterTaken) giveBackCounter();  // never another job's hold
  d_->counterTaken = false;
  if (d_->tempPrepared) {
    if (NewHR.isOpen()) NewHR.unlock();
    OP_CLOSE(OpCloseCounted, FnForums, FnControl, FnSaveFile);
    vm::deleteFilesTogether({FnNewHR, FnTempCC, FnTempID});
  }
  if (d_->forumsOpen) OP_CLOSE(OpCloseCounted, FnForums);
  d_->forumsOpen = false;
  ImportReimport = d_->savedReimport;
  ImportTopic = d_->savedTopic;
  d_->importLock.release();
}

}  // namespace vm::import
