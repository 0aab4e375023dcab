// RebuildIt: the window of the rebuild worker, a thin widget over
// RebuildWorker. A box with the wait text and four status lines, and
// "Abort". Started through SemaFore code 215; registered in ImportGroup.
#pragma once

#include "vmfil32/forms/rebuildit.h"
#include "vmfil32/store/jobwindow.h"

class QLabel;
class QPushButton;

namespace vm {

class RebuildItWindow : public JobWindow, private RebuildWorker::Host {
  Q_OBJECT
 public:
  explicit RebuildItWindow(QWidget* parent = nullptr);
  ~RebuildItWindow() override;

  RebuildWorker& worker() { return worker_; }

 private:
  // JobWindow
  void startJob() override;
  void tickJob() override;
  void closeJob(int number) override;
  void deferredJob() override;
  // RebuildWorker::Host
  void postToStarter(int event) override;
  void status(int line, const std::string& text) override;
  void jobEnded() override;

  RebuildWorker worker_;
  QLabel* lines_[4] = {};
  QPushButton* abort_ = nullptr;
};

}  // namespace vm
