// Encoded words of header fields ("=?charset?B?...?=" and
// "=?charset?Q?...?="), decoded in the names and subjects of every stored
// message.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/text/str.h"

// Decodes the first encoded word of a field in place; later ones stay as
// they are. Only the charsets ISO-8859-1 and ISO-8859-2 (any ISO-8859 name
// whose digit after "ISO-8859-" is 1 or 2) and US-ASCII are decoded;
// ISO-8859-2 bytes are brought to Windows-1252 by Map8BitChar. A field
// without a complete encoded word, or with another charset or encoding, is
// left unchanged. The field becomes the text before "=?" as it stands, the
// decoded text without trailing blanks and the text after "?=", cut to
// fieldLength characters and without trailing blanks.
void DecodeMimeWords(std::size_t fieldLength, std::string& field);

template <std::size_t N>
void DecodeMimeWords(rt::Str<N>& field) {
  std::string text = field.clip();
  DecodeMimeWords(N, text);
  field = text;
}
