// Values shared by the fields of several record families.
#pragma once

#include <cstdint>

#include "vmfil32/store/purge_mark.h"

// The kind of a database (FOR.TYPE, REF.TYPE, Mem.ForumType).
enum DatabaseKind : uint8_t {
  KindForum = 1,
  KindMail = 2,
  KindNewsgroup = 3,
};
