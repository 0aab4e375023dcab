// MergePersonsWindow: the window " Merge duplicate persons", registered as
// "MergePersons" in NotToolsGroup, a thin window over PersonMerge: the list
// of the persons dropped on it from the persons browse (the keeper in the
// keep colour, the others in the delete colour), Keep, Remove and Merge,
// and while it merges a progress bar and Abort. It keeps its place in slot
// 18 of the second window position table.
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vellam32/maintenance/personmerge.h"

class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace v32 {

class MergePersonsWindow : public rt::ui::Window {
 public:
  MergePersonsWindow();
  ~MergePersonsWindow() override;

  vm::maintenance::PersonMerge& logic() { return *logic_; }
  QTreeWidget* list() const { return list_; }
  QPushButton* button(int control) const;  // 5 keep, 6 remove, 7 merge
  QPushButton* abortButton() const { return abort_; }

  // A person dropped on the list.
  void dropped(uint32_t personId);

 protected:
  void onTimer() override;
  void onCloseRequest(int number) override;
  void onClosing() override;

 private:
  void showRows();
  void enableButtons();
  void merge();
  void progress();
  int selectedRow() const;

  QTreeWidget* list_ = nullptr;
  QPushButton* keep_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* merge_ = nullptr;
  QPushButton* abort_ = nullptr;
  QProgressBar* bar_ = nullptr;
  std::unique_ptr<vm::maintenance::PersonMerge> logic_;
  bool closeWhenStopped_ = false;
};

// Brings the running merge window to the front, or starts it.
void showMergeWindow();

}  // namespace v32
