// BrowseTasks and BrowseBatch: the windows of the Task Manager's two
// browses, one thin widget over TaskBrowseLogic for both. Started by
// SemaFore codes 204 and 205, one instance each, in "NotToolsGroup". The
// procedures browse is a drag source: while the task browse is open, a
// procedure dragged from it drops into the task form's procedure list; while
// a task form is open, a double click on a procedure lists it there.
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vmfil32/forms/batchdrag.h"
#include "vmfil32/forms/taskbrowse.h"

class QPushButton;

namespace rt::ui {
class ListView;
}

namespace vm {

class TaskBrowseWindow : public rt::ui::Window {
  Q_OBJECT
 public:
  explicit TaskBrowseWindow(TaskBrowseKind kind);
  ~TaskBrowseWindow() override;

  TaskBrowseLogic& logic() { return *logic_; }
  rt::ui::ListView* list() const { return list_; }
  QPushButton* button(int request) const;  // 1 insert, 2 update, 3 delete

 protected:
  void onOpen() override;
  void onEvent(int number, int control) override;
  void onClosing() override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void activated();
  void clearOfTaskForm();
  void run(int request);
  void showState();
  void startDrag();

  rt::ui::ListView* list_ = nullptr;
  QPushButton* buttons_[3] = {};
  std::unique_ptr<TaskBrowseLogic> logic_;
  QPoint pressAt_;
  bool pressed_ = false;
  bool opened_ = false;
};

}  // namespace vm
