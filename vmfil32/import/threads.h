// Threads of a forum or newsgroup database: a message that does not inherit
// the thread of the message it replies to is filed under the thread of its
// section whose heading is its subject, found or created by ThreadNr. The
// import's store and the merge of two databases call it inside their open
// transaction, with the database's Threads and Control open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Finds the thread of section `sectionId` whose heading (50 characters) is
// the first 50 characters of `subject`, both without trailing blanks and
// compared exactly; or adds one with a new ID from NextNr, that heading and
// a message count of 0. `threadNumber` and `shortName` (the heading's first
// `shortLength` characters, at most 10) then describe the thread: 0. On a
// failure 1, after the report and with the caller's transaction rolled back:
// no new ID ("Transaction Frame Error!") or the thread could not be added.
//
// The candidates are read on THR_SecKey while section and short name agree
// without regard to case, and each is compared exactly inside the walk, so
// a thread whose heading differs only in case never hides the one sought.
uint8_t ThreadNr(uint32_t sectionId, uint32_t& threadNumber, int32_t shortLength,
                 std::string& shortName, std::string_view subject);
