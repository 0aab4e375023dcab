// The import engine: the state machine of the window ImportIt, driven by
// its timer ticks. It walks the selected source files, lets the reader of
// the source type convert every message into NewHR, TempCC and TempID
// (calling it again within a tick while the tick's time budget lasts),
// builds their keys, checks the space, keeps the targets that received
// messages and hands them to the storing pass; then it reports to the
// wizard and closes. A temporary record that cannot be written (a full
// disk) ends the import at once, with one box. Logic only: the window (or
// a test) is its Host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/records/joblock.h"
#include "vmfil32/import/dirwalk.h"
#include "vmfil32/import/filelists.h"
#include "vmfil32/import/progress.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/import/storingjob.h"
#include "vmfil32/import/support.h"
#include "vmfil32/import/targets.h"
#include "vmfil32/store/jobhost.h"

namespace vm {
class TickBudget;
}

namespace vm::import {

struct ImportType;

// The states of the machine.
enum EngineState : uint8_t {
  StateIdle = 0,
  StateFinish = 7,
  StateConvert = 10,
  StateNextFile = 101,
  StateStoring = 102,
  StateNextDirectory = 104,
  StatePrepare = 105,
  StateBuildKeys = 106,  // the keys of the temporary files, built on a thread of their own
};

// What a storing step returns instead of a state when the import fails:
// the engine then tells the wizard and closes at once.
inline constexpr uint8_t StoringFailed = 255;

class ImportEngine : public StoringJob {
 public:
  // What the engine asks of its window, besides what every job asks
  // (JobHost; the bar in bytes or records). jobEnded: a failure ends the
  // import at once, and the window closes (after close()).
  class Host : public virtual JobHost {
   public:
    virtual void postToWizard(int event) = 0;
    // The counters (ProgressSkipped, ProgressConverted, ...) changed.
    virtual void showCounters() = 0;
  };
  // The storing pass: one step per tick from state 102, working to the
  // tick's budget (ImportEngine::tickBudget()); returns the next state
  // (102 to go on, 7 when done or stopped, StoringFailed). Without one the
  // import finishes after the conversion.
  class Storing {
   public:
    virtual ~Storing() = default;
    virtual uint8_t step(ImportEngine& engine) = 0;
    // Abort: what is open is committed.
    virtual void abort() {}
    // The close routine: the current target's files are closed.
    virtual void close() {}
  };
  using StoringPass = std::function<uint8_t(ImportEngine&)>;
  // StoreBatchResult of the task engine (result, seconds).
  using BatchResult = std::function<void(uint8_t result, int32_t seconds)>;

  ImportEngine(Host& host, ReaderFactory readers);
  virtual ~ImportEngine();
  ImportEngine(const ImportEngine&) = delete;
  ImportEngine& operator=(const ImportEngine&) = delete;

  void setStoring(std::unique_ptr<Storing> storing) { storing_ = std::move(storing); }
  // A storing pass of a single step function.
  void setStoringPass(StoringPass pass);
  void setBatchResult(BatchResult hook) { batchResult_ = std::move(hook); }

  // Before the event loop: request copied, progress reset, stopwatch started.
  void open();
  // The open event or the first focus gain: the timer starts.
  void start();
  // One timer tick. Nothing happens in the idle state. The conversion goes
  // on while the tick's budget lasts (vm::TickBudget).
  void tick();
  // The budget of the tick under way (a spent one outside a tick): the
  // storing pass works to it.
  const TickBudget& tickBudget() const override;
  // The Abort button. While storing it asks first; No leaves all as it was.
  void abort();
  // CloseWindow or EvDeferredAction to the window itself.
  void closeRequest();
  // CloseDown: true when the window leaves its event loop now.
  bool closeDown();
  // The close routine; runs once (after the loop, or on a failure).
  void close();

  uint8_t state() const { return state_; }
  uint8_t result() const { return result_; }
  uint32_t counter() const { return counter_; }
  int32_t seconds() const { return seconds_; }
  int32_t navCisVariant() const { return navCisVariant_; }
  bool storingStarted() const { return storingStarted_; }
  void setStoringStarted() { storingStarted_ = true; }
  void setResult(uint8_t r) override { result_ = r; }
  Targets& targets() override { return targets_; }
  double bytesDone() const { return bytesDone_; }
  double totalSize() const { return total_; }
  Host& host() { return host_; }
  int32_t recordsPerTick() const override { return recordsPerTick_; }
  // Today's date and the time of day when the window opened; every stored
  // message text carries them.
  int32_t importDate() const override { return importDate_; }
  int32_t importTime() const override { return importTime_; }
  // The storing pass shows its progress in the window.
  void showStatus(const std::string& text) override { host_.showStatus(text); }
  void showProgress(double value, double total) override { host_.showProgress(value, total); }
  void showCounters() override { host_.showCounters(); }
  // A record-by-record phase over `total` records, and one record more.
  void beginRecordProgress(double total);
  void stepRecordProgress();
  // The NewHR record count at the last write-out of the temporary files.
  int64_t lastFlushCount() const { return lastFlush_; }

 private:
  void step();
  bool converting() const;
  bool convertCall();
  void prepare();
  void nextDirectory();
  void endConversion();
  void awaitKeys();
  void nextFile();
  bool openSource(const std::string& path, const std::string& name);
  void convert();
  bool convertTable();
  void finish();
  void fail();
  void closeSource();
  void flushRule();
  void checkTempSpace();
  bool silent() const;
  // The row of the import type (an empty row for a name the table lacks).
  const ImportType& type() const;
  void showReaderProgress();

  Host& host_;
  ReaderFactory readers_;
  const ImportType* type_ = nullptr;  // the row of ImportTypeName, from prepare on
  std::unique_ptr<SourceReader> reader_;
  std::unique_ptr<Storing> storing_;
  const TickBudget* budget_ = nullptr;
  BatchResult batchResult_;

  uint8_t state_ = StatePrepare;
  uint8_t mode_ = ModeFirstCall;
  double progress_ = 0;
  uint8_t kind_ = 0;
  uint32_t counter_ = 0;
  TempKeyBuild keys_;
  double bytesDone_ = 0;
  double total_ = 0;
  int32_t recordsPerTick_ = 50;
  int64_t recordsRead_ = 0;
  int64_t tableSize_ = 0;
  int64_t lastFlush_ = 0;
  uint8_t result_ = 2;
  bool storingStarted_ = false;
  bool showTime_ = false;
  int32_t seconds_ = 0;
  int32_t navCisVariant_ = 0;
  int32_t importDate_ = 0;
  int32_t importTime_ = 0;
  RecordProgress recordBar_;
  bool counterTaken_ = false;
  rt::JobLock importLock_;  // held from the start of the import to its close
  bool filesOpened_ = false;  // Forums, Control and the temporary files, counted
  bool finished_ = false;  // Finish or a close request has posted its events
  bool closed_ = false;
  std::string statusText_;

  Targets targets_;
  std::vector<DirRow> dirs_;
  std::vector<FileSizeRow> files_;
};

}  // namespace vm::import
