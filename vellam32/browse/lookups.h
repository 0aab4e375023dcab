// The validations of the browses' filter fields and the lookup lists behind
// them, one pair per kind: sections, threads, indexed words and persons.
//
// The text typed is compared, without case, with the start of the names in
// the file's name order. When exactly one name starts with it, the field is
// completed from that record and no list opens; otherwise (no match, several
// matches, or the field's lookup button) the lookup list opens at the
// nearest record and the user takes a row or cancels. A validation returns
// 1 when a record was taken (or a blank field accepted), 0 when the list was
// cancelled; the fields may then hold the nearest record, which the caller
// discards. Each validation opens its file on entry and closes it (counted)
// before it returns; the list, a modal window on the caller's thread, reads
// the file the validation opened.
//
// LookupList is the list's logic without a screen: its rows, colours by mark,
// caption, help topic, slots, mark keys, type-ahead locator and, for persons,
// the sort order of the two tabs.
#pragma once

#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/ui/listengine.h"

// Sections (35 characters: the number as two digits, a blank, the name),
// threads (the 50-character heading) and indexed words (40 characters):
// the identifier and the count out, the field in and out.
uint8_t ValidateSection(uint32_t& id, int32_t size, std::string& field, int32_t& count,
                        uint8_t forceList);
uint8_t ValidateThread(uint32_t& id, int32_t size, std::string& field, int32_t& count,
                       uint8_t forceList);
uint8_t ValidateWord(uint32_t& id, int32_t size, std::string& field, int32_t& count,
                     uint8_t forceList);
// Persons, by last name: the identifier in and out (a person chosen before
// stays while its names stand in the fields), the last and first name in
// and out, the received and sent counts out. A first-name size of 1 or less
// is a caller that keeps no first name: it takes no part in the test.
uint8_t ValidatePerson(uint32_t& id, uint8_t forceList, int32_t lastSize, std::string& last,
                       uint32_t& received, uint32_t& sent, std::string& first,
                       int32_t firstSize);

// The lookup windows the validations open: 1 when a row was taken (the
// fields hold its record), 0 when cancelled. GlobalResponse is 1 or 2.
uint8_t LookupSection(uint32_t& id, int32_t size, std::string& field, int32_t& count);
uint8_t LookupThread(uint32_t& id, int32_t size, std::string& field, int32_t& count);
uint8_t LookupWord(uint32_t& id, int32_t size, std::string& field, int32_t& count);
uint8_t LookupPerson(uint32_t& id, int32_t lastSize, std::string& last, int32_t firstSize,
                     uint32_t& received, uint32_t& sent, std::string& first);

namespace v32 {

enum class LookupKind : uint8_t { Section = 1, Thread, Word, Person };

// In place of the lookup windows (tests): called with the kind when a
// validation would open its list, which would open at the record in the
// file's buffer; its result is the list's. None: the windows open.
using LookupWindowHook = std::function<uint8_t(LookupKind kind)>;
void setLookupWindowHook(LookupWindowHook hook);

// Where the list of the last validation opens: the position of the record
// in the buffer, 0 when the buffer holds a cleared record (the list then
// opens at its key values).
int64_t lookupStartPosition();

// What a row keeps besides its cells.
struct LookupRowData {
  uint32_t id = 0;     // SECSYSID, THREADNUMBER, WORDID or PERSONID
  uint8_t status = 0;  // the record's PurgeMark
};

enum LookupSort : uint8_t { SortByName = 1, SortByAddress = 2 };

class LookupList {
 public:
  // The columns and the colours for keep and delete; the file must be open.
  explicit LookupList(LookupKind kind, rt::ui::ListEngine* engine = nullptr);
  ~LookupList();
  LookupList(const LookupList&) = delete;
  LookupList& operator=(const LookupList&) = delete;

  LookupKind kind() const { return kind_; }
  rt::ui::ListEngine& list() { return *list_; }
  std::string caption() const;     // " <database> Sections [<records>]", ...
  std::string helpTopic() const;
  std::string statusText() const;  // "List of Sections", ...
  uint8_t positionSlot() const;    // of the first window position table
  uint8_t listSlot() const;        // of the list column table
  QSize minimumSizeDu() const;

  // The first page: at the record in the buffer (lookupStartPosition()),
  // the word list always at its first word; the person list at the person
  // `personId` when it is not 0 (at the first person when it is gone).
  void open(uint32_t personId = 0);

  // Persons: 1 by last name, 2 by address; the list stays on the selected
  // person, or starts at the first of the new order (`fromTop`). The
  // type-ahead starts anew.
  uint8_t sortOrder() const { return sort_; }
  void setSortOrder(uint8_t order, bool fromTop = false);

  // Whether the mark keys mark (sections, threads; persons of a mail database).
  bool marksOffered() const;
  // The mark keys: 0 normal, 1 keep, 2 delete for the selected row; true
  // when the mark was written (the row shows it at once).
  bool mark(uint8_t mark);
  // A key typed in the list (window key code, Shift +256): true when the
  // locator took it and the list moved to the first row at or after it.
  bool typeAhead(int32_t keyCode);

  // Enter or a double click: the selected row's record is read again into
  // the file's buffer; false on an empty page.
  bool take();
  uint8_t result() const { return result_; }
  uint8_t response() const { return response_; }

 private:
  rt::ui::Fill fillRow(rt::ui::ListRow& row);
  void colour(rt::ui::ListRow& row, uint8_t status) const;
  void setSource();
  rt::RecordFile& file() const;

  LookupKind kind_;
  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  int32_t keepColor_ = 0, deleteColor_ = 0;
  uint8_t sort_ = SortByName;
  uint8_t result_ = 0;
  uint8_t response_ = 2;
  std::string locator_;
};

// Fills the caller's fields from the record in the file's buffer, as the
// validations and the lists do.
void fillSectionFields(uint32_t& id, int32_t size, std::string& field, int32_t& count);
void fillThreadFields(uint32_t& id, int32_t size, std::string& field, int32_t& count);
void fillWordFields(uint32_t& id, int32_t size, std::string& field, int32_t& count);
void fillPersonFields(uint32_t& id, int32_t lastSize, std::string& last, uint32_t& received,
                      uint32_t& sent, std::string& first, int32_t firstSize);
// The name a section shows: its number as two digits, a blank and its name.
std::string sectionName();

}  // namespace v32
