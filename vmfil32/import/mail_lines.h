// What the readers of mail files share: the line ends LF, CR LF or CR
// alone of a message's lines, built into its line queue (LineBuilder:
// entries of 400 characters, at most kMaxMessageEntries of them, so that
// memory holds one message whatever the file holds), and the storing of a
// collected message: its header parsed, its target looked up, its number
// drawn and its text decoded by what it declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/import/reader.h"

namespace vm::import {

inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Where the first line end (LF or CR) of the text stands; its size without one.
std::size_t lineEndIn(std::string_view p);

// The characters of a line end at the start of p (LF, CR LF or CR): 0 for none.
inline std::size_t lineEndSize(std::string_view p) {
  if (p.empty() || !isLineEnd(p[0])) return 0;
  return p[0] == '\r' && p.size() >= 2 && p[1] == '\n' ? 2 : 1;
}

// One step of reading text: a line end (LF, CR LF or CR alone) or a character.
template <class Cursor>
void lineStep(Cursor& in, LineBuilder& line) {
  const char c = in.cur();
  if (isLineEnd(c)) {
    line.endLine();
    in.advance(lineEndSize(in.peek(2)));
    return;
  }
  line.put(c);
  in.advance();
}

// How a collected mail is stored.
struct MailStoreRules {
  // A line of a quoted-printable body that ends in "=20" loses it (the
  // encoded blank before the line end).
  bool dropEncodedBlankAtLineEnd = false;
};

// Stores the mail collected in `queue` (its header from entry 1) into
// NewHR for the chosen mail database: the header parsed (ParseMailHeader,
// a message it refuses is skipped), the target looked up and the skip
// rules applied, the number drawn and the text decoded by the form the
// header declares. The mode byte passes through its states and is 99
// again on return.
void storeMail(uint8_t& mode, Targets& targets, uint32_t& counter, LineQueue& queue,
               const MailStoreRules& rules = {});

// The same for a message whose header the reader parsed itself into NHR
// (its body form in `body`, its first body entry at bodyStart): the
// target, the number and the text.
void storeParsedMail(uint8_t& mode, Targets& targets, uint32_t& counter, LineQueue& queue,
                     const BodyForm& body, std::size_t bodyStart);

// True when the queue holds an entry with a character other than a blank.
bool holdsText(const LineQueue& queue);

}  // namespace vm::import
