// MergeIt: the merge window, a thin widget over MergeEngine. It shows the
// box "Database Merging" with the source and target lines, the four
// counters, the status line, the progress bar and "Abort", and turns the
// window's timer ticks and events into the engine's steps. Registered as
// "MergeIt" in ImportGroup; it keeps its place in slot 3 of the second
// window position table, which it shares with the merge dialog.
#pragma once

#include "vmfil32/import/merge.h"
#include "vmfil32/import/progress_panel.h"

namespace vm::import {

class MergeIt : public PanelWindow, private MergeEngine::Host {
  Q_OBJECT
 public:
  explicit MergeIt(QWidget* parent = nullptr);
  ~MergeIt() override;

  MergeEngine& engine() { return engine_; }

 private:
  // JobWindow
  void startJob() override;
  void tickJob() override;
  void closeJob(int number) override;
  void deferredJob() override;
  // MergeEngine::Host
  void postToDialog(int event) override;
  void showCounters() override;
  void showMerging() override;
  void jobEnded() override;

  MergeEngine engine_;
};

}  // namespace vm::import
