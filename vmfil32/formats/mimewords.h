// Encoded words of header fields ("=?charset?B?...?=" and
// "=?charset?Q?...?=", RFC 2047), decoded in the subjects and names of
// every message: by the header parsers from the whole unfolded value, and
// by the store step once more on the stored fields.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/text/str.h"

// Decodes every encoded word of a field in place, in any charset (brought
// into Windows-1252 by ToWindows1252, an unknown one taken as it stands),
// "B" (base64) and "Q" (quoted-printable with "_" for a blank, either case
// of the hex digits). White space between two encoded words is dropped,
// and the bytes of neighbouring words of one charset are converted
// together, so that a character split over two words comes out whole. A
// language after the charset ("utf-8*de") is passed over. Anything that is
// not a complete encoded word (another encoding letter, no closing "?=")
// stays as it stands. The field is then cut to fieldLength characters and
// its trailing blanks dropped.
void DecodeMimeWords(std::size_t fieldLength, std::string& field);

template <std::size_t N>
void DecodeMimeWords(rt::Str<N>& field) {
  std::string text = field.clip();
  DecodeMimeWords(N, text);
  field = text;
}
