// The merge definition: the two databases of one merge, as the merge dialog
// chose them, handed to the merge worker through one store of the process.
#pragma once

#include <cstdint>

#include "runtime/text/str.h"

#pragma pack(push, 1)

// 330 bytes; one in the dialog, one in the store, one in the worker.
struct MergeDefinition {
  uint32_t SAVEFFORUMNO = 0;  // FOR.ID of the database to merge (source), 0 none
  uint32_t SAVETFORUMNO = 0;  // FOR.ID of the database to merge into (target), 0 none
  rt::Str<100> FORUMFROM;     // the source's name
  rt::Str<100> FORUMTO;       // the target's name
  rt::Str<60> ADDRESSFROM;    // cleared with the source
  rt::Str<60> ADDRESSTO;      // a mail target's FOR.MAILADDRESS (filled at Start)
  uint8_t TYPEFROM = 0;       // DatabaseKind of the source, 0 none
  uint8_t TYPETO = 0;         // DatabaseKind of the target, 0 none
};
static_assert(sizeof(MergeDefinition) == 330);

#pragma pack(pop)

enum MergeDefMode : uint8_t {
  MergeDefStore = 2,  // the store := the caller's block
  MergeDefLoad = 3,   // the caller's block := the store
};

// Copies `length` bytes (at most the block's 330) in the direction of the
// mode; any other mode does nothing. The store is blank until first used.
void MergeDef(uint8_t mode, int32_t length, MergeDefinition& block);

// The box that refuses two databases of different kinds ("Illegal selection!").
void refuseMergeOfKinds();
