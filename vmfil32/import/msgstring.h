// Newsgroup articles are known across imports by their Message-ID: a
// newsgroup database maps each Message-ID string to a message number
// (MsgString). FindIdStr decides whether an article is new and under which
// number it is stored, and resolves the article it replies to. A
// Message-ID known only from a reply reserves a number, under which the
// article itself is stored when it arrives later.
//
// The caller has the database's MsgNmbr, MsgString and Person open inside
// its transaction and TempID open with its key built; the only write is an
// add to MsgString in transaction mode.
#pragma once

#include <cstdint>

#include "runtime/text/str.h"

enum FindIdMode : uint8_t {
  FindIdOwn = 1,    // the article's own Message-ID
  FindIdReply = 2,  // the Message-ID it replies to
};

enum FindIdResult : uint8_t {
  FindIdSkip = 0,    // mode 1: skip the article; mode 2: no reference (number 0)
  FindIdFound = 1,   // see the modes
  FindIdFailed = 2,  // adding the MsgString row failed: reported, the transaction rolled back
};

// `number` is the temporary number of the Message-ID (its TempID row).
//
// Mode 1: result 1 with `isNew` 1: the article is new, `number` is the
// number to store it under (its own, or the one an earlier reply reserved);
// result 1 with `isNew` 0: it is stored under `number` and reimport is on;
// result 0: skip it (stored and reimport off, or no TempID row).
//
// Mode 2: result 1 with `isNew` 0: the parent is stored; `number` is its
// message number, `thread` and `threadAlpha` its thread, and, when its
// sender is in Person, `name` the sender's first and last name and
// `address` the sender's address. Result 1 with `isNew` 1: the parent is
// not stored and `number` is reserved for it. Result 0: no TempID row,
// `number` 0.
//
// Message-IDs compare without regard to case over their 60 characters.
uint8_t FindIdStr(uint8_t mode, uint32_t& number, uint8_t& isNew, uint32_t& thread,
                  rt::Str<60>& address, rt::Str<60>& name, rt::Str<10>& threadAlpha);

// Mode 1 without the reply outputs.
uint8_t FindIdStr(uint8_t mode, uint32_t& number, uint8_t& isNew);
