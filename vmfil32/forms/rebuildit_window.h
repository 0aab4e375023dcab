// RebuildIt: the window of the rebuild worker, a thin widget over
// RebuildWorker. A box with the wait text and four status lines, and
// "Abort". Started through SemaFore code 215; registered in ImportGroup.
#pragma once

#include "runtime/ui/window.h"
#include "vmfil32/forms/rebuildit.h"

class QLabel;
class QPushButton;

namespace vm {

class RebuildItWindow : public rt::ui::Window, private RebuildWorker::Host {
  Q_OBJECT
 public:
  explicit RebuildItWindow(QWidget* parent = nullptr);
  ~RebuildItWindow() override;

  RebuildWorker& worker() { return worker_; }

 protected:
  void onOpen() override;
  void onFirstFocus() override;
  void onTimer() override;
  void onCloseRequest(int number) override;
  void onUserEvent(int number, int control) override;

 private:
  // RebuildWorker::Host
  void postToStarter(int event) override;
  void postToSelf(int event) override;
  void setTimer(int hundredths) override;
  void status(int line, const std::string& text) override;
  void leave() override;

  RebuildWorker worker_;
  QLabel* lines_[4] = {};
  QPushButton* abort_ = nullptr;
};

}  // namespace vm
