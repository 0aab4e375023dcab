// The address book writer: every person of the active database written as
// an address book file for another program, in one of the four export
// layouts (TAPCIS, Eudora, Unix RFC822, OzWin II), into the temporary
// directory.
//
// The entries are pure functions of a person (addressBookEntry); the run
// (AddressBookRun) walks Person by name, one person a step, so that a
// window can drive it from its timer with a progress text and an Abort
// button. The bytes go out in blocks of 10000 and entries are packed into
// them without separators; a run ended early (Abort, the window closed)
// writes the block it holds, so the file always ends at an entry boundary.
// Which layouts each kind of database offers, the one remembered for each
// kind and the names proposed for address books are here too, for the
// export windows (address books and message sets). The file lies in the
// temporary directory under a plain file name (outputnames.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vmfil32/export/export_layouts.h"

namespace rt {
class Cursor;
class RawFile;
}  // namespace rt

namespace vm::exporting {

inline constexpr std::size_t kAddressBlockSize = 10000;
inline constexpr std::size_t kAddressNameSize = 40;
inline constexpr std::string_view kDefaultAddressBook = "Address.Txt";

// The entry of one person in the layout; empty when the person is left out
// (no address: nothing another program could send to).
std::string addressBookEntry(const Party& person, int32_t format);

// The layouts offered for a kind of database (KindForum, KindMail,
// KindNewsgroup), in list order, with their list texts.
struct FormatChoice {
  int32_t format;
  const char* text;
};
std::vector<FormatChoice> exportFormats(uint8_t kind);
// The file name proposed for a layout.
std::string proposedAddressBook(int32_t format);
// The layout stored for the kind (settings 61-63), or the kind's default
// (TAPCIS, for newsgroups Unix RFC822) when none it offers is stored.
int32_t storedExportFormat(uint8_t kind);
void storeExportFormat(uint8_t kind, int32_t format);

// How a run ended.
struct AddressBookResult {
  enum Status : uint8_t {
    Running,    // started, not yet ended
    Written,    // every person walked, the file complete
    Aborted,    // stopped early; the file holds whole entries only
    NoPersons,  // the database holds no person: no file made
    Unavailable,  // Person is held by another program or cannot be made (the open's box said so): no file made
    Refused,    // the name is no plain file name: nothing made (reason: why)
    Failed,     // the file could not be made or written (path, reason)
  };
  Status status = Running;
  int32_t persons = 0;  // persons walked (left-out ones too)
  int32_t entries = 0;  // entries written
  std::string path, reason;
};

// One run over Person. Person is opened (counted) by start() and closed by
// finish(); the destructor finishes a run still going.
class AddressBookRun {
 public:
  AddressBookRun();
  ~AddressBookRun();
  AddressBookRun(const AddressBookRun&) = delete;
  AddressBookRun& operator=(const AddressBookRun&) = delete;

  // Opens Person and creates the file (an empty name takes "Address.Txt");
  // false when the name is refused, Person cannot be opened or read, there
  // is nothing to do or the file cannot be made (result()).
  bool start(int32_t format, std::string_view fileName);
  // Handles one person; false once the run has ended (result()).
  bool step();
  // Ends the run early (or completes the end): writes the block held, closes
  // the file and Person. A run not yet complete counts as aborted.
  void finish();
  bool running() const { return running_; }
  const AddressBookResult& result() const { return result_; }
  // The progress text: the persons walked and " msg".
  std::string progressText() const;

 private:
  bool put(std::string_view entry);
  bool flush();
  void fail();
  void end(AddressBookResult::Status status);

  int32_t format_ = FormatTapcis;
  bool running_ = false, personOpen_ = false;
  std::string block_;
  std::unique_ptr<rt::RawFile> file_;
  std::unique_ptr<rt::Cursor> walk_;
  AddressBookResult result_;
};

}  // namespace vm::exporting
