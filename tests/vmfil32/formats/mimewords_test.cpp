/*
 * Checks that DecodeMimeWords replaces the encoded words of a header field in place, giving
 * single-byte text. One table covers charsets, both encodings, blanks between words, the length
 * limit and malformed words that must stay unchanged. The other tests cut a word at every position
 * and use the overload for fixed-width strings.
 */
#include "vmfil32/formats/mimewords.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vmfil32/formats/queue_helpers.h"

namespace {

using fmttest::bytes;

// Characters without an equal in the target text become a plain letter or a question mark: the six
// KOI8-R letters give six "?". For a split character, "S8O=" decodes to 4B C3 and "tmxu" to B6 6C
// 6E; only when joined do C3 B6 form one character, F6.
TEST(DecodeMimeWords, DecodesEveryWordOfAnyCharset) {
  const std::string sixty(60, 'x');
  struct Case {
    // Limit on the decoded text: with 10, the sixteen letters a to p are cut after j.
    std::size_t length;
    std::string in, out;
  } cases[] = {
      {100, "=?ISO-8859-1?Q?M=FCller_=DF?=", "M" + bytes({0xFC}) + "ller " + bytes({0xDF})},
      {100, "=?iso-8859-1?q?M=fcller?=", "M" + bytes({0xFC}) + "ller"},   // small letters throughout
      {100, "=?ISO-8859-2?Q?=A3odz?=", "Lodz"},
      {100, "=?ISO-8859-1?B?R3L832U=?=", "Gr" + bytes({0xFC, 0xDF}) + "e"},
      {100, "=?ISO-8859-2?B?ow==?=", "L"},
      {100, "=?US-ASCII?Q?Hello_World?=", "Hello World"},
      {100, "=?UTF-8?Q?M=C3=BCller?=", "M" + bytes({0xFC}) + "ller"},
      {100, "=?utf-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=", "Gr" + bytes({0xFC, 0xDF}) + "e aus K" + bytes({0xF6}) + "ln"},
      {100, "=?UTF-8*de?Q?K=C3=B6ln?=", "K" + bytes({0xF6}) + "ln"},      // a language after the charset
      {100, "=?ISO-8859-15?Q?=A4_5?=", bytes({0x80}) + " 5"},
      {100, "=?KOI8-R?B?8NLJ18XU?= Ivan", "?????? Ivan"},
      {100, "=?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?= (hello)", "????? (hello)"},
      {100, "Re: =?ISO-8859-1?Q?Gr=FC=DFe?= aus Wien", "Re: Gr" + bytes({0xFC, 0xDF}) + "e aus Wien"},
      // the blanks between two words go, those around them stay
      {100, "=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=", "ab"},
      {100, "=?UTF-8?Q?Hello_?=\t =?UTF-8?Q?World?= !", "Hello World !"},
      {100, "x =?ISO-8859-1?Q?y?= " + sixty, "x y " + sixty},
      {100, "=?ISO-8859-1?Q?y_?=z", "y z"},
      // a character split over two words of one charset comes out whole
      {100, "=?UTF-8?B?S8O=?= =?UTF-8?B?tmxu?=", "K" + bytes({0xF6}) + "ln"},
      {100, "=?UTF-8?Q?K=C3?= =?UTF-8?Q?=B6ln?=", "K" + bytes({0xF6}) + "ln"},
      {100, "=?ISO-8859-1?Q?=41b?=", "Ab"},
      {100, "=?ISO-8859-1?Q?=3D?=", "="},              // an escape right before the end
      {100, "=?ISO-8859-1?Q?a=?=", "a="},
      {100, "=?ISO-8859-1?Q?" + sixty + "?=", sixty},  // not cut at 40
      {10, "=?ISO-8859-1?Q?abcdefghijklmnop?=", "abcdefghij"},
      {100, "=?x-unknown?Q?caf=E9?=", "caf" + bytes({0xE9})},
      // left as they stand
      {100, "=?ISO-8859-1?X?abc?=", "=?ISO-8859-1?X?abc?="},
      {100, "=?ISO-8859-1?Q?abc", "=?ISO-8859-1?Q?abc"},
      {100, "=??Q?abc?=", "=??Q?abc?="},
      {100, "=?a b?Q?abc?=", "=?a b?Q?abc?="},
      {100, "plain subject", "plain subject"},
      {100, "", ""},
  };
  for (const Case& c : cases) {
    std::string field = c.in;
    DecodeMimeWords(c.length, field);
    EXPECT_EQ(field, c.out) << c.in;
  }
}

// An encoded word cut short anywhere is left as it stands.
TEST(DecodeMimeWords, AWordCutAnywhereIsLeftUnchanged) {
  // The loop stops one short of the full size, because the complete word would be decoded. Even
  // the longest cut still lacks the final "=" of the closing "?=".
  for (std::string whole : {"=?ISO-8859-1?Q?M=FCller_=DF?=", "=?ISO-8859-1?B?R3L832U=?="}) {
    for (std::size_t n = 0; n < whole.size(); ++n) {
      std::string field = whole.substr(0, n);
      DecodeMimeWords(100, field);
      EXPECT_EQ(field, whole.substr(0, n)) << n;
    }
  }
}

// This overload takes no length argument; the 28 characters of the field shrink to 9.
TEST(DecodeMimeWords, FixedFieldsKeepTheirWidth) {
  rt::Str<60> name("=?ISO-8859-1?Q?J=F6rg?= Berg");
  DecodeMimeWords(name);
  EXPECT_EQ(name, "J" + bytes({0xF6}) + "rg Berg");
}

}  // namespace
