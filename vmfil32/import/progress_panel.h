// The progress rows of the import and merge windows: the source and target
// lines under their prompts, the four counters ("Existing messages in
// database:", "Messages skipped:", "Messages converted:", "New messages
// imported:") from the import progress globals, the status line, the
// progress bar and the Abort button; and the job window that shows them.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "vmfil32/store/jobwindow.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace vm::import {

class ProgressPanel {
 public:
  // Lays the rows out in `grid` from `row` on, as children of `parent`,
  // with the prompts of the conversion.
  ProgressPanel(QWidget* parent, QGridLayout* grid, int row, const char* fromPrompt,
                const char* toPrompt);

  // The prompts of the storing: the existing and new counters come alive.
  void showStoring(const char* fromPrompt, const char* toPrompt);
  void showStatus(const std::string& text);
  // The bar at `value` of `total`, scaled by CalcMax. The bar changes at
  // most every kBarEveryMs (a change of a bar repaints it at once, and a
  // hundred small messages changed it a hundred times): a value in between
  // waits for a timer, and the latest one is shown then; a start (0) and an
  // end (the total) are shown at once.
  void showProgress(double value, double total);
  void showCounters();

  QPushButton* abortButton() const { return abort_; }
  // The six value fields: source, target, existing, skipped, converted, new.
  QLineEdit* valueField(int i) const;
  QString statusText() const;
  int progressValue() const;
  int progressMaximum() const;

 private:
  static constexpr int kBarEveryMs = 50;
  void showBar();

  QLabel* sourcePrompt_ = nullptr;
  QLabel* targetPrompt_ = nullptr;
  QLineEdit* fields_[6] = {};
  QLabel* status_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* abort_ = nullptr;
  QTimer* barTimer_ = nullptr;
  QElapsedTimer barShown_;
  double barValue_ = 0, barTotal_ = 0;  // the value the bar shows or is to show
};

// The window of the import or the merge: a job window whose status line,
// bar and counters are the panel's, and whose Abort button runs the job's
// abort. The counters are shown again when the window gets the focus back.
class PanelWindow : public JobWindow {
 public:
  ProgressPanel& panel() const { return *panel_; }

 protected:
  using JobWindow::JobWindow;
  ~PanelWindow() override;

  // Lays the panel out as ProgressPanel does; Abort runs `abort`.
  void makePanel(QWidget* parent, QGridLayout* grid, int row, const char* fromPrompt,
                 const char* toPrompt, std::function<void()> abort);
  virtual void showCounters() = 0;

  void onRefocus() override;
  // JobHost
  void showStatus(const std::string& text) override;
  void showProgress(double value, double total) override;

 private:
  std::unique_ptr<ProgressPanel> panel_;
};

}  // namespace vm::import
