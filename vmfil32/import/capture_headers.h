// The fixed header lines of capture-text messages: a forum message's "#:",
// date, "Sb:", "Fm:" and "To:" lines, and the mail headers of the TAPCIS,
// AUTOSIG, OzWin/OzCIS and GoldenCompass captures, parsed into the NHR
// record buffer; and the pieces the other capture formats share with
// them: the first lines of a message in a line queue, dates, the forum
// number rules and the mail partners.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "vmfil32/formats/addresses.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/message_dates.h"
#include "vmfil32/import/targets.h"

namespace vm::import {

// GoldenCompass captures share the TAPCIS 5.x layout but are read as bytes
// by a reader of their own.
enum class CaptureType : uint8_t { None, Tapcis5, Tapcis6, Autosig, OzWin1, OzWin2, OzCis, GoldenCompass };

// The capture type of an import type name read as a text file by the
// capture-text reader; None for any other (GoldenCompass included).
CaptureType captureType(std::string_view typeName);
// OzWin I, OzWin II and OzCIS: mail begins with "Date:  " instead of "#:".
bool isOz(CaptureType type);
// Whether the lines of this type are in code page 850.
bool isOemText(CaptureType type);

// The characters of a source line that the capture readers keep.
inline constexpr std::size_t kCaptureLineKeep = 1200;

// The first lines of one message, from its start line on, each up to 1200
// characters; a line beyond the message is empty.
struct CaptureLines {
  static constexpr int kLines = 6;
  std::array<std::string, kLines> lines;
  int count = 0;
  std::string_view line(int k) const {
    return k >= 1 && k <= count ? std::string_view(lines[static_cast<std::size_t>(k - 1)]) : std::string_view{};
  }
};

// Whether entry i (from 1) of the queue begins a source line.
inline bool beginsSourceLine(const LineQueue& queue, std::size_t i) {
  return i == 1 || queue[i - 2].SPLITLINE == 0;
}
// The first source lines of the message that starts at entry `first`; the
// message ends before an entry that begins a line and for which `startsAt`
// is true, or at the end of the queue.
CaptureLines captureHeaderLines(const LineQueue& queue, std::size_t first,
                                const std::function<bool(std::size_t)>& startsAt);
// The entry that begins source line k (from 1) of the message that starts
// at entry `first`; past the queue when it holds fewer lines.
std::size_t entryOfSourceLine(const LineQueue& queue, std::size_t first, int k);

// The number of the message replied to as kept: 0 unless it is not 0 and
// lies below the message's own number by at most 30000.
uint32_t keptReply(uint32_t reply, uint32_t number);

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
// hh:mm at `pos` of a line, or hh:mm:ss with `seconds`: its time; 0 when
// the fields are not numbers.
int32_t captureFixedTime(std::string_view line, std::size_t pos, bool seconds);
// The date line of a "TAPCIS 5.x" message: a date at position 5 (or 6
// after a blank) with a one- or two-digit day, and a time of one- or
// two-digit hours, minutes and optional seconds after at most four blanks.
MessageDate captureFlexibleDate(std::string_view line);
// How a mail partner is split where the text holds the word "INTERNET".
enum class PartnerSplit : uint8_t {
  Full,   // the name also loses bars (byte 179) and enclosing quotes; a
          // blank name after FindCISAdress tries the word once more
  Plain,  // the name loses only trailing blanks and ">" (GoldenCompass)
};

// A mail partner as the capture mail headers give it: "Name INTERNET:addr"
// or a name and a user id or address split by FindCISAdress mode 2.
AddressParts splitCapturePartner(std::string_view text, PartnerSplit split = PartnerSplit::Full);

// The sender and receiver of a mail whose header names both: split, the
// mail classified by the sender's address against the owner's addresses
// (OwnAddr mode 3) and NHR's partner fields and MAILTYPE set; the owner's
// side takes the owner's name and main address.
void classifyCapturePartners(std::string_view fromText, std::string_view toText);

}  // namespace vm::import
