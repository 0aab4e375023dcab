// The reader of the files a forum reader saves its messages in ("NavCIS
// Save format"): each message begins with a "Subject:  " line followed by
// a "   From:  " line; a forum message names its forum and section on its
// fourth line, a mail has its date there. A file holds one kind only;
// SniffCaptureFile tells which before the first batch. The lines are read
// from TextFile in the batches of the capture-text reader, without code
// page conversion.
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/capture_headers.h"
#include "vmfil32/import/reader.h"

namespace vm::import {

// A forum message's header lines into NHR (cleared first): the subject
// with the number replied to in front and "Msg Number: " behind, sender,
// receiver, forum and section, date; its target found and the skip rules
// applied. True with `textLine`; false when skipped (and counted).
bool parseNavCisForum(const CaptureLines& lines, Targets& targets, int& textLine);

// A mail's header lines into NHR for the chosen mail database: subject,
// sender and receiver (sent when the sender is one of the owner's
// addresses), date and time; an accepted mail is numbered from the
// counter. True with `textLine`; false when skipped (and counted).
bool parseNavCisMail(const CaptureLines& lines, Targets& targets, uint32_t& counter, int& textLine);

// One call on the open TextFile: mode 199 resets the reader (1); mode 99
// converts one batch (SpeedVal item 31 messages) of `kind` (1 forum, 2
// mail) and is 1 when the file has been read to its end. `progress` is the
// bytes read so far.
uint8_t ReadNavCisSave(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress);

}  // namespace vm::import
