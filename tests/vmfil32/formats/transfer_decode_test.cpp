/*
 * Checks the decoders for quoted-printable and base64 at two levels. The functions for short
 * encoded words take a charset character, and they are stricter about escapes and limited in
 * length; the functions for whole bodies take only the text and cope with line breaks and stray
 * characters. TransferEncodingOf reads a header value into the encoding by which DecodeTransfer
 * picks a body decoder.
 */
#include "vmfil32/formats/transfer_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vmfil32/formats/queue_helpers.h"

namespace {

// A result of 0 means "not an escape to decode", so a zero byte could not be told from a refusal.
// A tab, 09, comes back as a blank.
TEST(DecodeQpHex, DecodesTheHighBytesAndThreeEscapesOnly) {
  struct Case {
    std::string in;
    int out;
  } cases[] = {
      {"3D", '='}, {"20", ' '}, {"09", ' '}, {"E9", 0xE9}, {"80", 0x80}, {"FF", 0xFF}, {"9A", 0x9A},
      {"e9", 0},   // capitals only
      {"41", 0},   // other low bytes stay escaped
      {"7F", 0},   {"0A", 0},  {"0D", 0},  {"G0", 0},  {"8G", 0},  {"8", 0},  {"", 0},
      {"\r\n", 0},  // a soft line break
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeQpHex(c.in), c.out) << c.in;
}

// Only the first character is replaced and the two digits stay in the buffer, so after a true
// result the caller still has to drop them. For "=3D" the buffer looks unchanged, as the decoded
// character is itself "="; only the result tells the two cases apart.
TEST(DecodeQpPair, DecodesIntoTheFirstCharacter) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
  } cases[] = {
      {"=E9", true, fmttest::bytes({0xE9, 'E', '9'})},
      {"=3D", true, "=3D"},
      {"=41", false, "=41"},
      {"E9x", false, "E9x"},
      {"=E", false, "=E"},
      {"=", false, "="},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string buffer = c.in;
    EXPECT_EQ(DecodeQpPair(buffer), c.ok) << c.in;
    EXPECT_EQ(buffer, c.out) << c.in;
  }
}

TEST(DecodeQpWordChar, MapsIso8859_2) {
  char c = 'x';
  EXPECT_TRUE(DecodeQpWordChar('1', "=A3", c));
  EXPECT_EQ(static_cast<unsigned char>(c), 0xA3);
  // The same byte A3 is kept for charset '1' but becomes a plain L for '2', where it stands for an
  // L with stroke.
  EXPECT_TRUE(DecodeQpWordChar('2', "=A3", c));
  EXPECT_EQ(c, 'L');
  c = 'x';
  // A refused escape must leave the output character alone, hence the reset to 'x' before the
  // call.
  EXPECT_FALSE(DecodeQpWordChar('1', "=4", c));
  EXPECT_EQ(c, 'x');
}

