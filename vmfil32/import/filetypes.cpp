/*
 * Holds a compile-time table with one row per import type and answers questions about a type from
 * it. Lookups by number index the table directly, lookups by name search it, and the smaller
 * queries build on these two with a fallback for an unknown type: an empty name, 0, false, or the
 * mail kinds. The table is constant and lives as long as the program, so pointers, references and
 * views into it stay valid. The functions outside the namespace fill a type list from it and write
 * default masks into ImportMasks.
 */
#include "vmfil32/import/filetypes.h"

#include <algorithm>

#include "runtime/text/upper.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/globals.h"

namespace vm::import {
namespace {

// What the types of each group offer and start with.
// The capture types: mail or forum messages, into the database the user names.
constexpr TypeKinds kCapture{MailBit | ForumBit, ForumBit, SelectFiles, SelectFiles, false};
// The filing cabinets read by directory.
constexpr TypeKinds kCabinet{MailBit | ForumBit, MailBit | ForumBit, SelectDirectory, SelectTree, true};
// Mail and forum messages of files picked one by one.
constexpr TypeKinds kMailAndForum{MailBit | ForumBit, MailBit | ForumBit, SelectFiles, SelectFiles, true};
// News alone, picked by file both in the wizard and in a new procedure; the last value lets the
// message filter be chosen.
constexpr TypeKinds kNews{NewsBit, NewsBit, SelectFiles, SelectFiles, true};
// All three kinds, 1 + 2 + 4 = 7. The wizard starts with files, but a new procedure starts with a
// directory tree.
constexpr TypeKinds kAllKinds{MailBit | ForumBit | NewsBit, MailBit | ForumBit | NewsBit, SelectFiles, SelectTree,
                              true};
// Bits 1 and 4 make 5, so forum messages cannot be chosen for a type with these kinds.
constexpr TypeKinds kMailAndNews{MailBit | NewsBit, MailBit | NewsBit, SelectFiles, SelectFiles, true};
// The mail programs.
constexpr TypeKinds kMail{MailBit, MailBit, SelectFiles, SelectFiles, false};

// Sets one flag and leaves the other header traits at their defaults. Not all news types use it:
// the Netscape News row keeps the defaults.
constexpr SourceHeaders kNewsreader{.internetAddresses = true};

// Slot order is number order; the type lists keep it.
constexpr ImportType kTypes[] = {
    {.number = TypeAutosig, .name = "AUTOSIG", .masks = "*.ATO", .kinds = kCapture, .namedTarget = true,
     .fileByFile = true, .reader = makeCaptureTextReader},
    {.number = TypeCiscomm, .name = "CISCOMM", .masks = "*.DBF", .kinds = kCapture, .namedTarget = true,
     .fileByFile = true, .badRecordsSkipped = true, .reader = makeTableReader},
    {.number = TypeCompuServe3, .name = "CompuServe 3.x", .masks = "FCABINET.DAT", .kinds = kMailAndForum,
     .fileByFile = true, .perFileProgress = true, .reader = makeCs3CabinetReader},
    {.number = TypeCsNav, .name = "CSNav", .masks = "*.THD;*.MSG;*.PLX", .kinds = kCabinet,
     .reader = makeCimCabinetReader},
    {.number = TypeDosCim, .name = "DOSCIM", .masks = "*.THD;*.MSG;*.PLX", .kinds = kCabinet,
     .reader = makeCimCabinetReader},
    {.number = TypeEudora, .name = "Eudora", .masks = "*.MBX", .kinds = kMail, .reader = makeEudoraReader},
    {.number = TypeGoldenCompass, .name = "GoldenCompass", .masks = "*.MSG", .kinds = kCapture, .namedTarget = true,
     .fileByFile = true, .perFileProgress = true, .targetKindCalls = true, .reader = makeGoldenCompassReader},
    {.number = TypeIeMail, .name = "IE Mail", .masks = "*.MBX", .kinds = kMail, .reader = makeBrowserMailReader},
    {.number = TypeIeNews, .name = "IE News", .masks = "*.NCH", .kinds = kNews, .headers = kNewsreader,
     .reader = makeNewsStoreReader},
    {.number = TypeNavCis16, .name = "NavCIS 1.6x", .masks = "RECV.DBF", .kinds = kMailAndForum, .fileByFile = true,
     .badRecordsFile = "NavCIS", .request = RequestNavCis16, .reader = makeTableReader},
    {.number = TypeNavCis17, .name = "NavCIS 1.7x-", .masks = "HRECV.DBF", .kinds = kMailAndForum, .fileByFile = true,
     .badRecordsFile = "NavCIS", .request = RequestNavCis17, .reader = makeTableReader},
    {.number = TypeOzCis, .name = "OzCIS", .masks = "*.MSG;*.PRG;*.OBS", .kinds = kCapture, .namedTarget = true,
     .fileByFile = true, .reader = makeCaptureTextReader},
    {.number = TypeOzWin1, .name = "OzWin I", .masks = "*.MSG;*.PRG;*.OBS", .kinds = kMailAndForum,
     .reader = makeCaptureTextReader},
    {.number = TypeOzWin2, .name = "OzWin II", .masks = "*.MSG;*.PRG;*.OBS", .kinds = kMailAndForum,
     .reader = makeCaptureTextReader},
    {.number = TypeTapcis5, .name = "TAPCIS 5.x", .masks = "*.MSG;*.OLD", .kinds = kCapture, .namedTarget = true,
     .fileByFile = true, .reader = makeCaptureTextReader},
    {.number = TypeVirtualAccess, .name = "VirtualAccess", .masks = "*.", .kinds = kAllKinds,
     .reader = makeNewsTextReader},
    {.number = TypeWinCim, .name = "WinCIM", .masks = "*.THD;*.MSG;*.PLX", .kinds = kCabinet,
     .reader = makeCimCabinetReader},
    {.number = TypeAgentNews, .name = "Agent News", .masks = "*.*", .kinds = kNews, .headers = kNewsreader,
     .reader = makeNewsTextReader},
    {.number = TypeTapcis6, .name = "TAPCIS 6.x", .masks = "*.MSG;*.OLD", .kinds = kCapture, .namedTarget = true,
     .fileByFile = true, .reader = makeCaptureTextReader},
    {.number = TypePegasus, .name = "Pegasus", .masks = "*.PMM", .kinds = kMail, .headers = {.pegasusDates = true},
     .reader = makePegasusReader},
    {.number = TypeNetscapeNews, .name = "Netscape News", .masks = "*.SNM", .kinds = kNews,
     .reader = makeNewsStoreReader},
    {.number = TypeNetscapeMail, .name = "Netscape Mail", .masks = "*.*", .kinds = kMail,
     .reader = makeBrowserMailReader},
    {.number = TypeOutlookMail, .name = "Outlook Express Mail", .masks = "*.MBX", .kinds = kMail,
     .reader = makeBrowserMailReader},
    {.number = TypeOutlookNews, .name = "Outlook Express News", .masks = "*.NCH", .kinds = kNews,
     .headers = kNewsreader, .reader = makeNewsStoreReader},
    {.number = TypeNavCisSave, .name = "NavCIS Save format", .masks = "*.SAV", .kinds = kMailAndForum,
     .reader = makeNavCisSaveReader},
    {.number = TypeUnixMail, .name = "Unix Mail", .masks = "*.*", .kinds = kMail, .reader = makeUnixMboxReader},
    {.number = TypeBeckyMail, .name = "Becky Mail", .masks = "*.MBX", .kinds = kMail,
     .reader = makeUnixMboxReader},
    {.number = TypeUnixNews, .name = "Unix News", .masks = "*.*", .kinds = kNews, .headers = kNewsreader,
     .reader = makeNewsTextReader},
    {.number = TypeGravity, .name = "Gravity", .masks = "*.*", .kinds = kNews, .headers = kNewsreader,
     .reader = makeGravityReader},
    {.number = TypeAgentMail, .name = "Agent Mail", .masks = "*.*", .kinds = kMail,
     .reader = makeUnixMboxReader},
    {.number = TypeOui, .name = "OUI", .masks = "MESSAGE.DBF", .kinds = kMailAndNews, .fileByFile = true,
     .badRecordsFile = "OUI", .reader = makeTableReader},
};

// Index i must hold number i + 1, for example TypeWinCim (17) at index 16, because importType
// turns a number into an index without a search.
constexpr bool inSlotOrder() {
  for (std::size_t i = 0; i < std::size(kTypes); ++i)
    if (kTypes[i].number != i + 1) return false;
  return true;
}
// Stops the build when a row is missing, doubled or out of place. A new type after TypeOui also
// needs this bound moved to the new last number, otherwise a count of 32 rows would not match 31.
static_assert(std::size(kTypes) == TypeOui && inSlotOrder());

}  // namespace

std::span<const ImportType> importTypes() { return kTypes; }

// Both ends are checked before type - 1 is used as an index: 1 gives the first row and 31 the
// last, while 0, 32 and negative numbers give nullptr, which callers must test for.
const ImportType* importType(int32_t type) {
  return type >= 1 && type <= static_cast<int32_t>(std::size(kTypes)) ? &kTypes[type - 1] : nullptr;
}

// Trims blanks at the end alone, and the comparison respects case, so "WinCIM  " is found and
// "wincim" is not. An empty name finds nothing, as no row has one.
const ImportType* importTypeNamed(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (const ImportType& t : kTypes)
    if (name == t.name) return &t;
  return nullptr;
}

std::string_view importTypeName(int32_t type) {
  const ImportType* t = importType(type);
  return t ? std::string_view(t->name) : std::string_view();
}

uint8_t importTypeNumber(std::string_view name) {
  const ImportType* t = importTypeNamed(name);
  return t ? t->number : 0;
}

void sortByName(ImportTypeList& list) {
  // Comparing without case puts "Agent News" before "AUTOSIG", which a plain byte comparison would
  // reverse. The stable sort keeps names that compare equal in the order they came.
  std::stable_sort(list.begin(), list.end(), [](const ImportTypeRow& a, const ImportTypeRow& b) {
    return rt::compareNoCase(a.TYPESTRING.view(), b.TYPESTRING.view()) < 0;
  });
}

// Returns a reference to a table row's kinds or to kMail, both of static storage, so it may be
// kept. Callers cannot tell an unknown type from a mail type by it.
const TypeKinds& typeKinds(int32_t type) {
  const ImportType* t = importType(type);
  return t ? t->kinds : kMail;
}

// An unknown number gives false. In the table, the types that are true here are also true in
// fileOnlyType.
bool namedTargetType(int32_t type) {
  const ImportType* t = importType(type);
  return t && t->namedTarget;
}

bool fileOnlyType(int32_t type) {
  const ImportType* t = importType(type);
  return t && t->fileByFile;
}

}  // namespace vm::import

void ImportFileTypes(int32_t type, std::string& name, ImportTypeList& list) {
  list.clear();
  name.clear();
  for (const vm::import::ImportType& t : vm::import::importTypes()) {
    ImportTypeRow row;
    row.TYPESTRING = t.name;
    row.TYPENUMBER = t.number;
    list.push_back(row);
    // Compared as integers wider than the stored byte, so 257 does not match slot 1.
    if (t.number == type) name = t.name;
  }
}

void DefaultFileMask(int32_t type) {
  // Masks already in the buffer are overwritten, so a caller that wants to keep them must copy
  // them before the call.
  if (const vm::import::ImportType* t = vm::import::importType(type)) ImportMasks = t->masks;
}
