// WordList: the word list window, a thin widget over WordListLogic. Two
// tabs sort by count and by word, typing positions the list, "&Delete"
// marks or unmarks the highlighted word for deletion; started by SemaFore
// code 217, one instance, in "NotToolsGroup".
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vmfil32/wordindex/wordlist.h"

class QPushButton;
class QTabBar;

namespace rt::ui {
class ListView;
}

namespace vm::words {

class WordListWindow : public rt::ui::Window {
  Q_OBJECT
 public:
  WordListWindow();
  ~WordListWindow() override;

  WordListLogic& logic() { return *logic_; }
  rt::ui::ListView* listView() const { return view_; }
  QTabBar* tabs() const { return tabs_; }
  QPushButton* deleteButton() const { return delete_; }

 protected:
  void onOpen() override;
  void onCloseRequest(int number) override;
  void onClosing() override;

 private:
  void pageSettled();
  void keyTyped(int key, Qt::KeyboardModifiers modifiers);
  void colourTabs(int selected);

  QTabBar* tabs_ = nullptr;
  rt::ui::ListView* view_ = nullptr;
  QPushButton* delete_ = nullptr;
  QColor plainTab_;
  std::unique_ptr<WordListLogic> logic_;
  bool opened_ = false;
};

}  // namespace vm::words
