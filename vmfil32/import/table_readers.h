// The readers of the message tables that three offline forum readers keep
// as dBase-style tables with memo files: "NavCIS 1.6x" and "NavCIS 1.7x-"
// (NavCisFile), "CISCOMM" (CiscommMail for a mail import, else
// CiscommForum) and "OUI" (OuiFile). The engine steps through the table
// and hands each record read to the reader of its type, which converts it
// into one NewHR record or counts it as skipped. A record marked deleted
// in the table is skipped: its program keeps it only until the table is
// packed.
//
// Forum messages keep their own numbers (not 0, below kForumNumberLimit)
// and are skipped when already imported, unless reimport is allowed; mail
// is numbered from the counter and classified as sent or received by the
// owner's addresses. Addresses that are no forum-service user id lose an
// "INTERNET:" prefix (in the CISCOMM forum table only when it is written
// in capitals). OUI records hold an internet header in one memo and the
// text in another.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "vmfil32/formats/linequeue.h"
#include "vmfil32/import/reader.h"

namespace vm::import {

// The converters of the current record of each table; 1 when a NewHR
// record was appended, 0 when the record was skipped. The NavCIS variant
// is the request code of its type: RequestNavCis16 ("NavCIS 1.6x", text
// lines end at NUL bytes) or RequestNavCis17 ("NavCIS 1.7x-", mail lines
// may end at a bare LF).
uint8_t ReadNavCisRecord(int32_t variant, Targets& targets, uint32_t& counter);
uint8_t ReadCiscommRecord(Targets& targets, uint32_t& counter);
uint8_t ReadOuiRecord(Targets& targets, uint32_t& counter);

// The time of a table's time column (at most one trailing CR LF, leading
// blanks allowed): "h:mm" and "hh:mm" as hours and minutes, "h:mm:ss" and
// "hh:mm:ss" with seconds; any other text, or a time of day that does not
// exist, is 0.
int32_t tableTime(std::string_view text);

// The header lines of an OUI record into the queue: lines end at LF until
// the first CR, from there on at CR LF; what follows the last line end is
// not queued.
void queueOuiHeader(std::string_view extra, LineQueue& queue);

}  // namespace vm::import
