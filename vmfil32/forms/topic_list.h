// The topics of the active database as a list: the rows of Codes of type 2
// in name order with their counts, the title with the number of topics, a
// type-ahead locator, and adding, renaming and deleting a topic through the
// topic form. TopicListLogic is shared by the topic list the lookup opens
// (CodeList, here) and the topics window of the program; tests drive it
// without a screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/ui/listengine.h"

namespace vm {

// What a row keeps besides its cells.
struct TopicRowData {
  uint32_t id = 0;
  uint32_t count = 0;
};

class TopicListLogic {
 public:
  // The columns "Topic" and "Indexes" over Codes (which must be open) and
  // the number of topics; the list stays empty until it is opened.
  explicit TopicListLogic(rt::ui::ListEngine* engine = nullptr);
  ~TopicListLogic();
  TopicListLogic(const TopicListLogic&) = delete;
  TopicListLogic& operator=(const TopicListLogic&) = delete;

  rt::ui::ListEngine& list() { return *list_; }
  // " <database> Topics [<topics>]"
  std::string title() const;
  int64_t topics() const { return topics_; }
  void setTopics(int64_t n) { topics_ = n; }
  void countTopics();

  // The first page at the first topic at or after the name (ignoring case).
  void openAt(const std::string& name);
  // A key typed in the list (window key code): true when the locator took
  // it and the list moved to the first topic at or after it.
  bool typeAhead(int32_t keyCode);
  // Enter or a double click: the selected topic is read again into COD;
  // false on an empty page or when it is gone.
  bool take();
  const TopicRowData* selected() const;

  // The name a topic added by insert() starts with.
  void proposeName(const std::string& name) { proposed_ = name; }
  // The topic form on a new topic, the selected one to rename, or the
  // selected one to delete: true when the form stored it (the count and
  // the list follow).
  bool insert();
  bool change();
  bool remove();

 private:
  rt::ui::Fill fillRow(rt::ui::ListRow& row);
  bool formOn(int32_t request);

  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  int64_t topics_ = 0;
  std::string locator_;
  std::string proposed_;
};

}  // namespace vm

// Makes every topic's count the number of its attachments (SIndex rows of
// its ID), writing back only the topics whose count was wrong, with Codes
// locked against other users (5 seconds; when the lock cannot be had the
// counts are left as they are). Codes and SIndex must be open. Returns the
// number of topics.
int64_t RecountTopicIndexes();
