// The standard search windows MailFind and FindText: a thin window over
// StandardSearch. The search text entry, Next and Options, the progress bar
// and, under Options, the sheet of the Search, Start at, Match and Date
// range tabs. The browse starts it with EvOpenFind; Esc or the close box
// ends it, also in the middle of a scan.
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vellam32/browse/mailfind.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace v32 {

class StandardSearchWindow : public rt::ui::Window {
 public:
  explicit StandardSearchWindow(SearchKind kind);
  ~StandardSearchWindow() override;

  StandardSearch& logic() { return *logic_; }
  QLineEdit* searchText() const { return entry_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* optionsButton() const { return options_; }
  QTabWidget* sheet() const { return sheet_; }
  QRadioButton* scopeButton(int scope) const { return scope == 1 ? both_ : subjectOnly_; }
  QRadioButton* directionButton(int direction) const { return direction == 1 ? newest_ : oldest_; }
  QCheckBox* caseBox() const { return case_; }
  QCheckBox* wordBox() const { return word_; }
  QDateEdit* dateFrom() const { return from_; }
  QDateEdit* dateTo() const { return to_; }
  QProgressBar* progressBar() const { return bar_; }

 protected:
  void onOpen() override;
  void onRefocus() override;
  void onTimer() override;
  void onUserEvent(int number, int control) override;
  void onClosing() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void buildSheet();
  void nextPressed();
  void showOptions();
  void collapse();
  void setBusy(bool busy);
  void stopped();
  void showProgress();
  void colourTab(int index);
  void endMessages();

  std::unique_ptr<StandardSearch> logic_;
  QLineEdit* entry_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* options_ = nullptr;
  QTabWidget* sheet_ = nullptr;
  QRadioButton *both_ = nullptr, *subjectOnly_ = nullptr;
  QRadioButton *newest_ = nullptr, *oldest_ = nullptr;
  QCheckBox *case_ = nullptr, *word_ = nullptr;
  QDateEdit *from_ = nullptr, *to_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QColor firstTabColor_;
  int colouredTab_ = 0;
  bool showTime_ = false;
};

}  // namespace v32
