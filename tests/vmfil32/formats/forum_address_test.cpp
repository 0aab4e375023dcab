/*
 * Checks how user ids and addresses are found in a text and brought to one form, two groups of
 * digits with a comma between them. FindCISAdress splits a text into two output strings,
 * StripInetPrefix returns its result, and FixCisName and fixUserIdAddress change their argument in
 * place, so their loops work on a copy of each row. FixPersonAddress does the same work on the
 * address in the global record PER, which the last test fills before calling it.
 */
#include "vmfil32/formats/forum_address.h"

#include <gtest/gtest.h>

#include <string>

#include "vmfil32/store/person_files.h"

namespace {

// Mode 1 takes nothing but a user id as the address and otherwise leaves the whole text as the
// name. Mode 2 also accepts other last words, so "annberg" alone is an address there. After CSINET
// the address ends before the "@", while after INTERNET it is kept whole.
TEST(FindCISAdress, SplitsNamesAndUserIds) {
  struct Case {
    uint8_t mode;
    std::string text, address, name;
  } cases[] = {
      {1, "Ann Berg 12345.678", "12345,678", "Ann Berg"},
      {1, "Ann Berg 12345,678", "12345,678", "Ann Berg"},
      {1, "Ann Berg 12345, 678", "12345,678", "Ann Berg"},
      {1, "Ann Berg [12345.678]", "12345,678", "Ann Berg"},
      {1, "Ann Berg [12345, 678]", "12345,678", "Ann Berg"},
      {1, "12345,678", "12345,678", ""},
      {1, "[12345,678]", "12345,678", ""},
      {1, "Ann Berg \xB3 12345,678", "12345,678", "Ann Berg"},  // the code-page bar before the id
      {1, "Ann Berg\xB3" "12345,678", "12345,678", "Ann Berg"},
      {1, "Ann Berg> 12345,678   ", "12345,678", "Ann Berg"},
      {1, "Ann Berg", "", "Ann Berg"},
      {1, "Dr. Ann Berg", "", "Dr. Ann Berg"},             // no id: the text as it was
      {1, "Suite No. 5", "", "Suite No. 5"},
      {1, "Ann 12345,6x", "", "Ann 12345,6x"},
      {1, "abc", "", "abc"},
      {1, "", "", ""},
      {2, "Ann Berg ann@host", "ann@host", "Ann Berg"},
      {2, "Ann Berg ann@host.com", "ann@host.com", "Ann Berg"},
      {2, "Ann Berg 12345.678", "12345,678", "Ann Berg"},
      {2, "Ann Berg CSINET:ann@host.com", "ann", "Ann Berg"},
      {2, "Ann Berg CSINET: annberg", "annberg", "Ann Berg"},
      {2, "Ann Berg CSINET", "", "Ann Berg"},
      {2, "Gate INTERNET:ann@host", "ann@host", "Gate"},  // a gateway prefix goes
      {2, "Ann> ann", "ann", "Ann"},
      {2, "annberg", "annberg", ""},
      {2, "Ann Berg [abc.def]", "[abc.def", "Ann Berg"},  // no id: split within the text before "]"
      {2, "", "", ""},
  };
  for (const Case& c : cases) {
    // Both strings start filled, so a row that expects an empty address or name also shows that
    // the old content is cleared.
    std::string address = "old", name = "old";
    // The sizes 60 and 40 are larger than any address or name in the table, so no row is cut; the
    // next test covers cutting.
    FindCISAdress(c.mode, c.text, 60, address, 40, name);
    EXPECT_EQ(address, c.address) << int(c.mode) << " " << c.text;
    EXPECT_EQ(name, c.name) << int(c.mode) << " " << c.text;
  }
}

TEST(FindCISAdress, CutsToTheBufferSizes) {
  std::string address, name;
  // Address and name are cut separately, each to its own size: 5 characters leave "12345" of
  // "12345,678", and 9 leave "Annabella".
  FindCISAdress(1, "Annabella Bergstrom-Lindqvist 12345,678", 5, address, 9, name);
  EXPECT_EQ(address, "12345");
  EXPECT_EQ(name, "Annabella");
}

// The result does not tell whether the text changed: "12345,678@x" and "12345," give 1 and stay as
// they are. With several dots the last becomes the comma, so "1.2.3" gives "1.2,3".
TEST(FixCisName, BringsUserIdsToTheirStoredForm) {
  struct Case {
    std::string in;
    int result;
    std::string out;
  } cases[] = {
      {"12345.678", 1, "12345,678"},
      {"12345, 678", 1, "12345,678"},
      {"12345. 678", 1, "12345,678"},
      {"[12345,678]", 1, "12345,678"},
      {"1.2.3", 1, "1.2,3"},
      {"12345,678@x", 1, "12345,678@x"},     // the "@" after the comma does not matter
      {"12345,", 1, "12345,"},
      {"ann@x.com", 0, "ann@x.com"},
      {"Ann Berg", 0, "Ann Berg"},
      {"", 0, ""},
      {"   ", 0, "   "},
      {std::string(56, '1') + ", 5", 1, std::string(56, '1') + ",5"},  // comma at 57
      {std::string(57, '1') + ", 5", 1, std::string(57, '1') + ", 5"},  // comma at 58
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    // The size of 100 is above the longest row's 60 characters, so it cuts nothing. What limits
    // the last two rows is the place of the comma: at 57 the blank after it is dropped, at 58 it
    // stays.
    EXPECT_EQ(FixCisName(100, text), c.result) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// Whatever stands before the prefix goes with it, as "Gate" does, and so does a blank after the
// colon. The last row's 122 characters come back as 100.
TEST(StripInetPrefix, DropsTheInternetPrefixOrFixesAUserId) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"INTERNET:ann@x.com", "ann@x.com"},
      {"Gate INTERNET: ann@x.com", "ann@x.com"},
      {"ann@x.com", "ann@x.com"},
      {"INTERNETS:ann@x.com", "INTERNETS:ann@x.com"},  // not the whole word
      {"12345.678", "12345,678"},
      {"[12345,678]", "12345,678"},
      {std::string(120, 'a') + "@x", std::string(100, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(StripInetPrefix(c.in, c.in.size()), c.out) << c.in;
  // The second argument bounds the result: of the nine characters given, five remain, without the
  // separator.
  EXPECT_EQ(StripInetPrefix("12345.678", 5), "12345");
}

// Here the result does tell whether the address changed: "12345,678" already has the stored form
// and gives 0, though FixCisName gives 1 for a text like it. A domain is dropped in one case, when
// the id before it is written with a dot and the domain is compuserve.com in any case of letters.
TEST(FixPersonAddress, BringsUserIdAddressesToOneForm) {
  struct Case {
    std::string in;
    int result;
    std::string out;
  } cases[] = {
      {"12345.678", 1, "12345,678"},
      {"12345. 678", 1, "12345,678"},
      {"12345, 678", 1, "12345,678"},
      {"[12345,678]", 1, "12345,678"},
      {"[12345.678]", 1, "12345,678"},
      {"[12345. 678]", 1, "12345,678"},
      {"12345,678", 0, "12345,678"},
      {"12345.678@CompuServe.COM", 1, "12345,678"},
      {"12345.678@compuserve.com", 1, "12345,678"},
      {"12345,678@compuserve.com", 0, "12345,678@compuserve.com"},  // comma before the "@"
      {"12345.678@example.org", 0, "12345.678@example.org"},
      {"[12345.678]@example.org", 0, "[12345.678]@example.org"},
      {"j.smith", 0, "j.smith"},
      {"j.smith@compuserve.com", 0, "j.smith@compuserve.com"},
      {"Smith, John", 0, "Smith, John"},
      {"1.2.3", 0, "1.2.3"},
      {"Ann Berg J.", 0, "Ann Berg J."},
      {"12345.6", 0, "12345.6"},     // the dot stands among the last two characters
      {"1.5", 0, "1.5"},             // three characters
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    std::string address = c.in;
    EXPECT_EQ(fixUserIdAddress(address), c.result) << c.in;
    EXPECT_EQ(address, c.out) << c.in;
  }
  // This value needs every step at once: the brackets and the blank go, and the dot becomes a
  // comma.
  PER.ADDRESS = "[12345. 678]";
  EXPECT_EQ(FixPersonAddress(), 1);
  EXPECT_EQ(PER.ADDRESS.clip(), "12345,678");
  // The second call finds the address the first one left in PER, already in its stored form, and
  // so reports no change.
  EXPECT_EQ(FixPersonAddress(), 0);
}

}  // namespace
