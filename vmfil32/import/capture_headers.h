// The fixed header lines of capture-text messages: a forum message's "#:",
// date, "Sb:", "Fm:" and "To:" lines, and the mail headers of the TAPCIS,
// AUTOSIG and OzWin/OzCIS captures, parsed into the NHR record buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vmfil32/formats/addresses.h"
#include "vmfil32/formats/message_dates.h"
#include "vmfil32/import/targets.h"

namespace vm::import {

enum class CaptureType : uint8_t { None, Tapcis5, Tapcis6, Autosig, OzWin1, OzWin2, OzCis };

// The capture type of an import type name; None for any other.
CaptureType captureType(std::string_view typeName);
// OzWin I, OzWin II and OzCIS: mail begins with "Date:  " instead of "#:".
bool isOz(CaptureType type);
// Whether the lines of this type are in code page 850.
bool isOemText(CaptureType type);

// The first lines of one message, from its start line on, each up to 1200
// characters; a line beyond the message is empty.
struct CaptureLines {
  std::array<std::string, 6> lines;
  int count = 0;
  std::string_view line(int k) const {
    return k >= 1 && k <= count ? std::string_view(lines[static_cast<std::size_t>(k - 1)]) : std::string_view{};
  }
};

// A forum message's header into NHR (cleared first), its target found and
// the skip rules applied. True with `textLine` the line its text begins
// at; false when the message is skipped (and counted).
bool parseCaptureForum(CaptureType type, const CaptureLines& lines, Targets& targets, int& textLine);

// A mail header into NHR (cleared first) for the chosen mail database; an
// accepted mail is numbered from the counter. True with `textLine`; false
// when skipped (and counted).
bool parseCaptureMail(CaptureType type, const CaptureLines& lines, Targets& targets, uint32_t& counter,
                      int& textLine);

// A dd-MMM-yy date at `pos` (1-based) of a line: its day number.
int32_t captureFixedDate(std::string_view line, std::size_t pos);
// The date line of a "TAPCIS 5.x" message: a date at position 5 (or 6
// after a blank) with a one- or two-digit day, and a time of one- or
// two-digit hours, minutes and optional seconds after at most four blanks.
MessageDate captureFlexibleDate(std::string_view line);
// A mail partner as the capture mail headers give it: "Name INTERNET:addr"
// or a name and a user id or address split by FindCISAdress mode 2.
AddressParts splitCapturePartner(std::string_view text);

}  // namespace vm::import
