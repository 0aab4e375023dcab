// Message texts of the forum-service sources: trimming a field of its line
// end, separators and line codes ("@b", "@l") and bare line feeds brought
// to CR LF, and the final trimming of a text, which hands a mail text that
// begins with an internet header to the internet body conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// StripChar and expansion modes: 1 a forum message, anything else mail.
enum ForumTextMode : uint8_t {
  TextForum = 1,
  TextMail = 2,
};

// Mode 2: the text without trailing blanks and without one trailing CR LF;
// mode 1: without trailing blanks. At most 60 characters.
std::string ClipEnd(uint8_t mode, std::string_view text);

// Separator 0 (NUL) or LF (a text that already holds a CR LF is left
// alone); any other separator does nothing. A separator at the very start
// of a text longer than 2 characters goes, every other one becomes CR LF.
// The result is cut to `size` characters.
void SepToCrLf(std::size_t size, std::string& text, char separator);

// Removes trailing and then leading CR, LF, "@b" and "@l" (trailing blanks
// go with them). Unless the mode is 1, a text whose first 15 characters
// begin an internet header is an internet message: it is cut into lines at
// CR LF (each kept to 1200 characters) and replaced by its body as
// ScanMimeHeader and ConvertMsgBody give it. Cut to `size`.
void StripChar(uint8_t mode, std::size_t size, std::string& text);

// Every run of line feeds becomes as many CR LF pairs; a CR standing before
// the run is its first pair's CR (so a CR LF stays as it is), blanks
// directly before a bare run are dropped. Then StripChar with the same
// mode. 1 when the text held a line feed.
uint8_t ExpandLineCodes(uint8_t mode, std::size_t size, std::string& text);

// "@b" followed by k line feeds becomes k CR LF pairs, "@b" followed by CR
// LF one CR LF, each dropping the blanks directly before it; an "@b" that
// no line feed follows, and any other "@", stays. When anything was
// replaced, then StripChar with the same mode. 1 when a code was replaced.
uint8_t ExpandAtCodes(uint8_t mode, std::size_t size, std::string& text);

// The line codes of a filing-cabinet text: one that begins with "@l" loses
// it and gets ExpandLineCodes, then ExpandAtCodes when it held no line
// feed; any other gets ExpandAtCodes, then ExpandLineCodes when it held no
// "@b" code.
void ExpandCabinetCodes(uint8_t mode, std::size_t size, std::string& text);
