// The databases of one import: the target registry (TargetReg) lists every
// database of the database list and the forums and newsgroups that the
// readers name and that do not exist yet, remembers which of them received
// converted messages, creates the new ones when the storing pass reaches
// them and makes each in turn the active database. WasImported tells a
// reader whether a forum message was imported before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/str.h"

namespace vm::import {

// One database of the import (an entry of TargetQueue).
struct Target {
  uint32_t ID = 0;           // FOR.ID; a new database's from NextNr when it is registered
  rt::Str<100> DESCRIPTION;  // the name as first given
  rt::Str<100> DESCUPR;      // the name in upper case: the lookup key
  uint32_t DIRNUMBER = 0;    // the directory "F" + number under Mem.FileDir
  uint8_t NEWITEM = 0;       // 1 = the import creates it
  uint8_t ALLOWIMPORT = 0;   // 1 = it takes imported messages (FOR.NOIMPORT 0, and every new one)
  uint8_t FORUMTYPE = 0;     // DatabaseKind
};
// Kept in DESCUPR order; owned by the import window.
using Targets = std::vector<Target>;

}  // namespace vm::import

enum TargetMode : uint8_t {
  TargetEmpty = 0,     // empty the queue and the touched list; 1
  TargetSelect = 1,    // select the named database, creating it first when it is new
  TargetLoad = 2,      // load the queue from the database list (Forums open); 1
  TargetKeepUsed = 4,  // keep only the databases that received messages; 0 when none is left
  TargetFind = 5,      // find or register a forum or newsgroup by name
  TargetKnown = 6,     // 1 when the name is in the queue
};

// Mode 1: 0 when the name is not in the queue, the new catalogue row cannot
// be added, or the row of a listed database is gone; otherwise the
// database's directory exists (created when missing, its identity record
// written whenever its directory or row is new), it is the active database
// (vm::setActiveDatabase) and ProgressTarget names it: 1.
//
// Mode 5 (the readers, `kind` the kind they want): finds the database by
// name without regard to case, or registers a new one (a newsgroup when
// `kind` is 3, else a forum; a mail database is never created here) with an
// ID from NextNr and the next free directory number; returns its ID, kind
// and whether it takes imports, and remembers it as having received a
// message when it does. 0 only when no ID could be given out for a new one:
// `id` and `active` are 0 then, and the message is skipped.
uint8_t TargetReg(uint8_t mode, vm::import::Targets& queue, std::string_view name, uint32_t& id,
                  uint8_t& kind, uint8_t& active);
// Modes 0, 2 and 4. Mode 4, while a task is due or running, also notes every
// database that stays for the run's clean-up (CleanUp op 2).
uint8_t TargetReg(uint8_t mode, vm::import::Targets& queue);

// Whether this forum message is in SaveFile (IMP_IDKEY). The caller has SaveFile open.
bool WasImported(uint32_t forumId, uint32_t msgNumber);
