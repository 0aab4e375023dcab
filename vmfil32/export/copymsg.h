// The message export writer: messages of the active database written into
// one or two text files in the layout of another mail or forum program, or
// the current message, framed as a quote, put on the clipboard.
//
// A run goes in phases so that a window can drive it from its timer, one
// message a tick, with a progress text and an Abort button: phase 1 opens
// the run (and, for the single-message scopes, does the whole job), phase 2
// writes the next message of the set, phase 3 closes early. Its state is
// one set of library-wide variables: one run at a time in the process.
//
// The record files of the active database (Mail, MsgNmbr, MsgText,
// Threads, Sections, Person, MasIdx, SIndex, Search) are opened by the
// caller; the writer opens and closes MsgString of a newsgroup database.
// Output files lie in the temporary directory, by name: a name that is not
// a plain file name (outputnames.h) is refused with a box before anything
// is written, and the run ends as failed. They are made ready when
// the first message that passes the date filter is written, so that a run
// that writes nothing leaves no file behind. Mode 1 replaces a file of that
// name, mode 2 appends to it (creating it only when it does not exist). A
// file that cannot be created, opened or written is reported and ends the
// run: CopyMsgFailed() then tells the caller that the files are incomplete.
//
// A message is written as its header, an empty line and its text, the
// text's lines as they stand and nothing after them, so that the reader of
// the layout gives back every field and text as it was stored (apart from
// what a layout cannot carry: a line end after a last line that had none,
// wrapped lines, characters outside code page 850 in TAPCIS, blanks at the
// end of a line in the capture layouts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vmfil32/export/setwalk.h"

// MessageSetAction values that the writer takes as its mode.
enum ExportMode : uint8_t {
  ExportCreate = 1,  // create the file(s) anew
  ExportAppend = 2,  // append to existing file(s)
};

enum ExportPhase : uint8_t {
  PhaseOpen = 1,
  PhaseNext = 2,
  PhaseClose = 3,
};

// Returns 1 when the run has ended and its files are closed, 0 while more
// messages may follow. `messageId` is the current message (MSG.MSGNUMBER or
// MAI.MAILID). With dateFilter 1 only messages dated fromDate to toDate
// (both included) are written. Empty or omitted names take the defaults:
// "SaveMsg.Txt" (forum, newsgroup), "SaveMail.Txt" (mail in TAPCIS),
// "InBox.Mbx" and "OutBox.Mbx" (mail in the other layouts).
uint8_t CopyMsg(uint8_t mode, uint8_t scope, uint8_t phase, uint32_t messageId,
                std::optional<int32_t> toDate = std::nullopt, std::optional<int32_t> fromDate = std::nullopt,
                std::optional<uint8_t> dateFilter = std::nullopt,
                std::optional<std::string> outBoxName = std::nullopt,
                std::optional<std::string> inBoxName = std::nullopt);

// The messages written by the current or last run.
int32_t CopyMsgCount();
// Whether the current or last run ended on an output file that could not be
// created, opened or written (after its box).
bool CopyMsgFailed();
