// ImportIt: the import window, a thin widget over ImportEngine. It shows
// the heading, the source and target lines, the four counters, the status
// line, the Abort button and the progress bar, and turns the window's
// timer ticks and events into the engine's steps.
#pragma once

#include <QPointer>
#include <memory>

#include "runtime/ui/window.h"
#include "vmfil32/import/engine.h"
#include "vmfil32/import/progress_panel.h"
#include "vmfil32/import/readers.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vm::import {

class ImportIt : public rt::ui::Window, private ImportEngine::Host {
  Q_OBJECT
 public:
  // The readers are those of the import types unless a test gives others.
  explicit ImportIt(ReaderFactory readers = sourceReaders(), QWidget* parent = nullptr);
  ~ImportIt() override;

  ImportEngine& engine() { return engine_; }
  QPushButton* abortButton() const { return panel_->abortButton(); }
  // The six value fields: source, target, existing, skipped, converted, new.
  QLineEdit* valueField(int i) const { return panel_->valueField(i); }
  QString statusText() const { return panel_->statusText(); }
  int progressValue() const { return panel_->progressValue(); }
  int progressMaximum() const { return panel_->progressMaximum(); }

 protected:
  void onOpen() override;
  void onFirstFocus() override;
  void onRefocus() override;
  void onTimer() override;
  void onCloseRequest(int number) override;
  void onUserEvent(int number, int control) override;

 private:
  // ImportEngine::Host
  void postToWizard(int event) override;
  void postToSelf(int event) override;
  void setTimer(bool on) override;
  void showStatus(const std::string& text) override;
  void showProgress(double value, double total) override;
  void showCounters() override;
  void closeWindow() override;

  void leave();

  ImportEngine engine_;
  QLabel* heading_ = nullptr;
  std::unique_ptr<ProgressPanel> panel_;
  bool started_ = false;
  bool storingShown_ = false;
};

}  // namespace vm::import