TEST(DecodeBase64, DecodesQuadsWithAndWithoutPadding) {
  struct Case {
    char charset;
    std::string in, out;
  } cases[] = {
      {'1', "SGVsbG8=", "Hello"},
      {'1', "SGVsbG8", "Hello"},  // completed with "="
      {'1', "SGk=", "Hi"},
      {'1', "SGk", "Hi"},
      {'1', "SA==", "H"},
      {'1', "S", ""},
      {'1', "", ""},
      {'1', "R3L832U=", fmttest::bytes({'G', 'r', 0xFC, 0xDF, 'e'})},
      {'2', "ow==", "L"},  // A3 in ISO-8859-2
      {'1', "ow==", fmttest::bytes({0xA3})},
      {'U', "SGVsbG8gV29ybGQh", "Hello World!"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBase64(c.charset, c.in), c.out) << c.in;
}

TEST(DecodeBase64, HoldsAtMost100Characters) {
  std::string in;
  for (int i = 0; i < 50; ++i) in += "YWFh";  // "aaa" each
  // The 50 quads would give 150 characters; what goes beyond 100 is cut off without an error.
  EXPECT_EQ(DecodeBase64('1', in), std::string(100, 'a'));
}

// Every prefix of an encoded text decodes to a prefix of the whole.
TEST(DecodeBase64, ATextCutAnywhereGivesAPrefixOfTheWhole) {
  const std::string encoded = "SGVsbG8gV29ybGQh", whole = "Hello World!";
  for (std::size_t n = 0; n <= encoded.size(); ++n) {
    const std::string part = DecodeBase64('1', encoded.substr(0, n));
    EXPECT_EQ(part, whole.substr(0, part.size())) << n;
    // Each character carries 6 bits and only full bytes are given out: 5 characters hold 30 bits
    // and give 3 bytes, 7 hold 42 and give 5, and a single one gives none.
    EXPECT_EQ(part.size(), n * 6 / 8) << n;
  }
}

// The asterisk keeps its place in the quad with the value zero, and the one "=" leaves two bytes.
// DecodeBase64Text differs here, as it skips such characters.
TEST(DecodeBase64Quad, CharactersOutsideTheAlphabetCountAsZero) {
  EXPECT_EQ(DecodeBase64Quad('1', "A*A="), std::string(2, '\0'));
  EXPECT_EQ(DecodeBase64Quad('1', "===="), "");
}

// Case, outer blanks, quotes and a trailing remark do not matter. An unknown name such as
// x-uuencode leaves the text as it stands.
TEST(TransferEncodingOf, NamesTheDecoding) {
  struct Case {
    std::string value;
    TransferEncoding encoding;
  } cases[] = {
      {"base64", TransferEncoding::Base64},
      {"  BASE64  ", TransferEncoding::Base64},
      {"Quoted-Printable", TransferEncoding::QuotedPrintable},
      {"quoted-printable (encoded by hand)", TransferEncoding::QuotedPrintable},
      {"\"base64\"", TransferEncoding::Base64},
      {"7bit", TransferEncoding::AsItStands},
      {"8bit", TransferEncoding::AsItStands},
      {"binary", TransferEncoding::AsItStands},
      {"x-uuencode", TransferEncoding::AsItStands},
      {"", TransferEncoding::AsItStands},
  };
  for (const Case& c : cases) EXPECT_EQ(TransferEncodingOf(c.value), c.encoding) << c.value;
}

// Characters outside the alphabet are skipped before the quads are formed, so a line break may
// fall inside a quad. Padding closes a block, and the next character starts a new quad; that is
// how "SGk=" after a padded block still gives "Hi".
TEST(DecodeBase64Text, DecodesBodiesWithAndWithoutLineBreaks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"SGVsbG8gd29ybGQ=", "Hello world"},
      {"SGVsbG8g\r\nd29y\r\nbGQ=\r\n", "Hello world"},       // line breaks anywhere
      {"SGVs bG8g\td29ybGQ=", "Hello world"},                   // blanks
      {"SGVsbG8gd29ybGQ", "Hello world"},                        // a last quad cut short
      {"SGVsbG8gd29ybG", "Hello worl"},
      {"SGVsbG8gd29ybGQ=\r\nSGk=", "Hello worldHi"},            // two encoded blocks
      {"SGVsbG8*gd29ybGQ=", "Hello world"},                      // a character outside the alphabet
      {"S", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBase64Text(c.in), c.out) << c.in;
}

// Bodies are decoded more freely than encoded words: small hex digits and low bytes such as 2B are
// accepted, while =00 is kept as text. A decoded "=" is not scanned again, otherwise "a=3D20b"
// would end as "a b". A soft break disappears together with blanks that follow the "=".
TEST(DecodeQuotedPrintable, DecodesEscapesAndSoftBreaks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"caf=E9 au lait", "caf\xE9 au lait"},
      {"caf=e9", "caf\xE9"},                                 // small hex digits
      {"a=3D20b", "a=20b"},                                   // an escaped "=" before digits
      {"1 =2B 1 =3D 2", "1 + 1 = 2"},                         // low bytes too
      {"long li=\r\nne\r\n", "long line\r\n"},
      {"long li=  \t\r\nne", "long line"},                   // blanks after the soft break
      {"long li=\nne", "long line"},
      {"long li=\rne", "long line"},
      {"end=", "end"},
      {"=00 and =G1 and =4", "=00 and =G1 and =4"},             // kept as they stand
      {"a\r\nb\nc", "a\r\nb\nc"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeQuotedPrintable(c.in), c.out) << c.in;
  EXPECT_EQ(DecodeTransfer(TransferEncoding::AsItStands, "caf=E9=\r\n"), "caf=E9=\r\n");
  EXPECT_EQ(DecodeTransfer(TransferEncoding::QuotedPrintable, "caf=E9"), "caf\xE9");
  EXPECT_EQ(DecodeTransfer(TransferEncoding::Base64, "SGk="), "Hi");
}

}  // namespace
