// The mail browse window (BrowseMail): a thin window over MailBrowse. The
// sheet of eight tabs, the list and the text with a splitter between them,
// the row of locator and filter fields, the bookmark, paging and Close
// buttons along the bottom; the frame's record and filter buttons, the mark
// keys, Ctrl+Up, Ctrl+Down and Ctrl+F in the list.
#pragma once

#include <QString>
#include <memory>

#include "runtime/ui/window.h"
#include "vellam32/browse/browsewidgets.h"
#include "vellam32/browse/mailbrowse.h"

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

class BrowseMailWindow : public rt::ui::Window {
 public:
  BrowseMailWindow();
  ~BrowseMailWindow() override;

  MailBrowse& logic() { return *logic_; }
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
  void onOpen() override;
  void onFirstFocus() override;
  void onRefocus() override;
  void onUserEvent(int number, int control) override;
  void onCloseRequest(int number) override;
  void onClosing() override;

 private:
  void buildBottomRow(QHBoxLayout* row);
  void settled();
  void showTab();
  void showText();
  void key(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  void fieldAccepted(uint8_t tab, bool lookup);
  void toolbarButton(int button);
  void storePositions();
  void applySplitter();
  int positionSlot() const;
  void setControlsEnabled(bool on, bool hitButtons);

  rt::ui::ListView* view_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QStackedWidget* fields_ = nullptr;
  QLineEdit* edits_[kMailTabs + 1] = {};
  QLabel* prompt_ = nullptr;
  QLabel* hitCount_ = nullptr;
  QPushButton* bookmark_ = nullptr;
  QPushButton* prevHit_ = nullptr;
  QPushButton* nextHit_ = nullptr;
  QPushButton* prevPage_ = nullptr;
  QPushButton* nextPage_ = nullptr;
  QPushButton* close_ = nullptr;
  std::unique_ptr<MailBrowse> logic_;
  QColor defaultTabColor_;
  int32_t tabColor_ = 255;
  uint8_t shownTab_ = 0;
  bool closingDown_ = false;
  BrowseToolState tools_;
};

}  // namespace v32
