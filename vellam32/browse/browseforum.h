// The forum and newsgroup browse window (BrowseMsgNmbr): a thin window over
// ForumBrowse. The sheet of nine tabs, the list and, below the splitter, the
// current message's date, number and replied-to number above its text; the
// row of locator and filter fields, the bookmark, hit, paging and Close
// buttons; the frame's record and filter buttons, the mark keys, Ctrl+Up,
// Ctrl+Down and Ctrl+F in the list; the thread tree, the standard search
// and the tool windows started and told of every change.
#pragma once

#include <QString>
#include <memory>

#include "runtime/ui/window.h"
#include "vellam32/browse/browsewidgets.h"
#include "vellam32/browse/forumbrowse.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabBar;

namespace rt::ui {
class ListView;
}

namespace v32 {

class BrowseForumWindow : public rt::ui::Window {
 public:
  BrowseForumWindow();
  ~BrowseForumWindow() override;

  ForumBrowse& logic() { return *logic_; }
  rt::ui::ListView* listView() const { return view_; }
  QTabBar* tabs() const { return tabs_; }
  QPlainTextEdit* text() const { return text_; }
  QLabel* prompt() const { return prompt_; }
  QLineEdit* dateShown() const { return date_; }
  QLineEdit* numberShown() const { return number_; }
  QLineEdit* replyShown() const { return reply_; }
  QPushButton* bookmarkButton() const { return bookmark_; }
  QPushButton* nextPageButton() const { return nextPage_; }
  QLineEdit* field(uint8_t tab) const;  // the locator or filter field of a tab, or nullptr
  bool treeStarted() const { return treeStarted_; }

 protected:
  void onOpen() override;
  void onFirstFocus() override;
  void onRefocus() override;
  void onUserEvent(int number, int control) override;
  void onCloseRequest(int number) override;
  void onClosing() override;

 private:
  void buildBottomRow(QHBoxLayout* row);
  QWidget* buildMessageRow();
  void settled();
  void showTab();
  void showText();
  void key(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  void fieldAccepted(uint8_t tab, bool lookup);
  void toolbarButton(int button);
  void showThreadTree();
  void storePositions();
  void applySplitter();
  int positionSlot() const;
  void setControlsEnabled(bool on, bool hitButtons);

  rt::ui::ListView* view_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QStackedWidget* fields_ = nullptr;
  QLineEdit* edits_[kForumTabs + 1] = {};
  QLineEdit *date_ = nullptr, *number_ = nullptr, *reply_ = nullptr;
  QLabel* prompt_ = nullptr;
  QLabel* hitCount_ = nullptr;
  QPushButton* bookmark_ = nullptr;
  QPushButton* prevHit_ = nullptr;
  QPushButton* nextHit_ = nullptr;
  QPushButton* prevPage_ = nullptr;
  QPushButton* nextPage_ = nullptr;
  QPushButton* close_ = nullptr;
  std::unique_ptr<ForumBrowse> logic_;
  QColor defaultTabColor_;
  int32_t tabColor_ = 255;
  uint8_t shownTab_ = 0;
  bool closingDown_ = false;
  BrowseToolState tools_;
  bool treeStarted_ = false;
};

}  // namespace v32
