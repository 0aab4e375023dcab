// ImportIt: the import window, a thin widget over ImportEngine. It shows
// the heading, the source and target lines, the four counters, the status
// line, the Abort button and the progress bar, and turns the window's
// timer ticks and events into the engine's steps.
#pragma once

#include "vmfil32/import/engine.h"
#include "vmfil32/import/progress_panel.h"
#include "vmfil32/import/readers.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vm::import {

class ImportIt : public PanelWindow, private ImportEngine::Host {
  Q_OBJECT
 public:
  // The readers are those of the import types unless a test gives others.
  explicit ImportIt(ReaderFactory readers = sourceReaders(), QWidget* parent = nullptr);
  ~ImportIt() override;

  ImportEngine& engine() { return engine_; }
  QPushButton* abortButton() const { return panel().abortButton(); }
  // The six value fields: source, target, existing, skipped, converted, new.
  QLineEdit* valueField(int i) const { return panel().valueField(i); }
  QString statusText() const { return panel().statusText(); }
  int progressValue() const { return panel().progressValue(); }
  int progressMaximum() const { return panel().progressMaximum(); }

 private:
  // JobWindow
  void startJob() override;
  void tickJob() override;
  void closeJob(int number) override;
  void deferredJob() override;
  // ImportEngine::Host
  void postToWizard(int event) override;
  void showCounters() override;
  void jobEnded() override;

  void leave();

  ImportEngine engine_;
  QLabel* heading_ = nullptr;
  bool storingShown_ = false;
};

}  // namespace vm::import
