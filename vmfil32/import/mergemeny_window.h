// MergeMenyWindow: the window " Merge databases", a thin widget over
// MergeDialog: the logo, the instructions for database merging, the two
// entries with their look-up buttons and the buttons "S&tart" and "Abort".
// Registered as "MergeMeny" in NotToolsGroup and started through SemaFore
// 203; it keeps its place in slot 3 of the second window position table,
// which it shares with the merge worker.
#pragma once

#include "vmfil32/import/mergemeny.h"
#include "vmfil32/import/starter_window.h"

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace vm::import {

class MergeMenyWindow : public StarterWindow, private MergeDialog::Host {
  Q_OBJECT
 public:
  explicit MergeMenyWindow(QWidget* parent = nullptr);

  MergeDialog& logic() { return logic_; }

 protected:
  void onCloseRequest(int number) override;
  void onUserEvent(int number, int control) override;

 private:
  // MergeDialog::Host; the rest is the StarterWindow's.
  bool startWorker() override;
  void refresh() override;
  void focusEntry(MergeSide side) override;

  QPushButton* button(const char* name, const char* text, const char* tip);
  QLineEdit* entry(const char* name, const char* tip);

  MergeDialog logic_;
  QTextEdit* text_ = nullptr;
  QLineEdit* entries_[2] = {};
  QPushButton* lookups_[2] = {};
  QPushButton* start_ = nullptr;
  QPushButton* abort_ = nullptr;
};

}  // namespace vm::import
