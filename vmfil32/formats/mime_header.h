// What the MIME header of a message, or of one part of a multipart body,
// declares about the body after it: the content type with its boundary and
// charset, the transfer encoding, and whether the part is an attachment.
// Read from the unfolded fields, so a parameter on a continuation line
// counts like one on the first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/transfer_decode.h"

struct MimeHeader {
  std::string type;         // "TEXT/PLAIN": type and subtype in capitals; empty when none is declared
  std::string boundary;     // the boundary parameter; empty when there is none
  std::string charset;      // the charset parameter as written; empty when there is none
  TransferEncoding encoding = TransferEncoding::AsItStands;
  bool attachment = false;  // Content-Disposition: attachment
};

// Parameter `name` (in capitals: "CHARSET", "BOUNDARY") of a header value
// such as `text/plain; charset="utf-8"`, its name in any case: a quoted
// value without its quotes (a backslash takes the next character as it
// stands), an unquoted one up to ";" or white space. The extended forms of
// RFC 2231 come first: `name*=us-ascii'en'a%20b` (its charset and language
// dropped, its "%" escapes decoded as bytes) and the sections `name*0`,
// `name*1`, ... joined in order (a section `name*1*` encoded, `name*0*`
// with a charset and language). Empty when missing.
std::string MimeParameter(std::string_view value, std::string_view name);

// Takes what one unfolded field declares, when it is Content-Type (the
// first one counts), Content-Transfer-Encoding or Content-Disposition.
void ReadMimeField(std::string_view field, MimeHeader& header);

// The MIME header of the header that starts at entry `first`, up to entry
// `last` (UnfoldHeader: `bodyStart` is where the text after it begins).
MimeHeader ReadMimeHeader(const LineQueue& queue, std::size_t first, std::size_t last, std::size_t& bodyStart);
