// The status mark: the DUMMY byte of message and mail headers, threads,
// sections, persons and databases (and of a converted message, NHR.DUMMY).
// The effective mark of a message is the first non-zero mark going up from
// the message to its thread, its section (mail: its partner) and its
// database. Apart from the other record kinds, so that the import readers,
// whose message kinds share names with the database kinds, can use it.
#pragma once

#include <cstdint>

enum PurgeMark : uint8_t {
  PurgeMarkNormal = 0,
  PurgeMarkKeep = 1,
  PurgeMarkDelete = 2,
};

// The mark of a person that takes over the messages of others (duplicates
// merged into one keeper, persons merged by the user): keep when either
// mark is keep, else normal when either is normal, else delete. So none of
// the messages that were kept, or left to their thread's or database's
// mark, follows a person marked delete into the next purge. Folding the
// marks of a group in any order gives the same answer.
inline uint8_t combinedMark(uint8_t a, uint8_t b) {
  if (a == PurgeMarkKeep || b == PurgeMarkKeep) return PurgeMarkKeep;
  if (a == PurgeMarkNormal || b == PurgeMarkNormal) return PurgeMarkNormal;
  return PurgeMarkDelete;
}
