// The transfer decodings of internet text: the quoted-printable escapes
// that the capture readers, the HTML conversion and the encoded header
// words use; base64 (the "B" encoding of header words); and the decoding of
// a message body or MIME part by the Content-Transfer-Encoding it declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The two characters after an "=": "3D" gives "=", "20" and "09" a blank;
// otherwise a first character of 8, 9 or A-F and a second of 0-9 or A-F
// (capitals only) give the byte 128 to 255. Anything else, every other
// byte below 128 included, gives 0 (not decodable). Fewer than two
// characters give 0.
uint8_t DecodeQpHex(std::string_view twoChars);

// buffer holds "=" and two more characters: on success the decoded byte
// replaces its first character. False when it is shorter than three
// characters, does not start with "=" or is not decodable.
bool DecodeQpPair(std::string& buffer);

// An escape of "=" and two characters inside an encoded header word, in
// charset '1', '2' or 'U': the byte DecodeQpHex gives, through Map8BitChar
// for charset '2'. False when not decodable (c then unchanged).
bool DecodeQpWordChar(char charset, std::string_view escape, char& c);

// Four base64 characters as up to three bytes: "=" counts as no data, so
// "xx==" gives one byte and "xxx=" two. A character outside the base64
// alphabet counts as the value 0. For charset '2' each byte goes through
// Map8BitChar. Fewer than four characters are completed with "=".
std::string DecodeBase64Quad(char charset, std::string_view four);

// Base64 text decoded as DecodeBase64Text does, each byte through
// Map8BitChar for charset '2'; the result holds at most 100 characters.
std::string DecodeBase64(char charset, std::string_view text);

// The longest result of DecodeBase64.
constexpr std::size_t kBase64ResultMax = 100;

// ---- Bodies by their declared transfer encoding ---------------------------

enum class TransferEncoding : uint8_t {
  AsItStands,  // none declared, "7bit", "8bit", "binary" or a name not known
  QuotedPrintable,
  Base64,
};

// The encoding a Content-Transfer-Encoding value names (any case, blanks
// and a comment in parentheses after it ignored).
TransferEncoding TransferEncodingOf(std::string_view value);

// Base64 text of any length: characters outside the alphabet (line ends,
// blanks) are passed over, "=" ends a group (so that blocks encoded one
// after the other decode whole), and a last group cut short gives the
// bytes it holds (two characters one byte, three two).
std::string DecodeBase64Text(std::string_view text);

// Quoted-printable text: "=" and two hexadecimal digits (either case) give
// that byte, NUL excepted; "=" at the end of a line, where only blanks or
// TABs may follow it, joins the line with the next (a soft line break);
// any other "=" stays as it is, and so do the line ends.
std::string DecodeQuotedPrintable(std::string_view text);

// The text decoded as `encoding` declares.
std::string DecodeTransfer(TransferEncoding encoding, std::string_view text);
