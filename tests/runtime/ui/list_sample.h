// Record files for the list tests: messages and an index of them.
//
// Message i (1..n): ID i; NAME "N00".."N29" (i % 30); ten messages a day,
// DATE kFirstDay + (i - 1) / 10, TIME hour 1 to 10 of that day; MARK i % 3.
// Index row: WORD w (1..3) and MSGID of every message whose ID is a multiple of w*7.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "tests/runtime/records/sample_file.h"

namespace listsample {

constexpr int32_t kFirstDay = 70000;

#pragma pack(push, 1)
struct Msg {
  uint32_t ID;
  rt::Str<10> NAME;
  int32_t DATE;
  int32_t TIME;
  uint8_t MARK;
};
struct Link {
  uint32_t WORD;
  uint32_t MSGID;
};
#pragma pack(pop)

enum MsgKey { IdKey, DateKey, NameKey };

inline rt::FileDecl msgDecl() {
  rt::FileDecl d;
  d.label = "Msg";
  d.prefix = "MSG";
  d.recordSize = sizeof(Msg);
  d.fields = {RT_NUM(Msg, ID), RT_TEXT(Msg, NAME), RT_NUM(Msg, DATE), RT_NUM(Msg, TIME),
              RT_NUM(Msg, MARK)};
  d.keys = {{"IdKey", {{0, true}}, true, false},               // newest number first
            {"DateKey", {{2, true}, {3, true}}, false, false},  // newest date and time first
            {"NameKey", {{1, false}, {0, true}}, false, true}}; // name without case, then newest
  return d;
}

inline rt::FileDecl linkDecl() {
  rt::FileDecl d;
  d.label = "Link";
  d.prefix = "LNK";
  d.recordSize = sizeof(Link);
  d.fields = {RT_NUM(Link, WORD), RT_NUM(Link, MSGID)};
  d.keys = {{"WordKey", {{0, false}, {1, true}}, false, false}};
  return d;
}

inline std::string nameOf(uint32_t id) {
  char b[8];
  std::snprintf(b, sizeof b, "N%02u", static_cast<unsigned>(id % 30));
  return b;
}

inline void setMessage(Msg& m, uint32_t id) {
  m.ID = id;
  m.NAME = nameOf(id);
  m.DATE = kFirstDay + static_cast<int32_t>((id - 1) / 10);
  m.TIME = static_cast<int32_t>((id - 1) % 10 + 1) * rt::kHundredthsPerHour;
  m.MARK = static_cast<uint8_t>(id % 3);
}

// Creates and fills both files (open afterwards); 0 or the record layer's error.
inline int build(rt::RecordFile& msgs, Msg& m, rt::RecordFile& links, Link& l, uint32_t n,
                 const std::string& dir) {
  msgs.setName(dir + "/MSG001.TPS");
  links.setName(dir + "/LNK001.TPS");
  for (rt::RecordFile* f : {&msgs, &links}) {
    if (int e = f->create()) return e;
    if (int e = f->open()) return e;
    if (int e = f->stream()) return e;
  }
  for (uint32_t id = 1; id <= n; ++id) {
    msgs.clear();
    setMessage(m, id);
    if (int e = msgs.append()) return e;
    for (uint32_t w = 1; w <= 3; ++w) {
      if (id % (w * 7)) continue;
      l.WORD = w;
      l.MSGID = id;
      if (int e = links.append()) return e;
    }
  }
  for (rt::RecordFile* f : {&msgs, &links}) {
    if (int e = f->endStream()) return e;
    if (int e = f->buildKeys()) return e;
  }
  return 0;
}

}  // namespace listsample
