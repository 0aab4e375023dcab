// The settings store: the program's numbered configuration items, kept in
// library memory in three groups. Group 1 is stored in the area of control
// record 1, group 2 in that of record 9; group 3 lives in memory only. The
// start-up loads groups 1 and 2 once; afterwards every window reads items
// from memory, and the writers set items and save their group.
//
// An item stored as 0 takes its built-in default when its group is loaded,
// and the load writes the area back at once, so the defaults become stored
// values (a user can therefore never keep 0 in an item that has a default).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/text/str.h"

// Item numbers (the item argument of Konfig).
enum ConfigItem : uint8_t {
  // Group 1 (control record 1).
  CfgShowToolTips = 2,      // tool tips: 1 shown, 2 hidden; default 1
  CfgLocatorDelay = 3,      // type-ahead locator restart delay, tenths of a second; default 15
  CfgStored4 = 4,           // stored, no other use; default 1
  CfgDefaultDatabase = 6,   // FOR.ID of the database made active at start
  CfgStored9 = 9,           // stored, no other use; default 1
  CfgDateFormat = 10,       // date picture number 2, 6, 10 or 17; default 17
  CfgProgramVersion = 11,   // program version last run
  CfgImportFileType = 12,   // default import file type; default 17
  CfgTimeFormat = 13,       // time picture number 1, 3 or 7; default 7
  CfgImportPath = 14,       // default directory of import files, STRING(100), a text item
  CfgTreeFormat = 16,       // thread tree item format 1-5; default 2
  CfgMailDatabase = 19,     // default target mail database of the Import Wizard
  // Group 2 (control record 9).
  CfgTabColor = 22,         // colour of the current tab; default 255
  CfgReadOnlyColor = 23,    // background of read-only fields; default C0C0C0 hex
  CfgKeepColor = 24,        // list colour of keep-marked messages; default 800000 hex
  CfgDeleteColor = 25,      // list colour of delete-marked messages; default 255
  CfgSpeedDupElim = 26,     // job speeds 1-7, default 4: duplicate elimination
  CfgSpeedCountPurge = 27,  //   count and purge
  CfgSpeedIndexing = 28,    //   indexing
  CfgSpeedFindText = 29,    //   standard text search
  CfgSpeedImport = 30,      //   import and merge
  CfgShowTime = 32,         // 1 = report the time a job took
  CfgListFont = 33,         // fonts: name (text) and size (value); default "Arial", 8
  CfgTextFont = 34,
  CfgEntryFont = 35,
  CfgTreeFont = 36,
  CfgTreeFloating = 37,     // thread tree window floats on top
  CfgForumTab = 38,         // tab shown when a forum or newsgroup browse opens; default 1
  CfgMailTab = 39,          // tab shown when the mail browse opens; default 1
  CfgNoAutoTree = 40,       // 1 = the forum browse does not open the thread tree by itself
  CfgFrameNotMaximized = 42,  // 0 = the main frame opens maximized, 1 = at its stored place
  CfgTaskBlockFrom = 46,    // start of the daily period in which no scheduled task starts
  CfgTaskBlockTo = 47,      // end of that period (both stored times of day, one-based:
                            //   vmfil32/tasks/taskclock.h; 0 = no period)
  CfgTasksOff = 48,         // 1 = the scheduler starts no task
  CfgExitAfterTask = 57,    // 1 = end the program when a scheduled run is finished
  CfgWrapColumn = 58,       // wrap column of exported message text; default 78
  CfgStored59 = 59,         // stored, no other use; default 1
  CfgHardCR = 60,           // 1 = exported text gets hard line ends
  // Group 3 (memory only; 0 at every start until the export window sets them).
  CfgMailExport = 61,
  CfgForumExport = 62,
  CfgNewsExport = 63,
};

// Konfig operations.
enum ConfigOp : uint8_t {
  KonfigLoad1 = 1,
  KonfigSet1 = 2,
  KonfigGet1 = 3,
  KonfigSave1 = 4,
  KonfigLoad2 = 6,
  KonfigSet2 = 7,
  KonfigGet2 = 8,
  KonfigSave2 = 9,
  KonfigSet3 = 24,
  KonfigGet3 = 25,
};

