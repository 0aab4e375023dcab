// The text of an internet message from its line queue: the choice of the
// part to keep in a multipart body, the header scan of mail that the
// forum-service readers meet, and the building of the 64000-character text
// with its HTML or enriched-text conversion. Entries are numbered from 1;
// a range that runs past the queue stops at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vmfil32/formats/linequeue.h"

// Body kinds, as the header parsers tell them.
enum BodyKind : uint8_t {
  BodyPlain = 0,
  BodyHtml = 1,
  BodyEnriched = 2,
};

// The longest message text.
constexpr std::size_t kMsgTextMax = 64000;

// An entry whose LINE begins with this text is left out of the message text.
constexpr std::string_view kRemoveMark = "!!!Remove this!!!";

bool isRemoved(const TQ& entry);
// True when the entry's used characters are all blanks (or none).
bool isBlankEntry(const TQ& entry);

// Looks for "BOUNDARY=" (any case) in a line of at least 10 characters,
// from position `start` (1-based) on; the first one found decides. The
// boundary is the line's own text after the "=" to the line's end, without
// trailing blanks; a quoted one is the text between its quotes (an
// unclosed quote runs to the line's end, less trailing quotes and
// semicolons). 0 when a boundary was taken into `boundary`, 1 when it is
// still to be looked for (boundary then unchanged).
uint8_t MimeBoundary(std::size_t start, std::string_view line, std::string& boundary);

// Keeps the first text part (plain or HTML) of a multipart body that starts
// at entry firstBody, and marks every other entry up to `last` with
// kRemoveMark: the boundary lines, the part headers, the parts of other
// content types and everything after the part kept. A part header with no
// Content-Type line is a plain text part. A multipart/alternative or
// multipart/related part switches to its own boundary. The text before the
// first boundary stays. 1 when the part kept is HTML.
uint8_t PickMimePart(LineQueue& queue, std::size_t last, std::size_t firstBody,
                     std::string_view boundary);

// Reads a header from entry `first` up to the first blank entry (or one
// that starts with CR or LF) for an HTML or multipart content type, passes
// over the blank entries after it and sets `first` to the body's first
// entry. With a boundary the result is PickMimePart's; otherwise 1 for an
// HTML content type or a body whose first 8 characters hold "<HTML" (any
// case), else 0.
uint8_t ScanMimeHeader(LineQueue& queue, std::size_t last, std::size_t& first);

// The message text of entries first..last: removed entries and the blank
// entries before the first one taken are left out; each entry is followed
// by CR LF unless its line continues in the next. An entry that does not
// fit fills the text up to 63998 characters followed by CR LF, and the
// entries after it are left out. Then body kind 1 goes through HtmlToText,
// 2 through EnrichedToText, and 0 through HtmlToText when its first 8
// characters hold "<HTML" (any case).
std::string ConvertMsgBody(uint8_t kind, const LineQueue& queue, std::size_t first, std::size_t last);
