/*
 * Keeps the directory settings and the word-index options in memory and moves them to and from
 * their control records. AutoPath and LPVars each choose by operation: load fills the area, get
 * and set touch memory only, and save writes the area back whole. A load must therefore come
 * before the first save, and a set lasts beyond the run only if a save follows.
 */
#include "vmfil32/store/directories.h"

#include <cstring>

#include "runtime/records/error.h"
#include "vmfil32/store/control_areas.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/wordrules.h"

namespace {

constexpr std::size_t kPathSize = rt::Str<100>::size();

DirectoryArea gDirectories;
WordOptionsArea gWordOptions;

// A directory global as a path without trailing "/" (the root stays "/").
std::string directoryOf(std::string_view global) {
  std::string d = vm::nativePath(global);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// A default for a directory item: left empty when it does not fit.
rt::Str<100> defaultPath(const std::string& path) {
  // A cut path would name another directory, so one of 101 characters becomes an empty field,
  // while one of 100 is kept.
  return path.size() <= kPathSize ? rt::Str<100>(path) : rt::Str<100>();
}

void setPath(rt::Str<100>& field, const std::string& text) { field = rt::clipped(text); }
std::string pathOf(const rt::Str<100>& field) { return vm::ctl::fieldText(field.data(), kPathSize); }

template <class Area>
void fromStored(Area& area) {
  // The area is copied byte for byte, so its type must be plain data and no larger than the 200
  // bytes of CTLFIELD.
  std::memcpy(static_cast<void*>(&area), CTL.CTLFIELD, sizeof area);
}

template <class Area>
uint8_t save(uint8_t record, const Area& area) {
  vm::ctl::Session control;
  auto result = vm::ctl::rewrite(record, [&](ControlRecord& rec) {
    // Only the area's bytes are replaced; the record's ID and NEXTNUMBER stay as the held read
    // brought them.
    std::memcpy(rec.CTLFIELD, static_cast<const void*>(&area), sizeof area);
  });
  return result == vm::ctl::Rewrite::Failed ? vm::ctl::unavailable() : 1;
}

// Reads a store's record into `area`; a missing one is added from
// `defaults`, and one that cannot be read leaves `area` blank.
template <class Area>
void load(uint8_t record, Area& area, const Area& defaults) {
  vm::ctl::Session control;
  int e = vm::ctl::read(record);
  if (e == rt::NoError) {
    fromStored(area);
  } else if (e == rt::ErrRecordNotFound) {
    // Set before the add is tried, so that the store has usable values even when the record cannot
    // be added.
    area = defaults;
    // Another user may have added it first: then take what is stored.
    if (vm::ctl::ensure(record, &defaults) == 0 && vm::ctl::read(record) == rt::NoError)
      fromStored(area);
  } else {
    // Blanks make the text fields read as empty and set each byte item to 32, which LPVars looks
    // for after its load.
    std::memset(static_cast<void*>(&area), ' ', sizeof area);
  }
}

DirectoryArea directoryDefaults() {
  DirectoryArea d;
  std::string net = directoryOf(Mem.Net.view());
  // "/vm" gives "/vm/TEMP"; the root already ends in a slash, so it gives "/TEMP" and not
  // "//TEMP".
  d.TEMPDIR = defaultPath(net + (net == "/" ? "TEMP" : "/TEMP"));
  d.DATADIR = defaultPath(net);
  return d;
}

void wordOptionDefaults(WordOptionsArea& a) {
  a.INDEXNUMBERS = 1;
  a.SEARCHPAUSE = 10000;
  a.FORUMFOOTERS = 0;
  a.NEWSFOOTERS = 0;
  a.FORUMSTOPWORDS = 1;
  a.NEWSSTOPWORDS = 1;
  a.MAILSTOPWORDS = 1;
}

WordOptionsArea wordOptionsCreated() {
  WordOptionsArea a;
  // The struct is stored as raw bytes, so the reserved part needs a defined value too.
  std::memset(a.RESERVED, 0, sizeof a.RESERVED);
  a.INDEXPATH = defaultPath(directoryOf(Mem.FileDir.view()));
  wordOptionDefaults(a);
  a.CREATED = 1;
  return a;
}

// The BYTE items of record 10, or nullptr.
uint8_t* byteItem(uint8_t item) {
  // Returning the address lets one branch of LPVars serve both get and set; nullptr there ends in
  // invalidItem.
  switch (item) {
    case WordIndexNumbers: return &gWordOptions.INDEXNUMBERS;
    case WordForumFooters: return &gWordOptions.FORUMFOOTERS;
    case WordNewsFooters: return &gWordOptions.NEWSFOOTERS;
    case WordForumStopWords: return &gWordOptions.FORUMSTOPWORDS;
    case WordNewsStopWords: return &gWordOptions.NEWSSTOPWORDS;
    case WordMailStopWords: return &gWordOptions.MAILSTOPWORDS;
    case WordOptionsCreated: return &gWordOptions.CREATED;
    default: return nullptr;
  }
}

}  // namespace

uint8_t AutoPath(uint8_t op, uint8_t item, std::string& text) {
  if (op == DirLoad) {
    // The defaults are worked out on every load, even when the record exists, so Mem.Net must be
    // set before this call.
    load(CtlDirectories, gDirectories, directoryDefaults());
    return 1;
  }
  if (op == DirSave) return save(CtlDirectories, gDirectories);
  if (op != DirSet && op != DirGet) return 1;
  // invalidItem does not return, so below this line an item other than DirTemp can only be
  // DirData. Load and save ignore the item.
  if (item != DirTemp && item != DirData) vm::ctl::invalidItem();
  rt::Str<100>& field = item == DirTemp ? gDirectories.TEMPDIR : gDirectories.DATADIR;
  if (op == DirGet) {
    text = pathOf(field);
    return 1;
  }
  // A path that is too long leaves the field with its earlier value.
  if (!vm::ctl::pathFits(text, kPathSize)) return 0;
  setPath(field, text);
  return 1;
}

uint8_t LPVars(uint8_t op, uint8_t item, std::string& text, uint8_t& byteValue,
               int32_t& longValue) {
  switch (op) {
    case DirLoad:
      LoadWordRules();
      load(CtlWordOptions, gWordOptions, wordOptionsCreated());
      // A blank here is the sign of an area that could not be read. The number, pause, footer and
      // stop-word options get their defaults; INDEXPATH and CREATED stay blank.
      if (gWordOptions.INDEXNUMBERS == ' ') wordOptionDefaults(gWordOptions);
      return 1;
    case DirSave: {
      uint8_t result = save(CtlWordOptions, gWordOptions);
      // The word rules are written only after the options' save has returned non-zero.
      if (result) SaveWordRules();
      return result;
    }
    case DirSet:
    case DirGet:
      break;
    default:
      return 1;
  }
  bool set = op == DirSet;
  if (item == WordIndexPath) {
    if (!set) {
      text = pathOf(gWordOptions.INDEXPATH);
    } else {
      if (!vm::ctl::pathFits(text, kPathSize)) return 0;
      setPath(gWordOptions.INDEXPATH, text);
    }
  } else if (item == WordSearchPause) {
    if (set) {
      gWordOptions.SEARCHPAUSE = longValue;
    } else {
      longValue = gWordOptions.SEARCHPAUSE;
    }
  } else if (uint8_t* b = byteItem(item)) {
    if (set) {
      *b = byteValue;
    } else {
      byteValue = *b;
    }
  } else {
    // Reached when the item is neither the path, the pause nor one that byteItem knows; this stops
    // the program.
    vm::ctl::invalidItem();
  }
  return 1;
}