#pragma pack(push, 1)

// The area of control record 1.
struct ConfigGroup1 {
  int32_t ShowToolTips;     //   0  item 2
  int32_t LocatorDelay;     //   4  item 3
  int32_t Stored4;          //   8  item 4
  int32_t Reserved12;       //  12
  int32_t DefaultDatabase;  //  16  item 6
  int32_t Reserved20;       //  20
  int32_t Reserved24;       //  24
  int32_t Stored9;          //  28  item 9
  int32_t DateFormat;       //  32  item 10
  int32_t ProgramVersion;   //  36  item 11
  int32_t ImportFileType;   //  40  item 12
  int32_t TimeFormat;       //  44  item 13
  int32_t TreeFormat;       //  48  item 16
  uint8_t Reserved52[4];    //  52
  rt::Str<100> ImportPath;  //  56  item 14
  int32_t MailDatabase;     // 156  item 19
  char Reserved160[15];     // 160
  char Reserved175[25];     // 175
};
static_assert(sizeof(ConfigGroup1) == 200);

struct FontSetting {
  rt::Str<20> NAME;  // unset while its first byte is 0
  int32_t SIZE;
};

// The area of control record 9.
struct ConfigGroup2 {
  int32_t TabColor;           //   0  item 22
  int32_t ReadOnlyColor;      //   4  item 23
  int32_t KeepColor;          //   8  item 24
  int32_t DeleteColor;        //  12  item 25
  int32_t SpeedDupElim;       //  16  item 26
  int32_t SpeedCountPurge;    //  20  item 27
  int32_t SpeedIndexing;      //  24  item 28
  int32_t SpeedFindText;      //  28  item 29
  int32_t SpeedImport;        //  32  item 30
  int32_t ShowTime;           //  36  item 32
  FontSetting ListFont;       //  40  item 33
  FontSetting TextFont;       //  64  item 34
  FontSetting EntryFont;      //  88  item 35
  FontSetting TreeFont;       // 112  item 36
  int32_t TreeFloating;       // 136  item 37
  int32_t ForumTab;           // 140  item 38
  int32_t MailTab;            // 144  item 39
  int32_t NoAutoTree;         // 148  item 40
  char Reserved152[15];       // 152
  int32_t FrameNotMaximized;  // 167  item 42
  int32_t TaskBlockFrom;      // 171  item 46
  int32_t TaskBlockTo;        // 175  item 47
  int32_t TasksOff;           // 179  item 48
  int32_t ExitAfterTask;      // 183  item 57
  int32_t WrapColumn;         // 187  item 58
  int32_t Stored59;           // 191  item 59
  int32_t HardCR;             // 195  item 60
  char Reserved199[1];        // 199
};
static_assert(sizeof(ConfigGroup2) == 200);

#pragma pack(pop)

// The configuration store. Returns 1, or 0 when writing the control file
// failed (after the "Fatal Error!" box, shown in every run mode) and when a
// directory given to CfgImportPath is longer than its 100 characters (after
// saying so; the item keeps its value).
//  1 load group 1: adds a missing record 1 (zero area, counter 250000),
//    reads it under a hold, raises the counter to 250000 when it is lower,
//    gives every item stored as 0 its default and writes the area back.
//    When the record cannot be held (the hold reports why), the group takes
//    the stored area as read without a hold, or keeps what memory holds when
//    that fails too, and the items that are 0 take their defaults in memory.
//  2 / 3 set / get one group-1 item: a LONG item from / into value,
//    CfgImportPath from / into text. Another item stops the program
//    ("Internal Error - invalid xType").
//  4 save group 1: rewrites the area of record 1 under a hold; the counter
//    stays as stored. A record that cannot be held is not written (result 1).
//  6 / 7 / 8 / 9 the same for group 2 and record 9; a font item takes its
//    name from text and its size from value. Items of another group do nothing.
//  24 / 25 set / get one group-3 item; items of another group do nothing.
//  Any other op does nothing.
uint8_t Konfig(uint8_t op, uint8_t item, int32_t& value, std::string& text);
