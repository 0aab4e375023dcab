// The progress rows of the import and merge windows: the source and target
// lines under their prompts, the four counters ("Existing messages in
// database:", "Messages skipped:", "Messages converted:", "New messages
// imported:") from the import progress globals, the status line, the
// progress bar and the Abort button.
#pragma once

#include <QString>
#include <string>

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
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
  // The bar at `value` of `total`, scaled by CalcMax.
  void showProgress(double value, double total);
  void showCounters();

  QPushButton* abortButton() const { return abort_; }
  // The six value fields: source, target, existing, skipped, converted, new.
  QLineEdit* valueField(int i) const;
  QString statusText() const;
  int progressValue() const;
  int progressMaximum() const;

 private:
  QLabel* sourcePrompt_ = nullptr;
  QLabel* targetPrompt_ = nullptr;
  QLineEdit* fields_[6] = {};
  QLabel* status_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* abort_ = nullptr;
};

}  // namespace vm::import
