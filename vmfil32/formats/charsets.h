// Text in a declared character set brought into the stored Windows-1252:
// message bodies by the charset of the MIME part kept, encoded header words
// by the charset they name. Any charset the C library's iconv knows is
// converted (UTF-8, ISO-8859-x, KOI8-R, ISO-2022-JP, Shift_JIS, GB2312, the
// Windows code pages, ...). A character that Windows-1252 lacks becomes its
// plain form where the C library's transliteration knows one ("ł" gives
// "l", "ő" "o", "ﬁ" "fi") and "?" otherwise; bytes that are not valid in the
// charset become "?". ISO-8859-2 goes through Map8BitChar. No charset, an
// unknown name, US-ASCII, ISO-8859-1 and Windows-1252 itself take the bytes
// as they stand. Never an error. Used on the thread of the import only.
#pragma once

#include <string>
#include <string_view>

// True when text of this charset is stored as it stands: no name,
// US-ASCII, ISO-8859-1 or Windows-1252 (under any of their names), so that
// a caller can keep the text without converting it.
bool IsStoredAsItStands(std::string_view charset);

// The bytes of `text`, written in `charset` (a MIME charset name, any case,
// quotes and blanks around it ignored), as Windows-1252.
std::string ToWindows1252(std::string_view charset, std::string_view text);
