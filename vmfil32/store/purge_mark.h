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
