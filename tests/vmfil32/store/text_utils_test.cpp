#include "vmfil32/store/text_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/barscale.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/message_files.h"

namespace {

TEST(Aisinb, FindsTheFirstOccurrenceUnderTheWholeWordRule) {
  struct Case {
    uint8_t wholeWord;
    std::string a, b;
    int32_t position;
  } cases[] = {
      {0, "cat", "concatenate", 4},
      {1, "cat", "concatenate", 0},
      {1, "cat", "a cat.", 3},
      {1, "cat", "concatenate cat", 13},  // a rejected hit does not end the search
      {1, "12", "a12b", 2},               // letters are no word characters for a number
      {1, "12", "112", 0},
      {1, "4.5", "x4.5y", 2},
      {1, "cat", "cat1", 0},              // "1" counts as a word character for words
      {1, "cat", "\x85" "cat", 0},        // and so do the bytes 128 to 133
      {1, "cat", "\x86" "cat", 2},
      {0, "Cat", "concatenate", 0},       // case matters
      {0, "cat   ", "the cat   ", 5},      // trailing blanks of both are dropped
      {0, "at ", "cat ", 2},
      {0, "", "anything", 0},
      {0, "   ", "   ", 0},
      {0, "longer", "long", 0},
      {0, "aab", "aaab", 2},              // a shift that must not skip the hit
      {0, "abcab", "abcabcab", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AISINB(c.wholeWord, c.a, c.b), c.position) << c.a << " in " << c.b << " / " << int(c.wholeWord);
}

// Message texts hold up to 64000 characters; a hit after the first 32767
// must be found and reported with its full position.
TEST(Aisinb, FindsHitsAnywhereInALongMessageText) {
  struct Case {
    std::size_t at;  // 0-based start of "needle"
    int32_t position;
  } cases[] = {
      {32767, 32768},
      {40000, 40001},
      {kSearchTextMax - 6, int32_t(kSearchTextMax - 5)},  // the last word of a full text
      {kSearchTextMax - 3, 0},                           // runs past the end of the text
  };
  for (const Case& c : cases) {
    std::string text(c.at + 20, '.');
    text.replace(c.at, 6, "needle");
    EXPECT_EQ(AISINB(1, "needle", text), c.position) << c.at;
    EXPECT_EQ(AISINB(0, "needle", text), c.position) << c.at;
  }
}

TEST(CalcMax, ScalesToTheRangeOfAProgressBar) {
  struct Case {
    double x;
    int32_t divisor;
    int16_t scaled;
  } cases[] = {
      {100000, 4, 25000}, {32767, 1, 32767}, {32768, 2, 16384}, {65534, 2, 32767},
      {65535, 3, 21845},  {0, 1, 0},         {12.7, 1, 12},     {1e12, 30518510, 32766},
  };
  for (const Case& c : cases) {
    int32_t divisor = -1;
    int16_t scaled = -1;
    CalcMax(c.x, divisor, scaled);
    EXPECT_EQ(divisor, c.divisor) << c.x;
    EXPECT_EQ(scaled, c.scaled) << c.x;
  }
}

TEST(ParseName, SplitsAtTheLastBlankAndKeepsGenerationSuffixes) {
  struct Case {
    std::string full, last, first;
  } cases[] = {
      {"Anna Berg", "Berg", "Anna"},
      {"Anna Maria Berg", "Berg", "Anna Maria"},
      {"Anna Berg III", "Berg III", "Anna"},
      {"Anna Berg lV", "Berg lV", "Anna"},
      {"Anna Berg Iv", "Iv", "Anna Berg"},  // not a suffix
      {"Anna Berg   ", "Berg", "Anna"},
      {"Berg", "Berg", ""},
      {"Berg III", "Berg III", ""},
      {"III", "III", ""},
      {" Berg", " Berg", ""},  // a blank in the first place splits nothing
      {" Berg V", " Berg V", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string last = "old", first = "old";
    ParseName(last, first, c.full);
    EXPECT_EQ(last, c.last) << c.full;
    EXPECT_EQ(first, c.first) << c.full;
  }
  rt::Str<10> last;
  rt::Str<4> first;
  ParseName(last, first, "Annabella Bergstrom-Lindqvist");
  EXPECT_EQ(last.view(), "Bergstrom-");
  EXPECT_EQ(first.view(), "Anna");
}

class DupStringTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    OP_CLOSE(OpOpenShared, FnMsgText);
    const std::pair<uint32_t, std::string> texts[] = {
        {1, "abc"},  {2, "abcd"}, {3, "abd"}, {4, "abc   "}, {5, std::string(19, 'x')},
        {6, std::string(20, 'x')}};
    for (const auto& [id, text] : texts) store(id, text);
  }
  void store(uint32_t id, const std::string& text) {
    MsgText.clear();
    TXT.MSGNUMBER = id;
    TXT_MsgText = text;
    ASSERT_EQ(MsgText.add(), 0);
  }
  void TearDown() override {
    NHR_MSGTEXT.clear();
    StoreTest::TearDown();
  }
};

TEST_F(DupStringTest, ComparesTwoStoredTexts) {
  struct Case {
    uint32_t id1, id2;
    uint8_t dup;
  } cases[] = {
      {1, 2, 1}, {2, 1, 1}, {1, 3, 0}, {1, 4, 1},  // trailing blanks do not count
      {5, 99, 1},                                  // a missing text is empty
      {6, 99, 0}, {99, 98, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DupString(DupStored, c.id1, c.id2), c.dup) << c.id1 << "/" << c.id2;
  EXPECT_EQ(DupString(7, 1, 2), 0);
  // The shared record buffer holds the record read last.
  DupString(DupStored, 1, 3);
  EXPECT_EQ(uint32_t(TXT.MSGNUMBER), 3u);
  EXPECT_EQ(TXT_MsgText, "abd");
  EXPECT_EQ(vm::fileOpenCount(FnMsgText), 1);  // the caller's open is left as it was
}

TEST_F(DupStringTest, ComparesAStoredTextWithTheImportedOne) {
  const std::string start(1000, 'q');
  store(10, start);
  struct Case {
    uint32_t id;
    std::string imported;
    uint8_t dup;
  } cases[] = {
      {10, start, 1},
      {10, start + std::string(19, 'r'), 1},
      {10, start + std::string(20, 'r'), 0},
      {10, start.substr(0, 990), 1},
      {10, "p" + start.substr(1), 0},
      {1, "abc", 1},
      {99, "short", 1},
  };
  for (const Case& c : cases) {
    NHR_MSGTEXT = c.imported;
    EXPECT_EQ(DupString(DupWithImport, c.id, 0), c.dup) << c.id << " " << c.imported.size();
  }
}

TEST(MenuTexts, EveryListedNumberHasItsTextAndNoOtherHasOne) {
  // The lengths the instruction boxes were laid out for.
  struct Case {
    uint8_t n;
    std::size_t length;
  } cases[] = {
      {0, 1029},  {1, 105},   {2, 1561},  {3, 291},   {4, 124},   {5, 144},   {6, 566},
      {8, 827},   {9, 1004},  {10, 1393}, {11, 296},  {12, 500},  {13, 587},  {15, 911},
      {16, 594},  {17, 272},  {18, 1316}, {19, 490},  {20, 746},  {21, 1392}, {22, 665},
      {23, 165},  {24, 745},  {25, 220},  {26, 167},  {27, 247},  {28, 400},  {29, 626},
      {30, 979},  {31, 378},  {32, 620},  {33, 573},  {34, 227},  {35, 1028}, {36, 926},
      {37, 228},  {38, 487},  {41, 217},
  };
  bool listed[256] = {};
  for (const Case& c : cases) {
    listed[c.n] = true;
    std::string text = GetMenuText(c.n);
    EXPECT_LE(text.size(), 2500u) << int(c.n);
    EXPECT_NEAR(double(text.size()), double(c.length), c.length * 0.1) << int(c.n);
    EXPECT_EQ(text.find("  "), std::string::npos) << int(c.n);
  }
  for (int n = 0; n < 256; ++n) {
    if (!listed[n]) {
      EXPECT_EQ(GetMenuText(uint8_t(n)), "") << n;
    }
  }

  EXPECT_EQ(GetMenuText(1),
            "Choose the kind of message file(s) that you want to import from; then proceed by "
            "pushing the Next button!");
  EXPECT_EQ(GetMenuText(4),
            "Push the Select button to choose the Message and Mail file(s) from which to import; "
            "then proceed by pushing the Next button!");
}

}  // namespace
