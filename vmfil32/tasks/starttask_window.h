// StartTask: the task processing window, a thin widget over StartTaskLogic.
// Started by SemaFore code 207 when the scheduler has found a due task;
// one instance, in "NotToolsGroup". Its timer drives the countdown in the
// title and, once the run starts, hands the task to the engine.
#pragma once

#include "runtime/ui/window.h"
#include "vmfil32/tasks/starttask.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vm::tasks {

class StartTaskWindow : public rt::ui::Window {
  Q_OBJECT
 public:
  StartTaskWindow();
  ~StartTaskWindow() override;

  StartTaskLogic& logic() { return logic_; }
  QButtonGroup* options() const { return options_; }
  QSpinBox* hours() const { return hours_; }
  QTableWidget* taskList() const { return list_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* abortButton() const { return abort_; }

 protected:
  void onOpen() override;
  void onTimer() override;
  void onClosing() override;

 private:
  QWidget* instructionsGroup();
  QWidget* taskRow();
  QWidget* optionsGroup();
  QHBoxLayout* buttonRow();
  void connectControls();
  void fillList();
  void refresh();

  StartTaskLogic logic_;
  QTableWidget* list_ = nullptr;
  QButtonGroup* options_ = nullptr;
  QSpinBox* hours_ = nullptr;
  QLabel* hoursLabel_ = nullptr;
  QPushButton *ok_ = nullptr, *abort_ = nullptr;
  bool opened_ = false;
};

}  // namespace vm::tasks
