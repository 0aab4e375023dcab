/*
 * Runs an import as a state machine driven by a timer. open() sets the first state, start() sets
 * the timer going, and each tick() performs one step or, while converting, as many as its time
 * budget allows. Files are taken directory by directory and read through the reader made for the
 * import type, which adds temporary records; then the keys are built over them and the storing
 * pass takes over. Failures go through fail(), ordinary ends through finish(), and close() gives
 * back what was taken, guided by flags set along the way.
 */
#include "vmfil32/import/engine.h"

#include <algorithm>

#include "runtime/records/error.h"
#include "runtime/text/datetime.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/support.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/import_writes.h"
#include "vmfil32/store/joblocks.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/stopwatch.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/tuning.h"
#include "vmfil32/store/userevents.h"

namespace vm::import {

namespace {

constexpr uint8_t kImportStopwatch = 2;
constexpr int64_t kFlushEvery = 400;

const char* kConverting = "Pre-import message conversion";
const char* kFirstPass = "Pre-import first pass";

}  // namespace

ImportEngine::ImportEngine(Host& host, ReaderFactory readers)
    : host_(host), readers_(std::move(readers)) {}

ImportEngine::~ImportEngine() { close(); }

// Wraps a plain function as a Storing object. The wrapper overrides step alone, so abort and close
// of such a pass are those of the base class.
void ImportEngine::setStoringPass(StoringPass pass) {
  struct Step : Storing {
    StoringPass f;
    uint8_t step(ImportEngine& e) override { return f(e); }
  };
  auto s = std::make_unique<Step>();
  s->f = std::move(pass);
  storing_ = std::move(s);
}

// True while the import runs as a task; the message boxes that ask this first are then left out.
bool ImportEngine::silent() const { return Mem.DoTask == TaskRunning; }

// Before prepare() finds the type, or when it finds none, this yields a default ImportType, so
// callers can read its flags without testing for null.
const ImportType& ImportEngine::type() const {
  static const ImportType kNone;
  return type_ ? *type_ : kNone;
}

void ImportEngine::beginRecordProgress(double total) {
  recordBar_.reset(total);
  host_.showProgress(0, total);
}

void ImportEngine::stepRecordProgress() {
  if (recordBar_.step()) host_.showProgress(recordBar_.position(), recordBar_.total());
}

void ImportEngine::open() {
  // The request is taken over and zeroed at once, so that it counts for this import alone.
  navCisVariant_ = GlobalRequest;
  GlobalRequest = 0;
  resetImportProgress();
  importDate_ = rt::today();
  importTime_ = rt::clockNow();
  int32_t value = 0;
  std::string text;
  Konfig(KonfigGet2, CfgShowTime, value, text);
  showTime_ = value != 0;
  // At least 1, because convertTable() with a batch of 0 would read nothing and report the file as
  // unfinished each time.
  recordsPerTick_ = std::max<int32_t>(SpeedVal(SpeedValue, 30), 1);
  StartStop(StopwatchStart, kImportStopwatch);
  state_ = StatePrepare;
  result_ = 2;
  host_.runTimer(false);
  host_.showStatus("Import preparations");
}

void ImportEngine::start() {
  // Has no effect before open() has set a state or once the import has ended.
  if (state_ == StateIdle || finished_) return;
  host_.runTimer(true);
  host_.showStatus(kConverting);
}

// The conversion goes on from file to file and call to call while the
// tick's budget lasts; the other states take a tick each.
bool ImportEngine::converting() const {
  return state_ == StateNextDirectory || state_ == StateNextFile || state_ == StateConvert;
}

void ImportEngine::tick() {
  const TickBudget budget;
  // budget_ points to a local of this call, so it must be null again before the return;
  // tickBudget() relies on that.
  budget_ = &budget;
  // The step comes before the test, so each tick makes progress even with a budget already spent.
  // closed_ is tested because a step may end in fail(), which closes the engine.
  do step();
  while (converting() && !closed_ && !budget.spent());
  budget_ = nullptr;
}

const TickBudget& ImportEngine::tickBudget() const {
  // Outside a tick the budget counts as spent, so a loop that asks for it stops after one round.
  static const TickBudget kSpent(0);
  return budget_ ? *budget_ : kSpent;
}

void ImportEngine::step() {
  switch (state_) {
    case StatePrepare: prepare(); break;
    case StateNextDirectory: nextDirectory(); break;
    case StateNextFile: nextFile(); break;
    case StateConvert: convert(); break;
    case StateStoring:
      if (!storing_) {
        state_ = StateFinish;
        break;
      }
      // Set before the step, so that an abort() arriving during it already asks for confirmation.
      storingStarted_ = true;
      if (uint8_t next = storing_->step(*this); next == StoringFailed) {
        fail();
      } else if (!closed_) {
        // A step may close the engine; the idle state that close() has set must then not be
        // overwritten.
        state_ = next;
      }
      break;
    case StateBuildKeys: awaitKeys(); break;
    case StateFinish: finish(); break;
    default: break;  // idle: a late tick changes nothing
  }
  // A temporary record that could not be written (a full disk) ends the
  // conversion at once, after its one box: nothing is stored.
  if (converting() && !closed_ && vm::temporaryWritesFailed()) fail();
}

// Ends the import from whichever state it is in. finished_ is set before the wizard is told, which
// turns a later abort() or closeRequest() into a no-op, and close() undoes only what the flags
// record as taken.
void ImportEngine::fail() {
  state_ = StateIdle;
  finished_ = true;
  host_.runTimer(false);
  host_.postToWizard(EvWorkerDone);
  close();
  host_.jobEnded();
}

void ImportEngine::prepare() {
  type_ = importTypeNamed(ImportTypeName.view());
  reader_ = readers_ ? readers_(ImportTypeName.clip()) : nullptr;
  if (!reader_) {
    if (!silent())
      rt::ui::message("Files of the type " + ImportTypeName.clip() + " cannot be read!\r\nImport unsuccessful!",
                      " Import Error ", rt::ui::Icon::Exclamation);
    return fail();
  }
  // Another import's temporary files are left alone: nothing is opened.
  if (!vm::takeJobLock(importLock_, vm::LockedJob::Import)) return fail();
  // Set only once the lock is held, because it allows close() to delete the temporary files.
  // Setting it earlier would let a refused import delete those of the one that is running.
  filesOpened_ = true;
  if (ImportKeyBuild(KeyBuildTakeCounter, counter_) == 0) return fail();
  counterTaken_ = true;
  TargetReg(TargetLoad, targets_);
  if (ImportOpenTemp(OpenTempPrepare) == 0) return fail();
  resetAppendedMessages();
  lastFlush_ = 0;
  // nextFile() adds the size of the previous file to bytesDone_, so it has to be 0 before the
  // first file.
  ImportFileSize = 0;
  bytesDone_ = 0;
  dirs_.clear();
  files_.clear();
  uint32_t total = 0;
  DirRow top;
  top.DIRNAME = ImportDirectory.clip();
  // For a tree only the directories and the total are worked out here, and nextDirectory() fills
  // files_ for each directory in turn. The other methods fill files_ now, and their single row
  // merely leads nextDirectory() on to nextFile().
  switch (ImportMethod) {
    case SelectTree:
      top.EXPANDED = 1;
      dirs_.push_back(top);
      ExpandDirTree(dirs_, total);
      break;
    case SelectDirectory:
      dirs_.push_back(top);
      ExpandFileList(ImportMasks.clip());
      total = FileSizeList(ImportDirectory.clip(), files_);
      break;
    default:
      dirs_.push_back(top);
      total = FileSizeList(ImportDirectory.clip(), files_);
      break;
  }
  total_ = total;
  host_.showProgress(0, total_);
  state_ = StateNextDirectory;
}

void ImportEngine::nextDirectory() {
  if (!dirs_.empty()) {
    ImportDirectory = dirs_.front().DIRNAME.clip();
    dirs_.erase(dirs_.begin());
    if (ImportMethod == SelectTree) {
      // A directory without matching files leaves the state as it is, so the next step takes the
      // following row.
      if (ExpandFileList(ImportMasks.clip()) == 0) return;  // the next tick takes the next one
      files_.clear();
      FileSizeList(ImportDirectory.clip(), files_);
    }
    state_ = StateNextFile;
    return;
  }
  endConversion();
}

void ImportEngine::endConversion() {
  host_.showProgress(total_, total_);
  host_.showStatus("Building Temporary File Index!");
  // From here on close() no longer gives the counter back, since the key builder is started with
  // it.
  counterTaken_ = false;
  if (!keys_.start(counter_)) {
    if (vm::temporaryWritesFailed()) return fail();
    state_ = StateFinish;
    return;
  }
  state_ = StateBuildKeys;
  // Called at once to use what is left of this tick's budget; if the keys are not ready, the state
  // brings later ticks back here.
  awaitKeys();
}

// The keys are built on a thread of their own; the tick that finds them
// built goes on to the storing pass.
void ImportEngine::awaitKeys() {
  if (!keys_.await(tickBudget())) return;
  // Storing begins only after three hurdles: the keys were built, there is space for the index
  // file, and some target was used. Failing one leads to finish(). The index size is capped before
  // the cast, as 5,000,000,000 bytes would otherwise wrap to 705,032,704.
  if (keys_.result() == 0) {
    state_ = StateFinish;
  } else if (CheckSpace(static_cast<uint32_t>(std::min<int64_t>(
                            GetFSize(Mem.TempDir.clip() + "/IDX010.TPS"), UINT32_MAX)),
                        Mem.FileDir.clip()) != 0) {
    state_ = StateFinish;
  } else if (TargetReg(TargetKeepUsed, targets_) == 0) {
    if (!silent())
      rt::ui::message("No messages found in selected file(s)!\r\nImport unsuccessful!",
                      "Warning!");
    state_ = StateFinish;
  } else {
    state_ = StateStoring;
    host_.showProgress(0, static_cast<double>(NewHR.records()));
  }
  ProgressSource = kTemporaryFile;
  host_.showStatus("Importing messages");
  host_.showCounters();
}

void ImportEngine::nextFile() {
  if (files_.empty()) {
    state_ = StateNextDirectory;
    return;
  }
  // Counts the previous file as done, whether it was read or skipped. With files of 100 and 300
  // bytes this adds 0 for the first and 100 for the second, whose progress is then shown from 100
  // of 400.
  bytesDone_ += ImportFileSize;
  FileSizeRow row = files_.front();
  // Removed before it is opened, so a file that fails is not tried again: the state stays as it is
  // and the next step takes the following file.
  files_.erase(files_.begin());
  std::string dir = ImportDirectory.clip();
  std::string shown = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + row.NAME;
  ProgressSource = shown;
  ImportFileSize = row.SIZE;
  std::string path = sourcePath(dir, row.NAME);
  if (path.empty() || DOSFunc(FileExists, 0, path, "") == 0) {
    if (!silent())
      rt::ui::message("The file " + shown + " does not exist and will be skipped!",
                      " Import Error ", rt::ui::Icon::None);
    return;
  }
  if (!openSource(path, shown)) return;
  state_ = StateConvert;
}

bool ImportEngine::openSource(const std::string& path, const std::string& name) {
  FileTmpName = path;
  SourceFile& file = reader_->file();
  file.close();
  if (file.open(path) != 0) {
    if (!silent())
      rt::ui::message(name + " cannot be opened\r\n" + rt::errorText() + "\r\n" +
                          "This file will be skipped!",
                      "Warning!");
    return false;
  }
  // A table is read record by record, so it needs no mode and no first call, only its record count
  // and a fresh count of bad records.
  if (reader_->shape() == SourceShape::Table) {
    tableSize_ = reader_->records();
    BadRecordsWarning(BadRecordsReset, 0, 0);
    recordsRead_ = 0;
    beginRecordProgress(static_cast<double>(tableSize_));
    return true;
  }
  progress_ = 0;
  kind_ = 0;
  if (reader_->shape() == SourceShape::WholeFile) {
    // A whole-file reader is not called here; its single call comes in convertCall().
    mode_ = ModeContinue;
    return true;
  }
  mode_ = ModeFirstCall;
  if (type().targetKindCalls) kind_ = ImportTargetKind == 2 ? 2 : 1;
  if (type().perFileProgress) host_.showProgress(0, ImportFileSize);
  // The first call lets a reader look at the file before anything is converted. Where the reader
  // checks the format, ReaderDone means the file is of another type; from other readers the result
  // is ignored here.
  uint8_t done = reader_->read(mode_, targets_, counter_, kind_, progress_);
  if (reader_->checksFormat() && done == ReaderDone) {
    if (!silent())
      rt::ui::message(name + " is not a " + ImportTypeName.clip() + " file!\r\n" +
                          "This file will be skipped!",
                      "Warning!");
    file.close();
    return false;
  }
  mode_ = reader_->hasFirstPass() ? ModeFirstPass : ModeContinue;
  if (reader_->capture()) {
    // Replaces the kind chosen above with the one found in the captured data; 0 means that neither
    // mail nor forum messages were recognised.
    kind_ = reader_->sniff();
    if (kind_ == 0) {
      if (!silent())
        rt::ui::message("Not a Forum message or mail file!\r\nMessages will not be imported!",
                        "Warning!");
      file.close();
      return false;
    }
    // The continuing calls read the file again from its start.
    file.close();
    if (file.open(path) != 0) return false;
  }
  showReaderProgress();
  return true;
}

// The bar covers either the current file alone or all files: with 100 bytes done before, 50 read
// now and 400 in total it stands at 150 of 400.
void ImportEngine::showReaderProgress() {
  if (type().perFileProgress) host_.showProgress(progress_, ImportFileSize);
  else host_.showProgress(bytesDone_ + progress_, total_);
}

void ImportEngine::flushRule() {
  // Counted as appended: a count of the file would read all of it on every tick.
  int64_t count = appendedMessages();
  // Writes out once more than 400 messages have been added since the last time, so at 401, then at
  // 802 if they arrive one by one.
  if (count - lastFlush_ > kFlushEvery) {
    lastFlush_ = count;
    vm::writeOutTemporary();  // a failure ends the conversion (step)
  }
}

// Makes at least one reader call and goes on until the file is done, the tick's time is spent or a
// temporary write fails.
void ImportEngine::convert() {
  bool fileDone = false;
  do {
    flushRule();
    fileDone = convertCall();
  } while (!fileDone && !tickBudget().spent() && !vm::temporaryWritesFailed());
  // The state must still be a converting one here, since step() looks for the write failure only
  // in those states.
  if (vm::temporaryWritesFailed()) return;  // step() ends the import
  if (fileDone) {
    closeSource();
    state_ = StateNextFile;
  }
  ProgressConverted = static_cast<uint32_t>(appendedMessages());
  host_.showCounters();
  // Space is checked while a file is still in progress. A whole-file reader is done after its one
  // call, so without the second condition it would not be checked at all.
  if (!fileDone || reader_->shape() == SourceShape::WholeFile) checkTempSpace();
}

// One call of the reader (a batch of records of a table): true when the
// file is done.
bool ImportEngine::convertCall() {
  if (reader_->shape() == SourceShape::Table) {
    const bool fileDone = convertTable();
    if (fileDone)
      host_.showProgress(static_cast<double>(recordsRead_), static_cast<double>(tableSize_));
    return fileDone;
  }
  if (reader_->shape() == SourceShape::WholeFile) {
    reader_->read(mode_, targets_, counter_, kind_, progress_);
    host_.showProgress(bytesDone_ + ImportFileSize, total_);
    return true;
  }
  if (mode_ == ModeFirstPass && statusText_ != kFirstPass) host_.showStatus(statusText_ = kFirstPass);
  // Noted before the call because the reader gets mode_ by reference and may change it, as
  // ReadCs3Cabinet does when converting.
  const bool firstPass = mode_ == ModeFirstPass;
  const uint8_t done = reader_->read(mode_, targets_, counter_, kind_, progress_);
  bool fileDone = false;
  // The end of a first pass is not the end of the file: the calls that convert it follow in
  // ModeContinue.
  if (done == ReaderDone && firstPass) {
    mode_ = ModeContinue;
    host_.showStatus(statusText_ = kConverting);
  } else if (done == ReaderDone) {
    fileDone = true;
  } else if (firstPass) {
    mode_ = ModeFirstPass;
  } else {
    mode_ = ModeContinue;
  }
  showReaderProgress();
  return fileDone;
}

bool ImportEngine::convertTable() {
  for (int32_t handled = 0; handled < recordsPerTick_; ++handled) {
    int rc = reader_->nextRecord();
    if (rc == 0) {
      stepRecordProgress();
      ++recordsRead_;
      reader_->convertRecord(targets_, counter_);
    } else if (recordsRead_ < tableSize_) {
      ++recordsRead_;
      if (type().badRecordsSkipped) {
        ++ProgressSkipped;
      } else if (!BadRecordsWarning(BadRecordsCount, static_cast<int32_t>(recordsRead_), rc, type().badRecordsFile,
                                    tableSize_)) {
        return true;
      }
    } else {
      return true;
    }
  }
  return false;
}

void ImportEngine::checkTempSpace() {
  // Without enough space the import goes straight to finish(), past key building and storing, so
  // the messages converted so far are not stored.
  if (!importSpaceOk(ImportSpace::Temporary)) state_ = StateFinish;
}

void ImportEngine::closeSource() {
  // The reader is null when prepare() failed before making one.
  if (reader_) reader_->file().close();
}

// Also reached when nothing was stored, for lack of space or messages, hence the choice of status
// by ProgressNew. It does not call close() itself but posts the events that end the window.
void ImportEngine::finish() {
  seconds_ = StartStop(StopwatchStop, kImportStopwatch);
  host_.showStatus(ProgressNew > 0 ? "The import process has finished!" : "No messages to import!");
  host_.runTimer(false);
  if (showTime_) {
    // finished_ is not set until after the box, so an abort() in between would still be accepted;
    // with this cleared it does not ask about stopping the storing.
    storingStarted_ = false;
    if (!silent()) {
      rt::ui::beep();
      rt::ui::message(vm::completionText(seconds_), " Import Processing ", rt::ui::Icon::None);
    }
  }
  state_ = StateIdle;
  finished_ = true;
  host_.postToWizard(rt::ui::EvCloseWindow);
  host_.postToSelf(rt::ui::EvCloseDown);
}

void ImportEngine::abort() {
  if (finished_ || closed_) return;
  // The import's readers bring every kind; its box names the forum counts.
  if (storingStarted_ && !confirmStopStoring(KindForum)) return;
  // The key thread is settled before NewHR is flushed and unlocked and before the storing pass is
  // told to abort. The files themselves stay open until close().
  keys_.settle();
  if (NewHR.isOpen()) {
    NewHR.flush();
    NewHR.unlock();
  }
  if (storing_) storing_->abort();
  state_ = StateIdle;
  host_.runTimer(false);
  host_.postToSelf(EvDeferredAction);
}

void ImportEngine::closeRequest() {
  if (finished_ || closed_) return;
  finished_ = true;
  // With the task no longer marked as running, close() does not report through batchResult_.
  if (Mem.DoTask == TaskRunning && result_ == 2) Mem.DoTask = TaskEnding;
  state_ = StateIdle;
  host_.runTimer(false);
  host_.postToWizard(EvWorkerDone);
  host_.postToSelf(rt::ui::EvCloseDown);
}

// Stops further ticks and agrees to the closing; releasing files and locks is left to close().
bool ImportEngine::closeDown() {
  state_ = StateIdle;
  host_.runTimer(false);
  return true;
}

void ImportEngine::close() {
  if (closed_) return;
  // Set first so that the work is done once, although fail() and the destructor both call this.
  closed_ = true;
  state_ = StateIdle;
  if (Mem.DoTask == TaskRunning && batchResult_) batchResult_(result_, seconds_);
  // The key thread must have ended before the files below are closed and deleted.
  keys_.settle();
  if (storing_) storing_->close();
  TargetReg(TargetEmpty, targets_);
  dirs_.clear();
  files_.clear();
  closeSource();
  // These shared source files are closed as well, since the reader's own file() is just one file.
  for (SourceFile* f : std::initializer_list<SourceFile*>{&RawFile, &NavCisFile, &CiscommForum,
                                                          &CiscommMail, &OuiFile})
    if (f->isOpen()) f->close();
  if (counterTaken_) giveBackCounter();  // never another job's hold
  // False when the lock was not obtained; the temporary files then belong to another import and
  // must stay.
  if (filesOpened_) {
    if (NewHR.isOpen()) NewHR.unlock();
    OP_CLOSE(OpCloseCounted, FnForums, FnControl, FnSaveFile);
    vm::deleteFilesTogether({FnNewHR, FnTempCC, FnTempID});
  }
  // Released after the temporary files are deleted, so that an import waiting for the lock cannot
  // have its new files removed by this one.
  importLock_.release();
  reader_.reset();
}

}  // namespace vm::import
