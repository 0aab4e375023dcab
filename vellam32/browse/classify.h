// The attach-topics window (Classify) beside a message browse: every topic
// of the active database, marked when it is attached to the browse's
// current message; a double click attaches or removes it. ClassifyTree is
// its logic without a screen; ClassifyWindow the thin window over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/window.h"
#include "vmfil32/store/browse_context.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace v32 {

class ClassifyTree {
 public:
  struct Row {
    std::string text;  // the topic's name
    uint32_t id = 0;   // COD.ID
    bool attached = false;
  };

  // Opens Codes and SIndex of the active database and loads the topics.
  ClassifyTree();
  ~ClassifyTree();  // closes them (counted)
  ClassifyTree(const ClassifyTree&) = delete;
  ClassifyTree& operator=(const ClassifyTree&) = delete;

  // The browse's current message (from its context), 0 for none.
  uint32_t message() const { return message_; }
  // One row per topic in name order.
  const std::vector<Row>& rows() const { return rows_; }

  // Fetches the browse context; true when it changed since the last time,
  // and the rows were rebuilt for its current message.
  bool synchronise();
  // All topics read again (after topics changed) and the rows rebuilt.
  void reload();
  // The row's topic leaves the tree until the next reload.
  void hide(int row);
  // Attaches the row's topic to the current message, or removes it when
  // attached: true when the attachment changed (its topic's count follows
  // when the topic could be held). Nothing without a current message.
  bool toggle(int row);

 private:
  struct Topic {
    std::string text;
    uint32_t id;
  };
  void loadTopics();
  void rebuild();
  bool attach(Row& row);
  bool detach(Row& row);
  void adjustCount(const std::string& text, int delta);

  std::vector<Topic> topics_;
  std::vector<Row> rows_;
  uint32_t message_ = 0;
  bool mail_ = false;
  bool synchronised_ = false;
  MailContextGroup mailContext_{};
  ContextGroup context_{};
};

class ClassifyWindow : public rt::ui::Window {
 public:
  ClassifyWindow();
  ~ClassifyWindow() override;
  ClassifyTree& logic() { return *logic_; }
  QTreeWidget* tree() const { return tree_; }
  // Shows the rows again (after the logic changed them).
  void showRows();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void onUserEvent(int number, int control) override;
  void onRefocus() override { showRows(); }
  void onClosing() override;

 private:
  void activated(QTreeWidgetItem* item);
  void refreshBrowse();
  int rowOf(QTreeWidgetItem* item) const;

  QTreeWidget* tree_ = nullptr;
  std::unique_ptr<ClassifyTree> logic_;
};

}  // namespace v32
