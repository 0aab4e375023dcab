// The logic of the persons browse (BrowsePerson) without a screen: every
// person of the active database, a page at a time, by last name or by
// address with a type-ahead locator, the title with the number of persons,
// and "Show msg", which moves the messages browse to the newest message
// the selected person sent. The list itself is the person lookup's list
// (LookupList), so both show a person alike. The browse keeps the files of
// the database's kind open from construction to destruction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/ui/listengine.h"
#include "vellam32/browse/lookups.h"

namespace v32 {

class PersonsBrowse {
 public:
  // Opens the file set of the active database's kind and fills the first
  // page by last name.
  explicit PersonsBrowse(rt::ui::ListEngine* engine = nullptr);
  ~PersonsBrowse();
  PersonsBrowse(const PersonsBrowse&) = delete;
  PersonsBrowse& operator=(const PersonsBrowse&) = delete;

  rt::ui::ListEngine& list() { return list_.list(); }
  uint8_t kind() const { return files_.kind; }
  // " <database> Mail Partners [<persons>]" (Forum Members, Newsgroup Participants).
  std::string title() const { return list_.caption(); }
  const char* helpTopic() const;

  // 1 by last name, 2 by address: the list from the first of the new order.
  uint8_t sortOrder() const { return list_.sortOrder(); }
  void setSortOrder(uint8_t order) { list_.setSortOrder(order, true); }
  // A key typed in the list (window key code, Shift +256); true when it moved the list.
  bool typeAhead(int32_t keyCode) { return list_.typeAhead(keyCode); }
  // Back from another window: the page read again around the selected row.
  void refresh() { list().refresh(); }
  // Whether the list holds a row (the edit request has a person).
  bool hasRows() { return list().rows() > 0; }

  // The selected person read again into PER by its position; false when
  // the page is empty or the person is gone.
  bool readSelected();
  uint32_t selectedPerson();

  enum class Shown : uint8_t {
    Moved,    // the context is stored and the messages browse, when it runs, is told
    NotSent,  // the person sent nothing: after the warning
    Gone,     // the person could not be read again
  };
  // Show msg.
  Shown showMessages();

  // Update, or a double click: the form (UpdatePersonName) over the
  // selected person, read again into PER, with GlobalRequest 2. True when
  // it saved (GlobalResponse 1): the list is read again at that person.
  bool edit(const std::function<void()>& form);

 private:
  // The file set of the kind, open while the browse lives.
  struct Files {
    explicit Files(uint8_t kind);
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    uint8_t kind;
  };

  Files files_;
  LookupList list_;
};

}  // namespace v32
