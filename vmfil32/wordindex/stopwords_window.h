// StopList: the ignore list window, a thin widget over StopListLogic, with
// "&Insert", "&Change" and "&Delete", each through the stop word form (a
// dialog on the window's thread). Started by SemaFore code 211, one
// instance, in "NotToolsGroup"; started with GlobalRequest 4 it is a picker.
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vmfil32/wordindex/stopwords.h"

class QPushButton;

namespace rt::ui {
class ListView;
}

namespace vm::words {

// Shows the form as a modal dialog until it closes.
void runStopWordForm(StopWordForm& form);

class StopListWindow : public rt::ui::Window {
  Q_OBJECT
 public:
  StopListWindow();
  ~StopListWindow() override;

  StopListLogic& logic() { return *logic_; }
  rt::ui::ListView* listView() const { return view_; }
  QPushButton* insertButton() const { return insert_; }
  QPushButton* changeButton() const { return change_; }
  QPushButton* deleteButton() const { return delete_; }
  // Where the buttons run the form; the dialog unless set (tests).
  void setFormRunner(StopWordFormRunner run) { run_ = std::move(run); }

 protected:
  void onOpen() override;
  void onClosing() override;

 private:
  void after(uint8_t response);
  void pageSettled();

  rt::ui::ListView* view_ = nullptr;
  QPushButton* insert_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* delete_ = nullptr;
  std::unique_ptr<StopListLogic> logic_;
  StopWordFormRunner run_ = runStopWordForm;
  int32_t request_ = 0;
  bool opened_ = false;
};

}  // namespace vm::words
