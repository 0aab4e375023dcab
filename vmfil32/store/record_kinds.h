// Values shared by the fields of several record families.
#pragma once

#include <cstdint>

// The status mark: the DUMMY byte of message and mail headers, threads,
// sections, persons and databases. The effective mark of a message is the
// first non-zero mark going up from the message to its thread, its section
// (mail: its partner) and its database.
enum PurgeMark : uint8_t {
  PurgeMarkNormal = 0,
  PurgeMarkKeep = 1,
  PurgeMarkDelete = 2,
};

// The kind of a database (FOR.TYPE, REF.TYPE, Mem.ForumType).
enum DatabaseKind : uint8_t {
  KindForum = 1,
  KindMail = 2,
  KindNewsgroup = 3,
};
