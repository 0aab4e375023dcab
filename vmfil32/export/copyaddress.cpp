/*
 * Turns person records into the entries of an address book file and keeps the export layouts that
 * each kind of database may use. A run opens with start(), which refuses a bad name before it
 * touches any file. Each step() then reads one person by name, has the entry built and hands it to
 * put(), which fills block_ until flush() appends it to the file. Once the walk is running,
 * completion, failure and early stop all go through end(), which releases the cursor, the file and
 * Person and settles the status.
 */
#include "vmfil32/export/copyaddress.h"

#include "runtime/records/error.h"
#include "runtime/records/rawfile.h"
#include "runtime/records/recordfile.h"
#include "runtime/text/str.h"
#include "vmfil32/formats/codepages.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/outputnames.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"

namespace vm::exporting {
namespace {

// With one name part missing the other stands alone, without a blank; with both missing the result
// is empty.
std::string displayName(const Party& p) {
  if (!p.first.empty() && !p.last.empty()) return p.first + " " + p.last;
  return p.last.empty() ? p.first : p.last;
}

// The address as the forum-reader layouts show it.
std::string serviceAddress(const std::string& a) {
  return a.find('@') != std::string::npos ? "INTERNET:" + a : a;
}

// The address with the full name before it, as the internet layouts show it.
std::string namedAddress(const Party& p) {
  const std::string a = internetAddress(p.address, true);
  // A first name without a last name is not shown. The quotes appear only when both parts are
  // there: Ann and Lee give "Ann Lee" in quotes, Lee alone stays bare.
  if (p.last.empty()) return a;
  if (p.first.empty()) return p.last + " " + a;
  return "\"" + p.first + " " + p.last + "\" " + a;
}

uint8_t formatItem(uint8_t kind) {
  return kind == KindMail ? CfgMailExport : kind == KindNewsgroup ? CfgNewsExport : CfgForumExport;
}

}  // namespace

std::string addressBookEntry(const Party& person, int32_t format) {
  if (person.address.empty()) return {};
  switch (format) {
    case FormatEudora:
      return "alias " + namedAddress(person) + "\r\n";
    case FormatUnix:
      return namedAddress(person) + "\r\n";
    // Two strings, each led by its length in one byte, then two zero bytes: a name of 7 and an
    // address of 5 characters make 1+7+1+5+2 = 16 bytes.
    case FormatOzWin: {
      const std::string n = displayName(person), e = serviceAddress(person.address);
      std::string out(1, static_cast<char>(n.size()));
      out += n;
      out += static_cast<char>(e.size());
      out += e;
      out.append(2, '\0');
      return out;
    }
    // TAPCIS, and any format value not named above. Only this layout is converted to the OEM code
    // page.
    default: {
      std::string out = displayName(person) + " " + serviceAddress(person.address) + "|\r\n";
      AnsiToOem(out);
      return out;
    }
  }
}

std::vector<FormatChoice> exportFormats(uint8_t kind) {
  if (kind == KindMail)
    return {{FormatEudora, "Eudora"}, {FormatOzWin, "OzWin II"}, {FormatTapcis, "TAPCIS"}, {FormatUnix, "Unix RFC822"}};
  if (kind == KindNewsgroup) return {{FormatUnix, "Unix RFC822"}};
  return {{FormatOzWin, "OzWin II"}, {FormatTapcis, "TAPCIS"}};
}

std::string proposedAddressBook(int32_t format) {
  return format == FormatOzWin ? "Address.Ab" : std::string(kDefaultAddressBook);
}

int32_t storedExportFormat(uint8_t kind) {
  int32_t value = 0;
  std::string unused;
  Konfig(KonfigGet3, formatItem(kind), value, unused);
  // A stored layout counts only if this kind offers it: Eudora stored for a forum gives TAPCIS.
  const std::vector<FormatChoice> offered = exportFormats(kind);
  for (const FormatChoice& c : offered)
    if (c.format == value) return value;
  return kind == KindNewsgroup ? FormatUnix : FormatTapcis;
}

void storeExportFormat(uint8_t kind, int32_t format) {
  std::string unused;
  Konfig(KonfigSet3, formatItem(kind), format, unused);
}

AddressBookRun::AddressBookRun() : file_(std::make_unique<rt::RawFile>()) {}

AddressBookRun::~AddressBookRun() { finish(); }

bool AddressBookRun::start(int32_t format, std::string_view fileName) {
  // Must come before result_ is reset, because ending a previous run writes its status there.
  finish();
  result_ = {};
  format_ = format;
  block_.clear();
  std::string name = rt::clip(fileName.substr(0, std::min(fileName.size(), kAddressNameSize)));
  if (name.empty()) name = kDefaultAddressBook;
  result_.path = vm::temporaryFilePath(name);
  result_.reason = vm::fileNameRefusal(name);
  if (!result_.reason.empty()) {
    result_.status = AddressBookResult::Refused;
    return false;
  }
  OP_CLOSE(OpOpenShared, FnPerson);
  if (vm::openRefused()) {
    result_.status = AddressBookResult::Unavailable;
    return false;
  }
  personOpen_ = true;
  // Checked before the file is created, so a database without persons leaves an existing file of
  // that name alone.
  const int persons = Person.hasRecords();
  if (persons <= 0) {
    // A file that cannot be read is no empty one.
    if (persons < 0)
      fail();
    else
      end(AddressBookResult::NoPersons);
    return false;
  }
  if (rt::RawFile::create(result_.path) != 0 || file_->open(result_.path, rt::RawFile::ReadWrite) != 0) {
    fail();
    return false;
  }
  walk_ = std::make_unique<rt::Cursor>(Person, &PER_NameKey);
  walk_->toStart();
  running_ = true;
  return true;
}

bool AddressBookRun::step() {
  if (!running_) return false;
  rt::Row row;
  if (walk_->next(row) != 0) {
    // end() throws block_ away, so the rest is written first. If that fails, fail() has already
    // ended the run.
    if (flush()) end(AddressBookResult::Written);
    return false;
  }
  ++result_.persons;
  const auto* p = reinterpret_cast<const PersonRecord*>(row.image.data());
  const std::string entry = addressBookEntry({p->LASTNAME.clip(), p->FIRSTNAME.clip(), p->ADDRESS.clip()}, format_);
  if (entry.empty()) return true;
  return put(entry);
}

// An entry may straddle two blocks: with 9990 bytes held, 30 more fill the block with 10, flush it
// and leave 20. Flushing as soon as the block is full keeps room above zero, so the loop always
// advances.
bool AddressBookRun::put(std::string_view entry) {
  ++result_.entries;
  while (!entry.empty()) {
    const std::size_t room = kAddressBlockSize - block_.size();
    block_.append(entry.substr(0, room));
    entry.remove_prefix(std::min(room, entry.size()));
    if (block_.size() == kAddressBlockSize && !flush()) return false;
  }
  return true;
}

bool AddressBookRun::flush() {
  if (block_.empty()) return true;
  if (file_->append(block_.data(), static_cast<int>(block_.size())) != 0) {
    fail();
    return false;
  }
  block_.clear();
  return true;
}

void AddressBookRun::fail() {
  // The error is read before end() closes the files.
  result_.reason = rt::errorText();
  if (result_.reason.empty()) result_.reason = "error " + std::to_string(rt::errorCode());
  end(AddressBookResult::Failed);
}

void AddressBookRun::finish() {
  if (running_) {
    if (flush()) end(AddressBookResult::Aborted);
  }
  // Repeats the status already set, so a second call, or one after fail(), changes nothing.
  end(result_.status);
}

void AddressBookRun::end(AddressBookResult::Status status) {
  running_ = false;
  walk_.reset();
  block_.clear();
  // A failed close turns any other outcome into Failed, while an earlier failure keeps its own
  // reason.
  if (file_->isOpen() && file_->close() != 0 && status != AddressBookResult::Failed) {
    result_.reason = rt::errorText();
    status = AddressBookResult::Failed;
  }
  if (personOpen_) OP_CLOSE(OpCloseCounted, FnPerson);
  personOpen_ = false;
  result_.status = status;
}

std::string AddressBookRun::progressText() const { return std::to_string(result_.persons) + " msg"; }

}  // namespace vm::exporting
