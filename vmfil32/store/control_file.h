// The control file (Control, file 8, "IDX008.TPS" in the configuration
// directory): numbered 200-byte settings records and the ID counter. A
// missing record is added from built-in defaults by the part of the library
// that owns it; the absence of the file at start marks a first run.
//
// Records (CTL.ID): 1 settings group 1 and the ID counter; 2 / 3 window
// positions, first table (defaults / current); 4 directories; 5 / 6 list
// column widths (defaults / current); 7 / 8 window positions, second table
// (defaults / current); 9 settings group 2; 10 word-index options; 11 to 16
// word-rule tables.
#pragma once

#include <cstdint>

#include "runtime/records/recordfile.h"

#pragma pack(push, 1)

// Control, prefix CTL, 205 bytes.
struct ControlRecord {
  uint8_t ID;             // record number
  uint32_t NEXTNUMBER;    // the ID counter (record 1 only)
  uint8_t CTLFIELD[200];  // the record's settings area, as bytes

  // The same 200 bytes as the group that each record's owner lays its
  // settings over (CTL.CTLGROUP).
  char* CTLGROUP() { return reinterpret_cast<char*>(CTLFIELD); }
  const char* CTLGROUP() const { return reinterpret_cast<const char*>(CTLFIELD); }
};
static_assert(sizeof(ControlRecord) == 205);

#pragma pack(pop)

extern ControlRecord CTL;
extern rt::RecordFile Control;
extern const rt::Key& CTL_IdKey;  // +ID (primary, no case)
