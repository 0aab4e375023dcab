// PurgeMess: the window of the purge and the count of the active database
// (the frame's commands 12 and 11, and the purge and count steps of a
// scheduled run). A thin widget over PurgeSession: three numbers, the
// aged-thread option, a status line, a progress bar, Start and Abort (Close
// once the job has run to its end), and the window's timer that drives the
// job.
#pragma once

#include <memory>

#include "vellam32/maintenance/purgesession.h"
#include "vmfil32/store/jobwindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace v32 {

class PurgeMessWindow : public vm::JobWindow, private vm::maintenance::PurgeWindowHost {
 public:
  PurgeMessWindow();
  ~PurgeMessWindow() override;

  vm::maintenance::PurgeSession& session() { return *session_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* abortButton() const { return abort_; }
  QCheckBox* agedOption() const { return aged_; }
  QSpinBox* weeks() const { return weeks_; }
  QProgressBar* progress() const { return bar_; }
  QString statusText() const;
  QString numberText(int i) const;
  QString promptText(int i) const;

 protected:
  void onClosing() override;

 private:
  // JobWindow: the window's opening starts the session.
  void startJob() override;
  void tickJob() override;
  void closeJob(int number) override;
  // PurgeWindowHost.
  void showStatus(const std::string& text) override;
  void showProgress(double value, double total) override;
  void endProgress() override;
  void showNumbers(int64_t first, int64_t second, int64_t third) override;
  void enableAbort(bool on) override;
  void jobEnded() override;
  void showTexts(const Texts& texts) override;
  void setTitle(const std::string& title) override;
  void showRunning() override;
  void focusAbort() override;
  void showFinished() override;
  void postToFrame(int event) override;
  void postToWindow(const std::string& name, int event) override;
  void leave() override;

  void pressStart();
  void agedToggled(bool on);

  std::unique_ptr<vm::maintenance::PurgeSession> session_;
  QLabel* heading_ = nullptr;
  QLabel* prompts_[3] = {};
  QLineEdit* numbers_[3] = {};
  QCheckBox* aged_ = nullptr;
  QSpinBox* weeks_ = nullptr;
  QLabel* weeksLabel_ = nullptr;
  QLineEdit* status_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* abort_ = nullptr;
};

}  // namespace v32
