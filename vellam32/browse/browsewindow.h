// The window of a message browse, over the BrowseLogic of its kind: the
// sheet of the kind's tabs, the list and, below the splitter, the current
// message's text (with what the kind shows above it); the row of locator
// and filter fields, the bookmark, hit, paging and Close buttons along the
// bottom; the frame's record and filter buttons, the mark keys, Ctrl+Up,
// Ctrl+Down and Ctrl+F in the list; the standard search and the tool
// windows started and told of every change. A kind's window builds what it
// adds, then calls start() with its logic.
#pragma once

#include <QColor>
#include <QString>
#include <memory>

#include "runtime/ui/window.h"
#include "vellam32/browse/browsecore.h"
#include "vellam32/browse/browsekind.h"
#include "vellam32/browse/browsewidgets.h"

class QTabBar;

namespace vm {
class PlaceKeeper;
}

namespace v32 {

class BrowseWindow : public rt::ui::Window {
 public:
  // `aboveText`, when given, stands above the text in the lower pane.
  explicit BrowseWindow(const BrowseKindTable& kind, QWidget* aboveText = nullptr);
  ~BrowseWindow() override;

  rt::ui::ListView* listView() const { return view_; }
  QTabBar* tabs() const { return tabs_; }
  QPlainTextEdit* text() const { return text_; }
  QLabel* prompt() const { return prompt_; }
  QPushButton* bookmarkButton() const { return bookmark_; }
  QPushButton* previousPageButton() const { return prevPage_; }
  QPushButton* nextPageButton() const { return nextPage_; }
  QPushButton* previousHitButton() const { return prevHit_; }
  QPushButton* nextHitButton() const { return nextHit_; }
  QLabel* hitCount() const { return hitCount_; }
  QLineEdit* field(uint8_t tab) const;  // the locator or filter field of a tab, or nullptr
  QSplitter* splitter() const { return splitter_; }

 protected:
  // The logic over the list's engine: its callbacks, the window's place,
  // sizes and connections, and the first page.
  void start(std::unique_ptr<BrowseLogic> logic);
  BrowseLogic* browse() const { return logic_.get(); }

  // What a kind adds: redrawn after every settle, told after every store of
  // the context, on opening, and its own events (true when handled).
  virtual void showKindRow() {}
  virtual void contextStored() {}
  virtual void opened() {}
  virtual bool kindEvent(int) { return false; }

  void onOpen() override;
  void onTimer() override;
  void onFirstFocus() override;
  void onRefocus() override;
  void onUserEvent(int number, int control) override;
  void onCloseRequest(int number) override;
  void onClosing() override;

  void settled();
  // A message shown at another window's request: at the front, controls on.
  void foundShown();

 private:
  void buildBottomRow(QHBoxLayout* row);
  // The count of all messages: the timer waits for it; input waits for
  // it before it is handled.
  void awaitCount();
  void countFirst();
  void counted();
  void showTab();
  void showText();
  void key(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  void fieldAccepted(uint8_t tab, bool lookup);
  void toolbarButton(int button);
  void storePositions();
  void place();
  int positionSlot() const;
  void setControlsEnabled(bool on, bool hitButtons);

  const BrowseKindTable& kind_;
  rt::ui::ListView* view_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QStackedWidget* fields_ = nullptr;
  QLineEdit* edits_[kMostTabs + 1] = {};
  QLabel* prompt_ = nullptr;
  QLabel* hitCount_ = nullptr;
  QPushButton* bookmark_ = nullptr;
  QPushButton* prevHit_ = nullptr;
  QPushButton* nextHit_ = nullptr;
  QPushButton* prevPage_ = nullptr;
  QPushButton* nextPage_ = nullptr;
  QPushButton* close_ = nullptr;
  std::unique_ptr<BrowseLogic> logic_;
  QColor defaultTabColor_;
  int32_t tabColor_ = 255;
  uint8_t shownTab_ = 0;
  bool closingDown_ = false;
  bool openedLater_ = false;  // opened() waits for the count of all messages
  BrowseToolState tools_;
  vm::PlaceKeeper* placeKeeper_ = nullptr;
};

}  // namespace v32
