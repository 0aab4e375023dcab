// The selection list of the databases (SelectDatabase), which ForumLup opens
// when the name typed into a field does not decide a database: the databases
// (of one kind, or all) in name or directory order, a type-ahead locator,
// the import switch on a right click, and an Insert button that adds a
// database of the list's kind. DatabaseChoice is the logic without a screen;
// SelectDatabase shows it as a modal window on the caller's thread. Both
// are also the helpers of the program's own database selection window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/ui/listengine.h"

namespace vm {

// The value a locator text stands for in the database list: the start of a
// name in name order; in directory order the number after an "F" (either
// case), or the number itself. Clears the Forums record buffer and sets the
// field of the order.
void setDatabaseLocator(bool byDirectory, const std::string& typed);

// Allows (true) or disallows imports into the database whose row is at
// `position` of the database list, whose import byte is `noImport` now:
// holds the row and writes it only when the value changes. True when written.
bool switchDatabaseImport(int64_t position, uint8_t noImport, bool allow);

struct ChoiceRowData {
  uint32_t id = 0;
  uint8_t type = 0;
  uint8_t noImport = 0;
};

class DatabaseChoice {
 public:
  // Opens the database list (shared) and fills the list in name order:
  // with kindOnly != 0 only the databases of `kind`.
  DatabaseChoice(uint8_t kindOnly, uint8_t kind, rt::ui::ListEngine* engine = nullptr);
  ~DatabaseChoice();  // closes the database list (counted)
  DatabaseChoice(const DatabaseChoice&) = delete;
  DatabaseChoice& operator=(const DatabaseChoice&) = delete;

  rt::ui::ListEngine& list() { return *list_; }
  std::string title() const;
  std::string listHint() const;
  // Insert is offered only to a list of one kind.
  bool insertOffered() const { return kindOnly_ != 0; }
  void setByDirectory(bool byDirectory);
  bool byDirectory() const { return byDirectory_; }
  const ChoiceRowData* current() const;
  void locate(const std::string& typed);
  bool setImport(bool allow);
  // Enter or a double click: the current row's name, ID and kind; false on
  // an empty list.
  bool choose(uint32_t& id, std::string& name, uint8_t& kind);
  // The name a database added by Insert starts with (the text the user
  // typed where the list was asked for).
  void proposeName(const std::string& name) { proposed_ = name; }
  // The Insert button: adds a database of the list's kind (the mail form
  // for mail, the forum form otherwise); true when one was added, and the
  // list is refreshed then.
  bool insert();

 private:
  rt::ui::Fill fillRow(rt::ui::ListRow& row);

  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  uint8_t kindOnly_, kind_;
  bool byDirectory_ = false;
  std::string proposed_;
};

}  // namespace vm
