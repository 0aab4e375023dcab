// The merge of two databases of one kind: the state machine of the worker
// window MergeIt, one step per timer tick. It converts every message of the
// source database into the temporary import files (NewHR, TempCC, TempID),
// builds their keys and hands the target to the import's storing pass, so
// that a merged message meets the duplicate rules, persons, threads,
// sections, carbon copies and counts of an imported one. Then it carries
// the source's topics and their links over to the merged messages and
// clears the topic dates of the target. The source is only read. Logic
// only: the window (or a test) is its Host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vmfil32/import/mergedef.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/import/storingjob.h"
#include "vmfil32/store/jobhost.h"

namespace vm::import {

enum MergeState : uint8_t {
  MergeStore = 0,      // the storing pass, into the target
  MergeIdle = 1,       // nothing more to do; a late tick changes nothing
  MergeFinish = 7,     // the end: the dialog is told, the window closes
  MergeConvert = 10,   // source messages into NewHR
  MergeTopics = 88,    // the topics and their links; the topic dates cleared
  MergeIndex = 101,    // the keys of the temporary files; the target opened
  MergePrepare = 225,  // the counter taken, the temporary files prepared
};

class MergeEngine : public StoringJob {
 public:
  // What the merge asks of its window, besides what every job asks
  // (JobHost; the bar in records). jobEnded: an early end, and the window
  // closes at once (after close()).
  class Host : public virtual JobHost {
   public:
    // To the dialog MergeMeny: CloseWindow at the end, EvWorkerDone when
    // the merge ended early.
    virtual void postToDialog(int event) = 0;
    virtual void showCounters() = 0;
    // The prompts change from converting to merging.
    virtual void showMerging() = 0;
  };

  explicit MergeEngine(Host& host);
  virtual ~MergeEngine();
  MergeEngine(const MergeEngine&) = delete;
  MergeEngine& operator=(const MergeEngine&) = delete;

  // The definition from MergeDef, the import lock of the temporary
  // directory taken (an import or another merge over it refuses this one,
  // with its box), the source made the current database and its files
  // opened. False when the merge ended at once (refused, or the source's
  // row is gone): the dialog is told and the window closes.
  bool open();
  // The open event or the first focus gain: the timer starts.
  void start();
  void tick();
  // The Abort button. Once storing has begun it asks first; No changes nothing.
  void abort();
  // CloseWindow or EvDeferredAction to the window itself.
  void closeRequest();
  // The close routine; runs once.
  void close();

  uint8_t state() const { return state_; }
  uint8_t kind() const { return definition_.TYPETO; }
  bool storingStarted() const { return storingStarted_; }

  // StoringJob
  Targets& targets() override;
  int32_t recordsPerTick() const override { return batch_; }
  const TickBudget& tickBudget() const override;
  int32_t importDate() const override { return date_; }
  int32_t importTime() const override { return time_; }
  void setResult(uint8_t result) override { stored_ = result == 1; }
  void showStatus(const std::string& text) override { host_.showStatus(text); }
  void showProgress(double value, double total) override { host_.showProgress(value, total); }
  void showCounters() override { host_.showCounters(); }
  bool skipsStoredForumNumbers() const override { return true; }

 private:
  struct Impl;

  bool definitionFits(const ForumsRecord& source) const;
  void step();
  void prepare();
  void convert();
  void index();
  void store();
  void topics();
  void finish();
  void fail();

  Host& host_;
  std::unique_ptr<Impl> d_;
  MergeDefinition definition_;
  uint8_t state_ = MergeIdle;
  int32_t batch_ = 30;
  const TickBudget* budget_ = nullptr;  // of the tick in hand
  int32_t date_ = 0;
  int32_t time_ = 0;
  bool storingStarted_ = false;
  bool stored_ = false;
  bool ended_ = false;  // the dialog has been told
  bool closed_ = false;
};

}  // namespace vm::import
