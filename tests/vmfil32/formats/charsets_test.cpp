#include "vmfil32/formats/charsets.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The Windows-1252 text of the UTF-8 sample texts, one byte per character.
TEST(ToWindows1252, ConvertsDeclaredCharsets) {
  struct Case {
    std::string charset, in, out;
  } cases[] = {
      {"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x82\xAC", "Gr\xFC\xDF" "e aus K\xF6ln \x80"},
      {"\"utf-8\"", "caf\xC3\xA9", "caf\xE9"},
      {"utf8", "\xEF\xBB\xBFna\xC3\xAFve", "na\xEFve"},                   // a byte order mark is dropped
      {"UTF-8", "\xC5\x81\xC3\xB3" "d\xC5\xBA, \xC5\x91z, \xEF\xAC\x81le", "L\xF3" "dz, oz, file"},  // plain forms
      {"UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC x", "?? x"},                     // none: "?"
      {"UTF-8", "a\xFF" "b\xC3", "a?b?"},                                  // invalid and cut-off bytes
      {"ISO-8859-15", "\xA4 \xA6\xA8 \xBC", "\x80 \x8A\x9A \x8C"},
      {"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4, Ivan", "??????, Ivan"},
      {"ISO-2022-JP", "\x1B$B$3$s\x1B(B abc", "?? abc"},
      {"windows-1251", "\xC0\xE1\xE2 ok", "??? ok"},
      {"ISO-8859-2", "\xA3\xF3\xB3\xEA", "L\xF3le"},                       // through Map8BitChar
      {"latin2", "\xA9", "\x8A"},
      {"ISO-8859-1", "caf\xE9 \x93q\x94", "caf\xE9 \x93q\x94"},           // as they stand
      {"windows-1252", "\x80", "\x80"},
      {"us-ascii", "caf\xE9", "caf\xE9"},
      {"", "caf\xE9", "caf\xE9"},
      {"x-no-such-charset", "caf\xE9", "caf\xE9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToWindows1252(c.charset, c.in), c.out) << c.charset << " " << c.in;
}

// What a charset name gives does not depend on the names met before it on
// the same thread: a name the C library does not know as it stands is
// converted by its key, before and after the names it does know. Each row
// runs on a thread of its own, whose converters start empty.
TEST(ToWindows1252, ANameMetFirstDoesNotDecideForTheNamesAfterIt) {
  const std::string utf8 = "K\xC3\xB6ln", cp1252 = "K\xF6ln";
  const std::vector<std::vector<std::string>> orders = {
      {"utf_8", "utf-8"},
      {std::string("utf-\x02\0\0" "8", 8), "UTF8"},
  };
  for (const auto& names : orders) {
    std::vector<std::string> got;
    std::thread([&] {
      for (const std::string& name : names) got.push_back(ToWindows1252(name, utf8));
    }).join();
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(got[i], cp1252) << i << ": " << names[i];
  }
}

TEST(IsStoredAsItStands, TellsTheCharsetsTakenAsTheyStand) {
  for (const char* name : {"", "us-ascii", "ISO-8859-1", "iso_8859-1", "Windows-1252", " \"latin1\" "})
    EXPECT_TRUE(IsStoredAsItStands(name)) << name;
  for (const char* name : {"utf-8", "iso-8859-2", "iso-8859-15", "koi8-r"}) EXPECT_FALSE(IsStoredAsItStands(name)) << name;
}

}  // namespace
