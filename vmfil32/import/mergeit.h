// MergeIt: the merge window, a thin widget over MergeEngine. It shows the
// box "Database Merging" with the source and target lines, the four
// counters, the status line, the progress bar and "Abort", and turns the
// window's timer ticks and events into the engine's steps. Registered as
// "MergeIt" in ImportGroup; it keeps its place in slot 3 of the second
// window position table, which it shares with the merge dialog.
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vmfil32/import/merge.h"
#include "vmfil32/import/progress_panel.h"

class QPushButton;

namespace vm::import {

class MergeIt : public rt::ui::Window, private MergeEngine::Host {
  Q_OBJECT
 public:
  explicit MergeIt(QWidget* parent = nullptr);
  ~MergeIt() override;

  MergeEngine& engine() { return engine_; }
  ProgressPanel& panel() { return *panel_; }

 protected:
  void onOpen() override;
  void onFirstFocus() override;
  void onRefocus() override;
  void onTimer() override;
  void onCloseRequest(int number) override;
  void onUserEvent(int number, int control) override;

 private:
  // MergeEngine::Host
  void postToDialog(int event) override;
  void postToSelf(int event) override;
  void setTimer(bool on) override;
  void showStatus(const std::string& text) override;
  void showProgress(double value, double total) override;
  void showCounters() override;
  void showMerging() override;
  void closeWindow() override;

  MergeEngine engine_;
  std::unique_ptr<ProgressPanel> panel_;
  bool started_ = false;
};

}  // namespace vm::import
