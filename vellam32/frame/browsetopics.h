// The topics window (BrowseTopics): the topics of the active database with
// the number of messages each is attached to, recounted when it opens and
// whenever topics change elsewhere. "&Insert", "&Update" and "&Delete" open
// the topic form; typing locates a topic by name; Enter or a double click
// (response 1) and Esc (response 2) close it. A thin window over the topic
// list's logic.
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vmfil32/forms/topic_list.h"

class QPushButton;

namespace rt::ui {
class ListView;
}

namespace v32 {

class BrowseTopicsWindow : public rt::ui::Window {
 public:
  BrowseTopicsWindow();
  ~BrowseTopicsWindow() override;
  vm::TopicListLogic& logic() { return *logic_; }
  rt::ui::ListView* listView() const { return view_; }
  QPushButton* button(int control) const;  // 3 insert, 4 update, 5 delete

  // Counts the attachments of every topic again and shows the list anew.
  void recount();

 protected:
  void onUserEvent(int number, int control) override;
  void onRefocus() override;
  void onClosing() override;

 private:
  void requested(rt::ui::ListRequest request);
  void enableButtons();

  rt::ui::ListView* view_ = nullptr;
  QPushButton* insert_ = nullptr;
  QPushButton* update_ = nullptr;
  QPushButton* delete_ = nullptr;
  std::unique_ptr<vm::TopicListLogic> logic_;
  int32_t response_ = 2;
};

}  // namespace v32
