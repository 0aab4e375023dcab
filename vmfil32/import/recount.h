// The two message counts of a person (PER.FROMCOUNT, PER.TOCOUNT) counted
// again from the message headers of the active database, for the count
// run, the elimination of duplicate persons and the merging of persons.
// Both work on the person in the Person record buffer and change only that
// buffer; the caller writes or deletes the record.
#pragma once

#include <cstdint>

enum RecountResult : uint8_t {
  RecountSame = 0,        // the counts are right; nothing to write
  RecountChanged = 2,     // the counts in the buffer were changed; the caller writes them
  RecountNoMessages = 3,  // the person has no message at all; the callers delete such a person
};

// A person's messages are the headers whose short name (FROMALPHA, TOALPHA)
// equals the first 10 characters of PER.LASTNAME exactly, case included,
// and whose ID is PER.PERSONID. They are read on the header's key while the
// short name agrees without regard to case, so a case variant that sorts
// first hides none of them.

// In a mail database (Mail open). Without messages: `keepEmpty` 0 gives 3;
// 1 (the database's owner) sets both counts to 0 and gives 2; any other
// value gives 0.
uint8_t CFromToMail(uint8_t keepEmpty);

// In a forum or newsgroup database (MsgNmbr open); SemaFore code 213.
// Without messages 3, and the stored counts stay in the buffer.
uint8_t FFromToMsg();
