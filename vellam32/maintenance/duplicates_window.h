// DuplicatesWindow: the window " Duplicate Merging [database]", a thin
// widget over DuplicatesSession: the heading and the four numbers of the
// database's kind, the status line, the progress bar, Start and Abort.
// Registered as "Duplicates" in NotToolsGroup; it keeps its place in slot
// 11 of the first window position table.
#pragma once

#include <cstdint>

#include "runtime/ui/window.h"
#include "vellam32/maintenance/duplicatessession.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace v32 {

class DuplicatesWindow : public rt::ui::Window, public vm::maintenance::DuplicatesView {
 public:
  DuplicatesWindow();

  vm::maintenance::DuplicatesSession& session() { return session_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* abortButton() const { return abort_; }
  QString statusText() const;
  QString number(int i) const;

 protected:
  void onOpen() override;
  void onTimer() override;
  void onCloseRequest(int number) override;
  void onUserEvent(int number, int control) override;

 private:
  // DuplicatesView.
  void showTexts(const std::string& title, const vm::maintenance::DuplicateTexts& texts) override;
  void showStatus(const std::string& text) override;
  void showProgress(int64_t total) override;
  void setProgress(int64_t value) override;
  void endProgress() override;
  void showNumbers(const vm::maintenance::DuplicateNumbers& n) override;
  void jobEnded() override {}
  void showStart(bool shown) override;
  void runTimer(bool on) override;
  void postDeferred() override;
  void storePlace() override;
  void closeNow() override;

  vm::maintenance::DuplicatesSession session_;
  QLabel* heading_ = nullptr;
  QLabel* prompts_[4] = {};
  QLineEdit* numbers_[4] = {};
  QLineEdit* status_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* abort_ = nullptr;
  int64_t divisor_ = 1;
};

}  // namespace v32
