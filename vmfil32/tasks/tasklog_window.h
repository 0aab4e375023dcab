// ShowLog: the task log window, a thin widget over TaskLogLogic. Started by
// SemaFore code 202, one instance, in "NotToolsGroup"; it does not raise the
// busy counter, so it may stay open while tasks run.
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vmfil32/tasks/tasklogview.h"

class QComboBox;
class QGroupBox;
class QTableWidget;

namespace rt::ui {
class ListView;
}

namespace vm::tasks {

class TaskLogWindow : public rt::ui::Window {
  Q_OBJECT
 public:
  TaskLogWindow();
  ~TaskLogWindow() override;

  TaskLogLogic& logic() { return *logic_; }
  QComboBox* taskList() const { return tasks_; }
  rt::ui::ListView* runList() const { return runs_; }
  QTableWidget* detailList() const { return details_; }
  QGroupBox* runGroup() const { return runGroup_; }
  QGroupBox* detailGroup() const { return detailGroup_; }
  // The description typed or chosen in the task field.
  void taskChosen(const QString& description);

 protected:
  void onOpen() override;
  void onClosing() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void showDetails();
  void showGroups();

  QComboBox* tasks_ = nullptr;
  rt::ui::ListView* runs_ = nullptr;
  QTableWidget* details_ = nullptr;
  QGroupBox *taskGroup_ = nullptr, *runGroup_ = nullptr, *detailGroup_ = nullptr;
  std::unique_ptr<TaskLogLogic> logic_;
  bool opened_ = false;
};

}  // namespace vm::tasks
