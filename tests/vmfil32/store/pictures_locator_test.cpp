#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vmfil32/store/locator.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/settings.h"

namespace {

// Sets a settings item of group 1 in memory for the life of the object.
class ItemScope {
 public:
  ItemScope(uint8_t item, int32_t value) : item_(item) {
    std::string unused;
    Konfig(KonfigGet1, item_, saved_, unused);
    Konfig(KonfigSet1, item_, value, unused);
  }
  ~ItemScope() {
    std::string unused;
    Konfig(KonfigSet1, item_, saved_, unused);
  }

 private:
  uint8_t item_;
  int32_t saved_ = 0;
};

TEST(Pictures, DateAndTimePicturesFollowTheirSettings) {
  struct Case {
    uint8_t item;
    int32_t value;
    std::string description, picture;
  } cases[] = {
      {CfgDateFormat, 2, "mm-dd-yyyy", "mm-dd-yyyy"},
      {CfgDateFormat, 6, "dd-mm-yyyy", "dd-mm-yyyy"},
      {CfgDateFormat, 10, "yyyy-mm-dd", "yyyy-mm-dd"},
      {CfgDateFormat, 17, "Windows setting", ""},
      {CfgDateFormat, 3, "", ""},
      {CfgTimeFormat, 1, "hh:mm", "hh:mm"},
      {CfgTimeFormat, 3, "hh:mmXM", "hh:mmXM"},
      {CfgTimeFormat, 7, "Windows setting", ""},
      {CfgTimeFormat, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + "=" + std::to_string(c.value));
    ItemScope scope(c.item, c.value);
    std::string description = "old", picture = "old";
    int32_t result = c.item == CfgDateFormat ? SetDate(description, picture)
                                             : SetTime(description, picture);
    EXPECT_EQ(result, c.value);
    EXPECT_EQ(description, c.description);
    EXPECT_EQ(picture, c.picture);
  }
}

// The locator over a clock of the test's own, in hundredths of a second.
class Locator : public ::testing::Test {
 protected:
  void SetUp() override { vm::setLocatorClock([this] { return now; }); }
  void TearDown() override { vm::setLocatorClock(nullptr); }
  // Presses a key `after` hundredths after the last one; the field afterwards.
  std::string press(int32_t key, int64_t after = 1, std::size_t length = 30) {
    now += after;
    result = IncrementStep(key, length, field);
    return field;
  }
  int64_t now = 1000;
  std::string field;
  uint8_t result = 0;
};

TEST_F(Locator, KeysWithinTheDelayBuildOneTextAndAPauseStartsANewOne) {
  ItemScope delay(CfgLocatorDelay, 15);
  EXPECT_EQ(press('B'), "B");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(press('R', 150), "BR");   // 1.5 seconds is still within the delay
  EXPECT_EQ(press('X', 151), "X");    // a longer pause starts again
  EXPECT_EQ(press(KeySpace), "X ");
  EXPECT_EQ(press(KeyPadDigit0 + 7), "X 7");
}

TEST_F(Locator, TheDelayComesFromTheSettingsWhenTheTextStartsAgain) {
  struct Case {
    int32_t setting;
    int64_t within;  // the longest pause that still appends
  } cases[] = {{5, 50}, {35, 350}, {36, 150}, {0, 150}, {-4, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ItemScope delay(CfgLocatorDelay, c.setting);
    press('A', 100000);  // starts a new text and reads the delay
    EXPECT_EQ(press('B', c.within), "AB");
    EXPECT_EQ(press('C', c.within + 1), "C");
  }
}

TEST_F(Locator, OnlyLocatorKeysCountAndTheTextKeepsTenCharacters) {
  struct Case {
    int32_t key;
    const char* added;  // nullptr: not a locator key
  } cases[] = {
      {'0', "0"},  {'Z', "Z"},       {KeyShift + 'A', "A"},  {KeyShift + '5', "5"},
      {KeyShift + KeyAlt + '9', "9"}, {KeyPadDigit0, "0"},  {KeyShift + KeyPadMultiply, "*"},
      {KeyShift + KeyAlt + KeyPadDivide, "/"},              {KeyShift + KeyPadDivide, "/"},
      {13, nullptr}, {91, nullptr},  {KeyAlt + 'A', nullptr}, {KeyPadMultiply, nullptr},
      {KeyShift + KeyAlt + 'A', nullptr},                   {KeyShift + ' ', nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    field = "before";
    press('Q', 100000);
    press(c.key);
    if (c.added) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(field, std::string("Q") + c.added);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(field, "Q");
    }
  }

  press('A', 100000);
  for (char c : std::string("BCDEFGHIJKL")) press(c);
  EXPECT_EQ(field, "ABCDEFGHIJ");
  EXPECT_EQ(press('M', 1, 4), "ABCD");  // the caller's field is shorter
}

}  // namespace
