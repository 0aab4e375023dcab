/*
 * Checks the four 256-byte character tables behind word splitting: the built-in rules, and their
 * round trip through control records 11 to 16. The tests line the tables up as one 1024-byte image
 * and compare it with the bytes in the records, so a shifted offset or a lost record shows as a
 * difference. The tables are global, so each test fills or clears them before it relies on their
 * content.
 */
#include "vmfil32/store/wordrules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/text/upper.h"
#include "tests/vmfil32/store/control_fixture.h"
#include "vmfil32/store/control_areas.h"

namespace {

// The table order fixes the offsets used below: IsJunkHash at 0, StartWordHash at 256, InWordHash
// at 512, EndWordHash at 768.
std::string tablesImage() {
  std::string s;
  for (const uint8_t* t : {IsJunkHash, StartWordHash, InWordHash, EndWordHash})
    s.append(reinterpret_cast<const char*>(t), 256);
  return s;
}

void clearTables() {
  for (uint8_t* t : {IsJunkHash, StartWordHash, InWordHash, EndWordHash}) std::memset(t, 0, 256);
}

// Clears first so that only what DefaultWordRules writes counts. This overwrites the live tables,
// so take the image before loading or setting a pattern.
std::string builtInImage() {
  clearTables();
  DefaultWordRules();
  return tablesImage();
}

// The 1024 stored bytes of records 11 to 16 ("" when one is missing).
std::string storedImage(storetest::StoredControl& control) {
  std::string s;
  for (uint8_t n = CtlWordRulesFirst; n <= CtlWordRulesLast; ++n) {
    std::string a = control.area(n);
    if (a.empty()) return {};
    // Five records of 200 bytes give 1000; the last adds only 24 to reach 1024.
    s += n == CtlWordRulesLast ? a.substr(0, 24) : a;
  }
  return s;
}

class WordRules : public storetest::StoreTest {
 protected:
  // Tables that differ from the built-in rules in every table.
  void setPattern() {
    for (int c = 0; c < 256; ++c) {
      IsJunkHash[c] = 9;
      StartWordHash[c] = c % 2;
      InWordHash[c] = c % 3 == 0;
      EndWordHash[c] = static_cast<uint8_t>(c % 5);
    }
  }
};

// In the three word tables 0 lets a character stand in that place and 1 forbids it; IsJunkHash
// holds a class number instead.
TEST(WordRulesBuiltIn, WordsAreLettersDigitsAndAFewMore) {
  clearTables();
  DefaultWordRules();
  struct Case {
    const uint8_t* table;
    int code;
    uint8_t value;
  } cases[] = {
      // Letters, digits, "\", "^", DEL and 8-bit letters begin, continue and end a word.
      {StartWordHash, 'a', 0}, {InWordHash, 'Z', 0}, {EndWordHash, '7', 0},
      {StartWordHash, 92, 0},  {InWordHash, 94, 0},  {EndWordHash, 127, 0},
      {StartWordHash, 0xE9, 0}, {EndWordHash, 0xC5, 0},
      // The full stop, colon, underscore, tilde and typographic quotes only stand inside.
      {StartWordHash, '.', 1}, {InWordHash, '.', 0}, {EndWordHash, '.', 1},
      {StartWordHash, ':', 1}, {InWordHash, ':', 0}, {EndWordHash, ':', 1},
      {InWordHash, '_', 0},    {EndWordHash, '~', 1}, {InWordHash, 146, 0},
      {StartWordHash, 148, 1}, {EndWordHash, 145, 1},
      // Blanks, control characters and other punctuation end a word.
      {InWordHash, ' ', 1},    {InWordHash, '\'', 1}, {InWordHash, 0, 1},
      {InWordHash, '/', 1},    {InWordHash, '@', 1},  {InWordHash, 160, 1},
      {InWordHash, 180, 1},    {InWordHash, '}', 1},  {EndWordHash, '~', 1},
      // Number classes.
      {IsJunkHash, '+', 1},    {IsJunkHash, '.', 1},  {IsJunkHash, '5', 1},
      {IsJunkHash, ':', 2},    {IsJunkHash, 'M', 2},  {IsJunkHash, 'X', 2},
      {IsJunkHash, 163, 2},    {IsJunkHash, 'A', 3},  {IsJunkHash, 'H', 3},
      {IsJunkHash, 'G', 0},    {IsJunkHash, 'a', 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table[c.code], c.value) << c.code;
  EXPECT_EQ(std::memcmp(StartWordHash, EndWordHash, 256), 0);
}

TEST_F(WordRules, AFreshLoadStoresTheBuiltInRules) {
  std::string builtIn = builtInImage();
  // The table and the map entry are spoiled on purpose, so the checks pass only if LoadWordRules
  // sets both again.
  std::memset(StartWordHash, 1, 256);  // whatever the tables held before
  rt::UpperCaseMap['q'] = 'q';
  LoadWordRules();
  EXPECT_EQ(tablesImage(), builtIn);
  EXPECT_EQ(rt::UpperCaseMap['q'], 'Q');
  storetest::StoredControl control(root);
  EXPECT_EQ(storedImage(control), builtIn);
  EXPECT_EQ(control.area(CtlWordRulesLast).substr(24), std::string(176, '\0'));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WordRules, SavedRulesLoadBackByteForByteButTheNumberClassesStayBuiltIn) {
  std::string builtIn = builtInImage();
  LoadWordRules();
  storetest::StoredControl control(root);
  std::string tail(200, '\0');
  // The marker differs from the zeros a fresh record has there, so a save that rewrote the whole
  // record would show.
  std::memset(tail.data() + 24, 0xAB, 176);  // the rest of record 16 belongs to no one
  std::string rec16 = control.area(CtlWordRulesLast);
  std::memcpy(tail.data(), rec16.data(), 24);
  control.write(CtlWordRulesLast, tail.data());

  setPattern();
  std::string saved = tablesImage();
  EXPECT_TRUE(SaveWordRules());
  EXPECT_EQ(storedImage(control), saved);
  EXPECT_EQ(control.area(CtlWordRulesLast).substr(24), std::string(176, '\xAB'));

  clearTables();
  LoadWordRules();
  // The first 256 bytes are IsJunkHash: its pattern is saved, yet a load brings back the built-in
  // classes.
  EXPECT_EQ(tablesImage().substr(256), saved.substr(256));
  EXPECT_EQ(tablesImage().substr(0, 256), builtIn.substr(0, 256));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WordRules, AMissingRecordIsCreatedAgainFromTheBuiltInRules) {
  std::string builtIn = builtInImage();
  LoadWordRules();
  setPattern();
  std::string saved = tablesImage();
  SaveWordRules();
  storetest::StoredControl control(root);
  control.erase(13);  // StartWordHash 144-255, InWordHash 0-87

  LoadWordRules();
  ASSERT_TRUE(control.read(13));
  // Record 13 is the third, so its bytes start at 2 * 200 = 400.
  EXPECT_EQ(control.area(13), builtIn.substr(400, 200));
  std::string loaded = tablesImage();
  // Record 12 covers 200 to 399, but up to 255 that is IsJunkHash, which never loads from the
  // record; 144 bytes remain.
  EXPECT_EQ(loaded.substr(256, 144), saved.substr(256, 144));  // from record 12
  EXPECT_EQ(loaded.substr(400, 200), builtIn.substr(400, 200));
  EXPECT_EQ(loaded.substr(600), saved.substr(600));  // records 14 to 16
}

TEST_F(WordRules, ARecordAnotherUserHoldsKeepsItsBytesAndTheOthersAreSaved) {
  LoadWordRules();
  storetest::StoredControl control(root);
  std::string before = control.area(14);
  setPattern();
  std::string saved = tablesImage();
  storetest::Peer other({"hold", root, "14"});
  // Waiting for this line ensures the other process has the record before the save starts.
  ASSERT_EQ(other.line(), "held");
  EXPECT_FALSE(SaveWordRules()) << "not every record was written";
  EXPECT_EQ(lastBox(), storetest::heldBox());
  EXPECT_EQ(control.area(14), before);
  // Record 15 comes after the held one, at 4 * 200 = 800, so the save went on past the failure.
  EXPECT_EQ(control.area(15), saved.substr(800, 200));
  EXPECT_EQ(control.area(12), saved.substr(200, 200));
}

}  // namespace
