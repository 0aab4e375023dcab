#include "vmfil32/import/filetypes.h"

#include <algorithm>

#include "runtime/text/upper.h"
#include "vmfil32/import/request.h"

namespace {

struct Slot {
  uint8_t number;
  const char* name;   // at most 22 characters
  const char* masks;  // "" for the reserved slots
};

// Slot order is number order; the type list keeps it.
constexpr Slot kSlots[] = {
    {1, "AUTOSIG", "*.ATO"},
    {2, "CISCOMM", "*.DBF"},
    {3, "CompuServe 3.x", "FCABINET.DAT"},
    {4, "CSNav", "*.THD;*.MSG;*.PLX"},
    {5, "DOSCIM", "*.THD;*.MSG;*.PLX"},
    {6, "Eudora", "*.MBX"},
    {7, "GoldenCompass", "*.MSG"},
    {8, "IE Mail", "*.MBX"},
    {9, "IE News", "*.NCH"},
    {10, "NavCIS 1.6x", "RECV.DBF"},
    {11, "NavCIS 1.7x-", "HRECV.DBF"},
    {12, "OzCIS", "*.MSG;*.PRG;*.OBS"},
    {13, "OzWin I", "*.MSG;*.PRG;*.OBS"},
    {14, "OzWin II", "*.MSG;*.PRG;*.OBS"},
    {15, "TAPCIS 5.x", "*.MSG;*.OLD"},
    {16, "VirtualAccess", "*."},
    {17, "WinCIM", "*.THD;*.MSG;*.PLX"},
    {18, "Agent News", "*.*"},
    {19, "TAPCIS 6.x", "*.MSG;*.OLD"},
    {20, "Pegasus", "*.PMM"},
    {21, "Netscape News", "*.SNM"},
    {22, "Netscape Mail", "*.*"},
    {23, "Outlook Express Mail", "*.MBX"},
    {24, "Outlook Express News", "*.NCH"},
    {25, "NavCIS Save format", "*.SAV"},
    {26, "Unix Mail", "*.*"},
    {27, "Becky Mail", "*.MBX"},
    {28, "Unix News", "*.*"},
    {29, "Gravity", "*.*"},
    {30, "Agent Mail", "*.*"},
    {31, "OUI", "MESSAGE.DBF"},
    {32, "Reserv", ""},
    {33, "Reserv", ""},
    {34, "Reserv", ""},
    {35, "Reserv", ""},
};
static_assert(std::size(kSlots) == TypeLastSlot);

bool reserved(const Slot& s) { return std::string_view(s.name).starts_with("Reserv"); }

const Slot* listedSlot(int32_t type) {
  for (const Slot& s : kSlots)
    if (s.number == type && !reserved(s)) return &s;
  return nullptr;
}

}  // namespace

void ImportFileTypes(int32_t type, std::string& name, ImportTypeList& list) {
  list.clear();
  name.clear();
  for (const Slot& s : kSlots) {
    if (reserved(s)) continue;
    ImportTypeRow row;
    row.TYPESTRING = s.name;
    row.TYPENUMBER = s.number;
    list.push_back(row);
    if (s.number == type) name = s.name;
  }
}

void DefaultFileMask(int32_t type) {
  if (const Slot* s = listedSlot(type)) ImportMasks = s->masks;
}

namespace vm::import {

std::string_view importTypeName(int32_t type) {
  const Slot* s = listedSlot(type);
  return s ? std::string_view(s->name) : std::string_view();
}

uint8_t importTypeNumber(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (const Slot& s : kSlots)
    if (!reserved(s) && name == s.name) return s.number;
  return 0;
}

void sortByName(ImportTypeList& list) {
  std::stable_sort(list.begin(), list.end(), [](const ImportTypeRow& a, const ImportTypeRow& b) {
    return rt::compareNoCase(a.TYPESTRING.view(), b.TYPESTRING.view()) < 0;
  });
}

}  // namespace vm::import
