// Single header lines of internet messages: which header a line is, whether
// a line is a mailbox separator, whether a text starts with an internet
// header, whether a line belongs to a header or to the body, and the
// subject without its "RE:". Keywords compare on an upper-cased copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Header codes of IsHeaderKeyword.
enum HeaderCode : uint8_t {
  HeaderNone = 0,
  HeaderFrom = 1,
  HeaderDate = 2,
  HeaderTo = 3,
  HeaderSubject = 4,
  HeaderNewsgroups = 5,
  HeaderMessageId = 6,
  HeaderOther = 99,  // another known header, or a mailbox separator line
};

// The code of the header that begins the line. Mailbox separator lines
// (IsMboxSeparator), and "From " with an "@" in characters 7 to 50 or with
// " - " after it (at character 5 or 6), count as HeaderOther.
uint8_t IsHeaderKeyword(std::string_view line);

// True for the line that starts a message in a mailbox file: "From " at
// the line's start, a sender (one token: an address, "MAILER-DAEMON", "-";
// a quoted local part may hold blanks; it may be left out) and a date as
// mailbox writers put it, either "Fri Dec 18 17:14:03 2026" (the weekday
// may be missing, the seconds too, time zones may stand before or after
// the year, and anything may follow it) or "Fri, 18 Dec 2026 17:14:03". The
// bare "From -" that some mail programs write also counts. A text line that
// merely begins with "From " does not.
bool IsMboxSeparator(std::string_view line);

// True when the first 15 characters begin with "SENDER:", "RECEIVED:",
// "MESSAGE-ID:", "FROM:", "DATE:", "SUBJECT:" or "TO:" (any case).
bool IsInternetHeader(std::string_view text);

// True when the first character is an ASCII letter.
bool IsLetter(std::string_view text);

// False for a folded continuation (first character a blank or TAB) and for
// a header field: a first word of at least two characters that ends with a
// colon before the first blank or TAB within the first 49 characters. True
// otherwise, also when the first word runs past 49 characters.
bool IsBodyLine(std::string_view line);

// True for a line of an internet header: a field, whose name (printable
// characters, blanks and colons aside) is directly followed by a colon
// ("Subject: hello", "X-Mailer:x"), or a continuation (a blank or a TAB
// first).
bool IsHeaderLine(std::string_view line);

// The subject left-justified, without one leading "RE:" (any case), at most
// 100 characters.
std::string StripRe(std::string_view subject);
