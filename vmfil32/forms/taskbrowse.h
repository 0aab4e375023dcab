// The two browses of the Task Manager: the scheduled tasks (BrowseTasks)
// and the predefined import procedures (BrowseBatch). Each lists every
// record of its file in ID order, page by page, with the number of records
// in its title, and adds, changes or deletes one through its form. While
// either is open no scheduled task starts (the busy counter); when the
// last of the two closes the frame opens the default database again.
// One core over a table of what differs per browse; TaskBrowseLogic is
// tested without a screen and TaskBrowseWindow shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/ui/listengine.h"

namespace vm {

enum class TaskBrowseKind { Tasks, Batches };

// What a row keeps besides its cells.
struct TaskBrowseRow {
  uint32_t id = 0;
};

class TaskBrowseLogic {
 public:
  // The form on a request (1 add, 2 change or 3 delete the record in the
  // file's buffer): true when it stored. The window gives the record's form
  // (UpdateTask, UpdateBatch), tests their own; without one nothing is stored.
  using Form = std::function<bool(int32_t request)>;

  explicit TaskBrowseLogic(TaskBrowseKind kind, rt::ui::ListEngine* engine = nullptr, Form form = {});
  ~TaskBrowseLogic();
  TaskBrowseLogic(const TaskBrowseLogic&) = delete;
  TaskBrowseLogic& operator=(const TaskBrowseLogic&) = delete;

  TaskBrowseKind kind() const { return kind_; }
  rt::ui::ListEngine& list() { return *list_; }
  // Opens the files, raises the busy counter and fills the first page.
  void open();
  // Lowers the busy counter; when the other browse is not open, the frame
  // opens the default database again. Closes the files.
  void close();

  std::string title() const;
  int64_t records() const { return records_; }
  bool hasRows() const { return list_->rows() > 0; }
  uint32_t selectedId() const;

  // "&Insert", "&Update", "&Delete": true when the form stored (the title
  // and the list follow).
  bool insert();
  bool change();
  bool remove();

 private:
  rt::ui::Fill fillRow(rt::ui::ListRow& row) const;
  bool take();
  bool formOn(int32_t request);
  void recount();

  TaskBrowseKind kind_;
  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  Form form_;
  std::string datePicture_, timePicture_;
  int64_t records_ = 0;
  bool changed_ = false;
  bool open_ = false;
};

}  // namespace vm
