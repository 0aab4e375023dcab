// The forum and newsgroup browse window (BrowseMsgNmbr): the browse window
// over ForumBrowse, with the nine tabs of the forum kind (no Section tab for
// a newsgroup), the current message's date, number and replied-to number
// above its text, and the thread tree, started by this browse and told of
// every change of the current message.
#pragma once

#include "vellam32/browse/browsewindow.h"
#include "vellam32/browse/forumbrowse.h"

namespace v32 {

class BrowseForumWindow : public BrowseWindow {
 public:
  BrowseForumWindow();

  ForumBrowse& logic() { return static_cast<ForumBrowse&>(*browse()); }
  QLineEdit* dateShown() const { return row_.date; }
  QLineEdit* numberShown() const { return row_.number; }
  QLineEdit* replyShown() const { return row_.reply; }
  bool treeStarted() const { return treeStarted_; }

  // The row above the text.
  struct MessageRow {
    QWidget* widget = nullptr;
    QLineEdit *date = nullptr, *number = nullptr, *reply = nullptr;
  };

 protected:
  void showKindRow() override;
  void contextStored() override;
  void opened() override;
  bool kindEvent(int number) override;

 private:
  explicit BrowseForumWindow(MessageRow row);
  void showThreadTree();

  MessageRow row_;
  bool treeStarted_ = false;
};

}  // namespace v32
