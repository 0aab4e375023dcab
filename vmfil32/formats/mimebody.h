// The text of an internet message from its line queue: the choice of the
// part to keep in a (nested) multipart body, the header scan of mail that
// the forum-service readers meet, and the building of the 64000-character
// text: the part's transfer encoding decoded, its charset converted into
// Windows-1252, HTML and enriched text made plain. Entries are numbered
// from 1; a range that runs past the queue stops at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/transfer_decode.h"

struct MimeHeader;

// Body kinds, as the header parsers tell them.
enum BodyKind : uint8_t {
  BodyPlain = 0,
  BodyHtml = 1,
  BodyEnriched = 2,
};

// What the body of a message holds, as the header parsers and PickMimePart
// tell it: the kind, transfer encoding and charset of the text kept (the
// whole body, or the part chosen of a multipart body) and the entry where
// that text begins; entries before it (the preamble of a multipart body)
// are taken as they stand.
struct BodyForm {
  uint8_t kind = BodyPlain;
  TransferEncoding encoding = TransferEncoding::AsItStands;
  std::string charset;         // as declared; empty: none (Windows-1252)
  std::size_t firstEntry = 0;  // 0: the text begins with the body
};

// An entry whose LINE begins with this text is left out of the message text.
constexpr std::string_view kRemoveMark = "!!!Remove this!!!";

bool isRemoved(const TQ& entry);

// Keeps the first text part of a multipart body that starts at entry
// firstBody, walking nested multiparts depth first (a multipart part is
// entered at once, with its own boundary), and marks every other entry up
// to `last` with kRemoveMark: the boundary lines, the part headers, the
// preambles and epilogues of nested multiparts, the parts that are not
// kept and everything after the part kept. A text part is text/plain (or
// a part without a Content-Type, but in a multipart/digest), text/html or
// text/enriched (or its forerunner text/richtext) that is not an attachment; signatures, attachments,
// report parts and attached messages are not. A boundary line is "--" and
// the boundary alone on its line (blanks after it allowed), "--" more for
// the closing one; the innermost boundary is tried first. The text before
// the first boundary stays. The result is the body kind of the part kept
// (0 also when none is); `kept`, when given, gets its form.
uint8_t PickMimePart(LineQueue& queue, std::size_t last, std::size_t firstBody,
                     std::string_view boundary, BodyForm* kept = nullptr);

// The form of a body under a message header that declares `mime`: a
// multipart body (other than multipart/digest) with a boundary gets
// PickMimePart; one without a usable boundary is taken as plain text, as
// it stands; a message/rfc822 body is the message it holds (its header
// marked, its body taken by the form that header declares); text/html is
// HTML, text/enriched enriched text; an image, audio, video or application
// body holds no text (its entries are marked); anything else is plain text
// in the declared charset and transfer encoding. The body starts at entry
// firstBody.
BodyForm BodyFormOf(const MimeHeader& mime, LineQueue& queue, std::size_t last, std::size_t firstBody);

// Reads the MIME header that starts at entry `first` (ReadMimeHeader: up
// to a blank entry or to its first line that is no header line) for an
// HTML or multipart content type, passes over the blank entries after it
// and sets `first` to the body's first entry. A multipart body with a
// boundary gives PickMimePart's result; otherwise 1 for an HTML content
// type or a body whose first 8 characters hold "<HTML" (any case), else 0.
uint8_t ScanMimeHeader(LineQueue& queue, std::size_t last, std::size_t& first);

// The message text of entries first..last: removed entries and the blank
// entries before the first one taken are left out; each entry is followed
// by CR LF unless its line continues in the next. An entry that does not
// fit fills the text up to 63998 characters followed by CR LF, and the
// entries after it are left out. Then body kind 1 goes through HtmlToText,
// 2 through EnrichedToText, and 0 through HtmlToText when its first 8
// characters hold "<HTML" (any case).
std::string ConvertMsgBody(uint8_t kind, const LineQueue& queue, std::size_t first, std::size_t last);

// The same for a body of the given form: the entries from form.firstEntry
// on (at most four times the text's size of them) are decoded by the
// transfer encoding and converted from the charset, and their line ends
// made CR LF; the text is then cut as above (to 63998 characters and CR LF)
// and converted by its kind. A form that needs no decoding gives what the
// kind alone gives.
std::string ConvertMsgBody(const BodyForm& form, const LineQueue& queue, std::size_t first, std::size_t last);
