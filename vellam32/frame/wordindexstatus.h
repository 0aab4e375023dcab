// The word index status window ("SetIndex"): whether the active database has
// a word index, whether the task manager indexes it automatically
// (FOR.INDEXTYPE: 1 activated, 0 deactivated), and a check box that switches
// that participation. WordIndexStatus is the logic without a screen;
// WordIndexStatusWindow shows it.
#pragma once

#include <QString>
#include <cstdint>

#include "runtime/ui/window.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace v32 {

inline constexpr const char* kIndexedText = "The database is word indexed";
inline constexpr const char* kNotIndexedText = "The database is not word indexed";
inline constexpr const char* kAutoOnText = "Auto indexing (in Task Manager) is activated ";
inline constexpr const char* kAutoOffText = "Auto indexing (in Task Manager) is deactivated";
inline constexpr const char* kDeactivateText = " Deactivate auto word indexing (in Task Manager)";
inline constexpr const char* kActivateText = " Activate auto word indexing (in Task Manager)";

class WordIndexStatus {
 public:
  // Opens the database list and the active database's MasIdx (shared) and
  // reads what the window shows; a MasIdx that another program's indexing
  // run holds is read as that run has committed it, without an open.
  WordIndexStatus();
  // Closes the files it opened (counted).
  ~WordIndexStatus();
  WordIndexStatus(const WordIndexStatus&) = delete;
  WordIndexStatus& operator=(const WordIndexStatus&) = delete;

  bool indexed() const { return indexed_; }
  uint8_t indexType() const { return indexType_; }
  QString statusLine1() const;
  QString statusLine2() const;
  QString checkBoxText() const;

  // OK: with the box ticked, the database record is held again and its
  // participation switched: 1 becomes 0, every other value becomes 1. True
  // when the record was written.
  bool apply(bool ticked);

 private:
  bool indexed_ = false;
  bool indexOpen_ = false;  // MasIdx opened here
  uint8_t indexType_ = 0;
};

class WordIndexStatusWindow : public rt::ui::Window {

 public:
  WordIndexStatusWindow();
  QLabel* line1() const { return line1_; }
  QLabel* line2() const { return line2_; }
  QCheckBox* checkBox() const { return check_; }
  QPushButton* okButton() const { return ok_; }

 protected:
  void onClosing() override;

 private:
  WordIndexStatus logic_;
  QLabel *line1_, *line2_;
  QCheckBox* check_;
  QPushButton* ok_;
};

}  // namespace v32
