// The logic of the mail databases list (BrowseBox), without a screen: the
// mail databases of the database list, a name locator, and the add and
// change of a mail database through the add mail database form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/ui/listengine.h"

namespace v32 {

struct MailDatabaseRow {
  uint32_t id = 0;
  uint32_t dirNumber = 0;
  uint32_t personId = 0;
  uint32_t msgCount = 0;
  uint8_t mark = 0;
};

// "Yes" when one of the ten alternative addresses of FOR is not blank.
bool hasAlternativeAddress();

class MailDatabaseList {
 public:
  // Opens the database list (shared), takes the next directory number (one
  // above the highest in use, 1 for an empty list), counts the mail
  // databases and fills the list.
  explicit MailDatabaseList(rt::ui::ListEngine* engine = nullptr);
  ~MailDatabaseList();  // closes the database list (counted)
  MailDatabaseList(const MailDatabaseList&) = delete;
  MailDatabaseList& operator=(const MailDatabaseList&) = delete;

  rt::ui::ListEngine& list() { return *list_; }
  std::string title() const;
  uint32_t nextDirNumber() const { return nextDir_; }
  int64_t count() const { return count_; }
  const MailDatabaseRow* current() const;

  // Moves to the mail database whose name comes first at or after the
  // typed text (ignoring case); the list stays where it is when none does.
  void locate(const std::string& typed);
  // Insert: the form adds a mail database with the next directory number.
  // Update: the form changes the current row's alternative addresses. Each
  // true when the form stored its record; the list is reloaded then.
  bool insert();
  bool update();

 private:
  rt::ui::Fill fillRow(rt::ui::ListRow& row);
  void recount();

  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  uint32_t nextDir_ = 1;
  int64_t count_ = 0;
};

}  // namespace v32
