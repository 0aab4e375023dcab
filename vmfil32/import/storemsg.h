// The second-pass store: one converted message (the current NewHR record)
// becomes a stored message of the current target database. It drops
// duplicates by the rule of the database's kind, finds or adds the sender
// and receiver persons and (forum, newsgroup) the thread, writes the header
// (Mail or MsgNmbr) and the text (MsgText), attaches the chosen topic to
// imported mail and records imported forum messages in SaveFile.
#pragma once

#include <cstdint>

enum StoreResult : uint8_t {
  StoreStored = 0,   // a new message, or with reimport an update of a stored one
  StoreSkipped = 1,  // a duplicate
  StoreFailed = 2,   // reported; the caller's transaction has been rolled back
};

// `kind` is the target's DatabaseKind, `sectionId` the message's section (0
// for mail). `isNew` (forum and newsgroup only): 1 when the message was not
// in the database before. The sender, receiver and thread are written on
// every return. The caller has the target's files open and a transaction
// over them; every write is in transaction mode. The import date and time
// go into the text record.
uint8_t StoreImpMsg(uint8_t kind, uint32_t sectionId, uint8_t& isNew, uint32_t& senderId,
                    int32_t importTime, int32_t importDate, uint32_t& threadNumber,
                    uint32_t& receiverId);

struct MsgNmbrRecord;

// The header that the last StoreImpMsg call wrote over (a forum or
// newsgroup message stored again with reimport), as it was before; nullptr
// when that call wrote no stored header again.
const MsgNmbrRecord* ReplacedHeader();
