// The import file types: one table, one row per type, says all that the
// program knows of a type: its number and name, its default file masks,
// the message kinds it brings and the selection methods it starts with,
// how the wizard, the engine and the header parsers treat it, and the
// reader that converts its files. The number is what import procedures
// and the settings store; the names are listed in the drop-down lists and
// passed to the import window in ImportTypeName, and are spelt exactly as
// in the table. Slots 32 to 35 are reserved and never listed. Adding a
// type is one row here beside its reader's own files.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/str.h"
#include "vmfil32/formats/source_headers.h"

enum ImportFileType : uint8_t {
  TypeAutosig = 1,         // "AUTOSIG"
  TypeCiscomm = 2,         // "CISCOMM"
  TypeCompuServe3 = 3,     // "CompuServe 3.x"
  TypeCsNav = 4,           // "CSNav"
  TypeDosCim = 5,          // "DOSCIM"
  TypeEudora = 6,          // "Eudora"
  TypeGoldenCompass = 7,   // "GoldenCompass"
  TypeIeMail = 8,          // "IE Mail"
  TypeIeNews = 9,          // "IE News"
  TypeNavCis16 = 10,       // "NavCIS 1.6x"
  TypeNavCis17 = 11,       // "NavCIS 1.7x-"
  TypeOzCis = 12,          // "OzCIS"
  TypeOzWin1 = 13,         // "OzWin I"
  TypeOzWin2 = 14,         // "OzWin II"
  TypeTapcis5 = 15,        // "TAPCIS 5.x"
  TypeVirtualAccess = 16,  // "VirtualAccess"
  TypeWinCim = 17,         // "WinCIM"
  TypeAgentNews = 18,      // "Agent News"
  TypeTapcis6 = 19,        // "TAPCIS 6.x"
  TypePegasus = 20,        // "Pegasus"
  TypeNetscapeNews = 21,   // "Netscape News"
  TypeNetscapeMail = 22,   // "Netscape Mail"
  TypeOutlookMail = 23,    // "Outlook Express Mail"
  TypeOutlookNews = 24,    // "Outlook Express News"
  TypeNavCisSave = 25,     // "NavCIS Save format"
  TypeUnixMail = 26,       // "Unix Mail"
  TypeBeckyMail = 27,      // "Becky Mail"
  TypeUnixNews = 28,       // "Unix News"
  TypeGravity = 29,        // "Gravity"
  TypeAgentMail = 30,      // "Agent Mail"
  TypeOui = 31,            // "OUI"
  TypeLastSlot = 35,       // slots 32 to 35: "Reserv"
};

// The type wherever none is set (settings item 12 defaults to it).
constexpr uint8_t kDefaultImportType = TypeWinCim;

// One row of a type list: the name (22 characters) and the number.
struct ImportTypeRow {
  rt::Str<22> TYPESTRING;
  uint8_t TYPENUMBER = 0;
};
using ImportTypeList = std::vector<ImportTypeRow>;

// Empties the list and adds one row per listed slot, in slot order (31
// rows: the reserved slots are left out). `name` is cleared and receives
// the name (without trailing blanks) of the row whose number is `type`;
// it stays empty when no row has it. Callers sort the list by name.
void ImportFileTypes(int32_t type, std::string& name, ImportTypeList& list);

// Writes the default mask(s) of the type into ImportMasks, replacing them;
// a type without a table entry (0, 32 and above) leaves ImportMasks as it is.
void DefaultFileMask(int32_t type);

namespace vm::import {

class SourceReader;

enum MessageKindBit : uint8_t {
  MailBit = 1,
  ForumBit = 2,
  NewsBit = 4,
};

// The message kinds a type delivers and what a new import definition of
// the type starts with: the kinds ticked, the selection method (the Import
// Wizard's and a predefined procedure's), and whether the message filter
// can be chosen. The Import Wizard and the import procedure form read it.
struct TypeKinds {
  uint8_t offered;          // the kinds that can be chosen (MessageKindBit)
  uint8_t ticked;           // ticked for a new definition
  uint8_t wizardMethod;     // ImportSelection of the wizard
  uint8_t procedureMethod;  // ImportSelection of a new procedure
  bool filter;              // " Import no messages" can be chosen
};

// A new reader for the files of a type, given the type's name (a reader
// of several types picks its variant by it); nullptr when it has none.
using ReaderMaker = std::unique_ptr<SourceReader> (*)(std::string_view typeName);

// One import type.
struct ImportType {
  uint8_t number = 0;
  const char* name = "";   // at most 22 characters
  const char* masks = "";  // the default mask(s), ";" between two
  TypeKinds kinds{};
  // A capture type whose files do not say which forum they belong to: the
  // user names the forum database.
  bool namedTarget = false;
  // Always selected file by file (the selection method cannot be chosen).
  bool fileByFile = false;
  // The import window's bar covers the current file alone, not all files.
  bool perFileProgress = false;
  // The reader's calls get the kind of the target (2 mail, else 1 forum)
  // from the first call on.
  bool targetKindCalls = false;
  // A record of its table that cannot be read counts as skipped, instead
  // of the warning that ends the table after five.
  bool badRecordsSkipped = false;
  // The name that warning gives the table's file ("NavCIS"); "": the table
  // ends without a box.
  const char* badRecordsFile = "";
  // The request code the import window starts with (GlobalRequest), 0 for none.
  int32_t request = 0;
  // What its message headers are like, for the header parsers.
  SourceHeaders headers{};
  ReaderMaker reader = nullptr;
};

// Every listed type, in slot order.
std::span<const ImportType> importTypes();
// The row of a listed type; nullptr for any other number.
const ImportType* importType(int32_t type);
// The row of a listed type by its exact name (trailing blanks aside); nullptr for none.
const ImportType* importTypeNamed(std::string_view name);

// The name of a listed type without trailing blanks; "" for any other number.
std::string_view importTypeName(int32_t type);
// The number of a listed type by its exact name (trailing blanks aside); 0 for none.
uint8_t importTypeNumber(std::string_view name);
// Sorts a type list by name without regard to case, as the drop-down lists show it.
void sortByName(ImportTypeList& list);

// The kinds of a type; a number outside the table gets those of the mail
// programs.
const TypeKinds& typeKinds(int32_t type);
// The capture types whose files do not say which forum they belong to.
bool namedTargetType(int32_t type);
// The types always selected file by file.
bool fileOnlyType(int32_t type);

}  // namespace vm::import
