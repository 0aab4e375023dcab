// DuplicatesWindow: the window " Duplicate Merging [database]", a thin
// widget over DuplicatesSession: the heading and the four numbers of the
// database's kind, the status line, the progress bar, Start and Abort.
// Registered as "Duplicates" in NotToolsGroup; it keeps its place in slot
// 11 of the first window position table.
#pragma once

#include <cstdint>

#include "vellam32/maintenance/duplicatessession.h"
#include "vmfil32/store/jobwindow.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace v32 {

class DuplicatesWindow : public vm::JobWindow, public vm::maintenance::DuplicatesView {
 public:
  DuplicatesWindow();

  vm::maintenance::DuplicatesSession& session() { return session_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* abortButton() const { return abort_; }
  QString statusText() const;
  QString number(int i) const;

 private:
  // JobWindow: the window's opening starts the session.
  void startJob() override;
  void tickJob() override;
  void closeJob(int number) override;
  void deferredJob() override;
  // DuplicatesView.
  void showTexts(const std::string& title, const vm::maintenance::DuplicateTexts& texts) override;
  void showStatus(const std::string& text) override;
  void showProgress(double value, double total) override;
  void endProgress() override;
  void showNumbers(const vm::maintenance::DuplicateNumbers& n) override;
  void jobEnded() override {}
  void showStart(bool shown) override;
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
