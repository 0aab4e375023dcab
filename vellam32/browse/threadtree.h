// The thread tree (ThreadTree) beside the forum and newsgroup browse: the
// reply structure of the thread that holds the browse's current message, one
// row per message indented by reply depth, below one blank first row. It
// follows the browse through the shared context and, on a double click,
// sends the browse to the row's message. ThreadTreeLogic is its logic
// without a screen; ThreadTreeWindow the thin window over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/ui/window.h"
#include "vmfil32/store/browse_context.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace v32 {

class ThreadTreeLogic {
 public:
  enum Icon : int16_t { NoIcon = 0, FileIcon = 1, FolderIcon = 2 };
  struct Row {
    std::string text;      // by the tree format
    int16_t icon = NoIcon;
    int32_t level = 0;     // 0 = outermost
    uint32_t message = 0;  // 0 for the blank first row
  };

  // Opens MsgNmbr, Threads and Person of the active database and reads the
  // tree format and the date format.
  ThreadTreeLogic();
  ~ThreadTreeLogic();  // closes them (counted)
  ThreadTreeLogic(const ThreadTreeLogic&) = delete;
  ThreadTreeLogic& operator=(const ThreadTreeLogic&) = delete;

  // Fetches the browse context. Nothing when it is the context read last;
  // otherwise the rows are built again when its message lies in another
  // thread than the one shown. Returns whether the context changed (the
  // selection must follow) and sets `rebuilt`.
  bool synchronise(bool& rebuilt);
  const std::vector<Row>& rows() const { return rows_; }
  uint32_t thread() const { return thread_; }
  // The row of the context's current message, -1 when it has none.
  int currentRow() const;
  // A double click on `row`: SearchState.FoundMsgId and the stored context
  // name its message (0 for the blank row). Returns the event to post to the
  // browse: EvTreeGoto on the tabs whose view holds every message of the
  // thread, else EvRestoreContext with the thread tab. 0 for no row.
  int goTo(int row);

  // The text of a row by tree format (1-5) and date picture.
  static std::string rowText(int32_t format, const std::string& sender, uint32_t number,
                             const std::string& date);

 private:
  struct Entry {
    uint32_t number = 0;
    uint32_t replyTo = 0;  // 0: none, or the message itself
    std::string sender;
    int32_t date = 0;
  };
  void load();
  void build(const std::vector<Entry>& entries);
  const std::string& senderName(uint32_t person);
  std::string dateText(int32_t day) const;

  ContextGroup last_{};
  uint32_t thread_ = 0;
  int32_t treeFormat_ = 0;
  int32_t dateFormat_ = 0;
  std::string datePicture_;
  std::vector<Row> rows_;
  std::unordered_map<uint32_t, int> rowOf_;  // message -> row
  std::unordered_map<uint32_t, std::string> senders_;
};

class ThreadTreeWindow : public rt::ui::Window {
 public:
  ThreadTreeWindow();
  ~ThreadTreeWindow() override;
  ThreadTreeLogic& logic() { return *logic_; }
  QTreeWidget* tree() const { return tree_; }
  QTreeWidgetItem* item(int row) const;  // the item of a row, nullptr for none

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void onOpen() override;
  void onUserEvent(int number, int control) override;
  void onRefocus() override { update(); }
  void onClosing() override;

 private:
  void synchronise();
  void showRows();
  void selectCurrent();
  void selectCurrentLater();
  void doubleClicked(QTreeWidgetItem* item);
  void refreshBrowse();
  int positionSlot() const;

  QTreeWidget* tree_ = nullptr;
  std::vector<QTreeWidgetItem*> items_;
  std::unique_ptr<ThreadTreeLogic> logic_;
  bool selecting_ = false;
};

}  // namespace v32
