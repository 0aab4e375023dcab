/*
 * Checks the table of import file types against a second copy kept here, by number, name and
 * default mask. ImportFileTypes fills a list and gives the name of one type, importTypeName and
 * importTypeNumber translate both ways, and DefaultFileMask writes into the shared ImportMasks.
 * The tests put old text into the outputs first, so that a value left untouched can be told from
 * one that was set.
 */
#include "vmfil32/import/filetypes.h"

#include <gtest/gtest.h>

#include <string>

#include "vmfil32/import/request.h"

namespace {

// One expected row; its place in kTypes must equal its place in the filled list, because the test
// compares them by index.
struct TypeCase {
  int number;
  const char* name;
  const char* masks;
};

// The names are part of the interface (the engine dispatches on them), byte for byte.
const TypeCase kTypes[] = {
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
};

TEST(ImportFileTypes, ListTheThirtyOneTypesInSlotOrderWithTheirNamesAndMasks) {
  ImportTypeList list;
  std::string name = "left over";
  ImportFileTypes(14, name, list);
  EXPECT_EQ(name, "OzWin II");
  ASSERT_EQ(list.size(), std::size(kTypes));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TypeCase& t = kTypes[i];
    SCOPED_TRACE(t.name);
    EXPECT_EQ(list[i].TYPENUMBER, t.number);
    EXPECT_EQ(list[i].TYPESTRING.clip(), t.name);
    EXPECT_EQ(vm::import::importTypeName(t.number), t.name);
    EXPECT_EQ(vm::import::importTypeNumber(t.name), t.number);
    // Set again for each type, so a mask left from the type before cannot pass for this one.
    ImportMasks = "previous";
    DefaultFileMask(t.number);
    EXPECT_EQ(ImportMasks.clip(), t.masks);
  }
  EXPECT_EQ(kDefaultImportType, 17);
}

TEST(ImportFileTypes, ReservedSlotsAndUnknownNumbersHaveNoNameNoMaskAndNoRow) {
  // Values on both sides of the named range 1 to 31, with 32 just past its end.
  for (int type : {0, 32, 35, 36, 255, -1}) {
    SCOPED_TRACE(type);
    ImportTypeList list;
    std::string name = "left over";
    ImportFileTypes(type, name, list);
    // The list is filled in full even when the number asked for has no name.
    EXPECT_EQ(list.size(), 31u);
    EXPECT_EQ(name, "");
    for (const ImportTypeRow& row : list) EXPECT_NE(row.TYPESTRING.clip(), "Reserv");
    ImportMasks = "*.KEEP";
    DefaultFileMask(type);
    // A number without a mask leaves the user's text as it was, while the name above is blanked.
    EXPECT_EQ(ImportMasks.clip(), "*.KEEP");
    EXPECT_EQ(vm::import::importTypeName(type), "");
  }
  // Names are matched exactly, trailing blanks aside.
  EXPECT_EQ(vm::import::importTypeNumber("WinCIM   "), 17);
  EXPECT_EQ(vm::import::importTypeNumber("wincim"), 0);
  EXPECT_EQ(vm::import::importTypeNumber("Reserv"), 0);
  EXPECT_EQ(vm::import::importTypeNumber(""), 0);
}

TEST(ImportFileTypes, SortedListsAreAlphabeticalWithoutRegardToCase) {
  ImportTypeList list;
  std::string name;
  ImportFileTypes(17, name, list);
  vm::import::sortByName(list);
  EXPECT_EQ(list.front().TYPESTRING.clip(), "Agent Mail");
  EXPECT_EQ(list.back().TYPESTRING.clip(), "WinCIM");
  std::vector<std::string> c;
  for (const ImportTypeRow& row : list)
    if (row.TYPESTRING[0] == 'C') c.push_back(row.TYPESTRING.clip());
  // Byte order would put "CSNav" before "CompuServe 3.x", since "S" sorts before "o"; without
  // case, "o" comes before "s".
  EXPECT_EQ(c, (std::vector<std::string>{"CISCOMM", "CompuServe 3.x", "CSNav"}));
}

}  // namespace
