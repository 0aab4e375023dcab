// The import file types: the number of each source type selects the reader
// of one other program's message files. The names are part of the
// interface (the engine and the wizard dispatch on them) and are spelt
// exactly as in the table; slots 32 to 35 are reserved and never listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/str.h"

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

// The name of a listed type without trailing blanks; "" for any other number.
std::string_view importTypeName(int32_t type);
// The number of a listed type by its exact name (trailing blanks aside); 0 for none.
uint8_t importTypeNumber(std::string_view name);
// Sorts a type list by name without regard to case, as the drop-down lists show it.
void sortByName(ImportTypeList& list);

}  // namespace vm::import
