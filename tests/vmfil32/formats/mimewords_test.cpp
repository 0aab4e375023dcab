#include "vmfil32/formats/mimewords.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vmfil32/formats/queue_helpers.h"

namespace {

using fmttest::bytes;

TEST(DecodeMimeWords, DecodesTheFirstWordOfTheNamedCharsets) {
  const std::string sixty(60, 'x');
  struct Case {
    std::size_t length;
    std::string in, out;
  } cases[] = {
      {100, "=?ISO-8859-1?Q?M=FCller_=DF?=", "M" + bytes({0xFC}) + "ller " + bytes({0xDF})},
      {100, "=?iso-8859-1?q?M=FCller?=", "M" + bytes({0xFC}) + "ller"},
      {100, "=?ISO-8859-2?Q?=A3odz?=", "Lodz"},
      {100, "=?ISO-8859-1?B?R3L832U=?=", "Gr" + bytes({0xFC, 0xDF}) + "e"},
      {100, "=?ISO-8859-2?B?ow==?=", "L"},
      {100, "=?US-ASCII?Q?Hello_World?=", "Hello World"},
      {100, "Re: =?ISO-8859-1?Q?Gr=FC=DFe?= aus Wien", "Re: Gr" + bytes({0xFC, 0xDF}) + "e aus Wien"},
      {100, "=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=", "a =?ISO-8859-1?Q?b?="},  // the first only
      {100, "=?ISO-8859-1?Q?=41b?=", "=41b"},         // an undecodable escape is copied
      {100, "=?ISO-8859-1?Q?=3D?=", "="},              // an escape right before the end
      {100, "=?ISO-8859-1?Q?a=?=", "a="},
      {100, "=?ISO-8859-1?Q?" + sixty + "?=", sixty},  // not cut at 40
      {10, "=?ISO-8859-1?Q?abcdefghijklmnop?=", "abcdefghij"},
      {100, "x =?ISO-8859-1?Q?y?= " + sixty, "x y " + sixty},
      {100, "=?ISO-8859-1?Q?y_?=z", "yz"},  // the decoded text loses its trailing blanks
      // left unchanged
      {100, "=?UTF-8?Q?M=C3=BCller?=", "=?UTF-8?Q?M=C3=BCller?="},
      {100, "=?ISO-8859-5?Q?abc?=", "=?ISO-8859-5?Q?abc?="},
      {100, "=?ISO-8859-1?X?abc?=", "=?ISO-8859-1?X?abc?="},
      {100, "=?ISO-8859-1?Q?abc", "=?ISO-8859-1?Q?abc"},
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
  for (std::string whole : {"=?ISO-8859-1?Q?M=FCller_=DF?=", "=?ISO-8859-1?B?R3L832U=?="}) {
    for (std::size_t n = 0; n < whole.size(); ++n) {
      std::string field = whole.substr(0, n);
      DecodeMimeWords(100, field);
      EXPECT_EQ(field, whole.substr(0, n)) << n;
    }
  }
}

TEST(DecodeMimeWords, FixedFieldsKeepTheirWidth) {
  rt::Str<60> name("=?ISO-8859-1?Q?J=F6rg?= Berg");
  DecodeMimeWords(name);
  EXPECT_EQ(name, "J" + bytes({0xF6}) + "rg Berg");
}

}  // namespace
