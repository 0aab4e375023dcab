// The directory settings (AutoPath, control record 4) and the word-index
// options (LPVars, control record 10, with the word-rule tables of records
// 11 to 16). The start-up loads both once and copies the directories into
// Mem.TempDir, Mem.FileDir and MasIdxPath; the path dialog, the start-up
// wizard and the preferences change and save them.
//
// A directory item holds 100 characters. A longer path is refused where it
// is given (with a box that says so) and never cut.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/text/str.h"

// AutoPath items.
enum DirectoryItem : uint8_t {
  DirTemp = 17,  // temporary directory; created as Mem.Net + "/TEMP"
  DirData = 18,  // data top directory (parent of the database directories); created as Mem.Net
};

// LPVars items (what each does belongs to the word index).
enum WordOptionItem : uint8_t {
  WordIndexPath = 44,       // word-index top directory, STRING(100); created as Mem.FileDir
  WordIndexNumbers = 49,    // BYTE, default 1: index numbers
  WordSearchPause = 50,     // LONG, default 10000: records searched before the search pauses
  WordForumFooters = 51,    // BYTE, default 0: index the footers of forum messages
  WordNewsFooters = 52,     // BYTE, default 0: index the footers of newsgroup articles
  WordForumStopWords = 53,  // BYTE, default 1: common words to the stop list, forum
  WordNewsStopWords = 54,   // BYTE, default 1: the same, newsgroups
  WordMailStopWords = 55,   // BYTE, default 1: the same, mail
  WordOptionsCreated = 56,  // BYTE, set to 1 when the record is created
};

enum DirectoryOp : uint8_t {
  DirLoad = 1,
  DirSet = 2,  // memory only
  DirGet = 3,
  DirSave = 4,
};

#pragma pack(push, 1)

// The area of control record 4.
struct DirectoryArea {
  rt::Str<100> TEMPDIR;  //   0  item 17
  rt::Str<100> DATADIR;  // 100  item 18
};
static_assert(sizeof(DirectoryArea) == 200);

// The area of control record 10.
struct WordOptionsArea {
  rt::Str<100> INDEXPATH;    //   0  item 44
  uint8_t INDEXNUMBERS;      // 100  item 49
  int32_t SEARCHPAUSE;       // 101  item 50
  uint8_t FORUMFOOTERS;      // 105  item 51
  uint8_t NEWSFOOTERS;       // 106  item 52
  uint8_t FORUMSTOPWORDS;    // 107  item 53
  uint8_t NEWSSTOPWORDS;     // 108  item 54
  uint8_t MAILSTOPWORDS;     // 109  item 55
  uint8_t CREATED;           // 110  item 56
  uint8_t RESERVED[89];      // 111
};
static_assert(sizeof(WordOptionsArea) == 200);

#pragma pack(pop)

// Directories. Load: reads record 4 (a record that cannot be read gives
// empty items) or, when it is missing, adds it with Mem.Net + "/TEMP" and
// Mem.Net (a default longer than its 100 characters is left empty rather
// than cut). Set and get: item 17 or 18 from or into text; another item
// stops the program ("Internal Error - invalid xType"). Save: rewrites
// record 4 under a hold. Returns 1; 0 when a save could not write (after
// the "Fatal Error!" box) or a path given to set is too long (the item keeps
// its value). A save whose record cannot be held writes nothing and gives 1.
uint8_t AutoPath(uint8_t op, uint8_t item, std::string& text);

// Word-index options. Load: first LoadWordRules; then reads record 10 (a
// record that cannot be read gives a blank area) or, when it is missing,
// adds it with every default; when item 49 then holds a blank, items 49 to
// 55 take their defaults in memory. Set and get: item 44 through text, 50
// through the LONG, 49 and 51-56 through the BYTE; another item stops the
// program. Save: rewrites record 10 under a hold, then SaveWordRules.
// Results as for AutoPath.
uint8_t LPVars(uint8_t op, uint8_t item, std::string& text, uint8_t& byteValue,
               int32_t& longValue);
