/*
 * Tests Konfig, the single call that loads, reads, changes and saves the settings. A load brings a
 * group's record from the control file into memory and replaces unset items by defaults; get and
 * set work on that memory, and only a save writes changes back. StoredControl reads and writes the
 * control file without Konfig, so a test can plant contents before a load or check what a save
 * really stored. Peer plays another user who holds a record or blocks the file. The id counter
 * that NextNr advances is stored in the same file, so loads and saves must treat it with care.
 */
#include "vmfil32/store/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/vmfil32/store/control_fixture.h"
#include "vmfil32/store/control_areas.h"
#include "vmfil32/store/idcounter.h"

namespace {

using storetest::Box;

class Settings : public storetest::StoreTest {
 protected:
  int32_t get(uint8_t op, uint8_t item) {
    // Konfig fills value and text by reference. The -1 survives when Konfig does not know the
    // item, which the tests of foreign items rely on.
    int32_t v = -1;
    std::string t;
    Konfig(op, item, v, t);
    return v;
  }
  std::string text(uint8_t op, uint8_t item) {
    int32_t v = 0;
    // Marks an untouched text, so that an empty result can be told from none.
    std::string t = "(none)";
    Konfig(op, item, v, t);
    return t;
  }
  // The text is taken by value because Konfig needs a variable it may write to, even when setting.
  uint8_t set(uint8_t op, uint8_t item, int32_t v, std::string t = {}) {
    return Konfig(op, item, v, t);
  }
  uint8_t call(uint8_t op) { return set(op, 0, 0); }

  template <class Group>
  Group stored(uint8_t record) {
    storetest::StoredControl control(root);
    Group g;
    std::string a = control.area(record);
    // A record of the wrong size fails the test here, and the smaller of the two sizes below keeps
    // the copy inside both buffers.
    EXPECT_EQ(a.size(), sizeof g);
    std::memcpy(static_cast<void*>(&g), a.data(), std::min(a.size(), sizeof g));
    return g;
  }
};

struct ItemValue {
  uint8_t item;
  int32_t value;
};

// The round trip test walks this table too, so an item left out here drops out of both checks. The
// import path is tested separately because its value is a text.
const ItemValue kGroup1Defaults[] = {{CfgShowToolTips, 1}, {CfgLocatorDelay, 15}, {CfgStored4, 1},
                                     {CfgStored9, 1},      {CfgDateFormat, 17},   {CfgImportFileType, 17},
                                     {CfgTimeFormat, 7},   {CfgTreeFormat, 2},    {CfgDefaultDatabase, 0},
                                     {CfgProgramVersion, 0}, {CfgMailDatabase, 0}};

const ItemValue kGroup2Defaults[] = {
    {CfgTabColor, 255},     {CfgReadOnlyColor, 12632256}, {CfgKeepColor, 8388608},
    {CfgDeleteColor, 255},  {CfgSpeedDupElim, 4},         {CfgSpeedCountPurge, 4},
    {CfgSpeedIndexing, 4},  {CfgSpeedFindText, 4},        {CfgSpeedImport, 4},
    {CfgForumTab, 1},       {CfgMailTab, 1},              {CfgWrapColumn, 78},
    {CfgStored59, 1},       {CfgShowTime, 0},             {CfgFrameNotMaximized, 0},
    {CfgHardCR, 0}};

TEST_F(Settings, AFreshConfigurationStoresTheDefaultsAndTheFirstId) {
  ASSERT_EQ(call(KonfigLoad1), 1);
  ASSERT_EQ(call(KonfigLoad2), 1);
  for (const ItemValue& d : kGroup1Defaults) EXPECT_EQ(get(KonfigGet1, d.item), d.value) << int(d.item);
  for (const ItemValue& d : kGroup2Defaults) EXPECT_EQ(get(KonfigGet2, d.item), d.value) << int(d.item);
  // A font is one item with two parts: the name comes back as text and the size as the value.
  for (uint8_t font : {CfgListFont, CfgTextFont, CfgEntryFont, CfgTreeFont}) {
    EXPECT_EQ(text(KonfigGet2, font), "Arial");
    EXPECT_EQ(get(KonfigGet2, font), 8);
  }
  EXPECT_EQ(text(KonfigGet1, CfgImportPath), "");

  // The defaults are stored at once.
  auto g1 = stored<ConfigGroup1>(CtlConfig1);
  // (packed fields are copied, never bound to a reference)
  EXPECT_EQ((std::vector<int32_t>{int32_t{g1.ShowToolTips}, int32_t{g1.LocatorDelay},
                                  int32_t{g1.Stored4}, int32_t{g1.Stored9}, int32_t{g1.DateFormat},
                                  int32_t{g1.ImportFileType}, int32_t{g1.TimeFormat},
                                  int32_t{g1.TreeFormat}}),
            (std::vector<int32_t>{1, 15, 1, 1, 17, 17, 7, 2}));
  auto g2 = stored<ConfigGroup2>(CtlConfig2);
  EXPECT_EQ(int32_t{g2.WrapColumn}, 78);
  EXPECT_EQ(g2.TreeFont.NAME, "Arial");
  // Loading alone has started the counter; no id has been drawn yet.
  EXPECT_EQ(storetest::StoredControl(root).counter(), 250000u);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Settings, ItemsStoredAsZeroTakeTheirDefaultsAndOthersKeepTheirValues) {
  storetest::StoredControl control(root);
  ConfigGroup1 g1;
  std::memset(static_cast<void*>(&g1), 0, sizeof g1);
  g1.DateFormat = 6;
  g1.TimeFormat = 3;
  g1.DefaultDatabase = 250123;
  // The counter of 1000 lies below the first id, 250000, so the load has to raise it.
  control.write(CtlConfig1, &g1, 1000);
  ConfigGroup2 g2;
  std::memset(static_cast<void*>(&g2), 0, sizeof g2);
  g2.KeepColor = 77;
  g2.SpeedImport = 7;
  // Name and size are judged separately: "Courier" is kept while the size of 0 becomes 8.
  g2.ListFont.NAME = "Courier";  // its size is 0
  std::memset(g2.TextFont.NAME.data(), ' ', 20);  // blank, but not unset
  g2.TextFont.SIZE = 12;
  std::memset(g2.TreeFont.NAME.data(), ' ', 20);  // the tree font counts blank as unset
  control.write(CtlConfig2, &g2);

  ASSERT_EQ(call(KonfigLoad1), 1);
  ASSERT_EQ(call(KonfigLoad2), 1);
  struct Case {
    uint8_t op, item;
    int32_t value;
  } cases[] = {
      {KonfigGet1, CfgDateFormat, 6},      {KonfigGet1, CfgTimeFormat, 3},
      {KonfigGet1, CfgDefaultDatabase, 250123}, {KonfigGet1, CfgLocatorDelay, 15},
      {KonfigGet1, CfgImportFileType, 17}, {KonfigGet2, CfgKeepColor, 77},
      {KonfigGet2, CfgSpeedImport, 7},     {KonfigGet2, CfgSpeedFindText, 4},
      {KonfigGet2, CfgDeleteColor, 255},   {KonfigGet2, CfgListFont, 8},
      {KonfigGet2, CfgTextFont, 12},       {KonfigGet2, CfgTreeFont, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(get(c.op, c.item), c.value) << int(c.item);
  EXPECT_EQ(text(KonfigGet2, CfgListFont), "Courier");
  EXPECT_EQ(text(KonfigGet2, CfgTextFont), "");
  EXPECT_EQ(text(KonfigGet2, CfgTreeFont), "Arial");
  // The load raised the counter and stored it.
  EXPECT_EQ(control.counter(), 250000u);

  // A user can never keep 0 in an item that has a default.
  ASSERT_EQ(set(KonfigSet2, CfgWrapColumn, 0), 1);
  ASSERT_EQ(call(KonfigSave2), 1);
  // Neither set nor save puts the default in: memory still says 0, and only the next load turns it
  // into 78.
  EXPECT_EQ(get(KonfigGet2, CfgWrapColumn), 0);
  ASSERT_EQ(call(KonfigLoad2), 1);
  EXPECT_EQ(get(KonfigGet2, CfgWrapColumn), 78);
}

TEST_F(Settings, BothGroupsMakeTheRoundTripAndTheReservedBytesStayAsStored) {
  storetest::StoredControl control(root);
  uint8_t marked[200];
  // Non-zero items also keep the load from replacing anything by a default.
  std::memset(marked, 0xA5, sizeof marked);  // every reserved byte marked, every item non-zero
  control.write(CtlConfig1, marked, 300000);
  control.write(CtlConfig2, marked);
  ASSERT_EQ(call(KonfigLoad1), 1);
  ASSERT_EQ(call(KonfigLoad2), 1);

  // Each item gets a number of its own, 1001 to 1011 in group one and 1012 to 1027 in group two,
  // so two items sharing or swapping a field would show up.
  int32_t v = 1000;
  for (const ItemValue& d : kGroup1Defaults) ASSERT_EQ(set(KonfigSet1, d.item, ++v), 1);
  for (const ItemValue& d : kGroup2Defaults) ASSERT_EQ(set(KonfigSet2, d.item, ++v), 1);
  ASSERT_EQ(set(KonfigSet1, CfgImportPath, 0, "/home/user/mail in"), 1);
  ASSERT_EQ(set(KonfigSet2, CfgTreeFont, 11, "DejaVu Sans Mono"), 1);
  ASSERT_EQ(call(KonfigSave1), 1);
  ASSERT_EQ(call(KonfigSave2), 1);
  // Memory is changed again, then loaded from the store.
  for (const ItemValue& d : kGroup1Defaults) set(KonfigSet1, d.item, 5);
  for (const ItemValue& d : kGroup2Defaults) set(KonfigSet2, d.item, 5);
  set(KonfigSet1, CfgImportPath, 0, "elsewhere");
  ASSERT_EQ(call(KonfigLoad1), 1);
  ASSERT_EQ(call(KonfigLoad2), 1);

  // Counts from the same start through the tables in the same order, which gives the expected
  // values again.
  v = 1000;
  for (const ItemValue& d : kGroup1Defaults) EXPECT_EQ(get(KonfigGet1, d.item), ++v) << int(d.item);
  for (const ItemValue& d : kGroup2Defaults) EXPECT_EQ(get(KonfigGet2, d.item), ++v) << int(d.item);
  EXPECT_EQ(text(KonfigGet1, CfgImportPath), "/home/user/mail in");
  EXPECT_EQ(text(KonfigGet2, CfgTreeFont), "DejaVu Sans Mono");
  EXPECT_EQ(get(KonfigGet2, CfgTreeFont), 11);

  auto g1 = stored<ConfigGroup1>(CtlConfig1);
  auto g2 = stored<ConfigGroup2>(CtlConfig2);
  // Takes a plain address because the reserved fields differ in type and size.
  auto allMarked = [](const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i)
      if (b[i] != 0xA5) return false;
    return true;
  };
  // No item reaches these bytes, so a save has to write them back as it found them.
  EXPECT_TRUE(allMarked(&g1.Reserved12, 4) && allMarked(&g1.Reserved20, 8) &&
              allMarked(g1.Reserved52, 4) && allMarked(g1.Reserved160, 40));
  EXPECT_TRUE(allMarked(g2.Reserved152, 15) && allMarked(g2.Reserved199, 1));
  EXPECT_EQ(control.counter(), 300000u);  // a higher counter is kept
}

TEST_F(Settings, SavingGroupOneNeverPutsBackACounterReadBeforeItWasAdvanced) {
  ASSERT_EQ(call(KonfigLoad1), 1);
  OP_CLOSE(OpOpenShared, FnControl);
  // NextNr gives out the stored number and then advances it: after 250000 and 250001 the file
  // holds 250002, while the load above saw 250000.
  EXPECT_EQ(NextNr(), 250000u);
  EXPECT_EQ(NextNr(), 250001u);
  OP_CLOSE(OpCloseCounted, FnControl);
  ASSERT_EQ(set(KonfigSet1, CfgDefaultDatabase, 250000), 1);
  ASSERT_EQ(call(KonfigSave1), 1);
  // Writing back 250000 would hand out the same two ids again.
  EXPECT_EQ(storetest::StoredControl(root).counter(), 250002u);
}

TEST_F(Settings, ALoadWhoseRecordAnotherUserHoldsStillGivesTheDefaults) {
  storetest::StoredControl control(root);
  uint8_t zeros[200] = {};
  ConfigGroup1 g1;
  std::memset(static_cast<void*>(&g1), 0, sizeof g1);
  // A stored value that differs from the default of 17 shows that a held record is still read, not
  // just replaced by defaults.
  g1.DateFormat = 10;
  control.write(CtlConfig1, &g1, 260000);
  control.write(CtlConfig2, zeros);
  for (uint8_t record : {CtlConfig1, CtlConfig2}) {
    SCOPED_TRACE(int(record));
    storetest::Peer other({"hold", root, std::to_string(record)});
    // Waiting for this line makes sure that the record is held before the load tries to get it.
    ASSERT_EQ(other.line(), "held");
    boxes.shown.clear();
    // The box is shown, yet the load counts as done, because memory has usable values.
    EXPECT_EQ(call(record == CtlConfig1 ? KonfigLoad1 : KonfigLoad2), 1);
    EXPECT_EQ(lastBox(), storetest::heldBox());
  }
  EXPECT_EQ(get(KonfigGet1, CfgDateFormat), 10);  // as stored
  EXPECT_EQ(get(KonfigGet1, CfgLocatorDelay), 15);
  EXPECT_EQ(get(KonfigGet1, CfgTimeFormat), 7);
  EXPECT_EQ(get(KonfigGet2, CfgSpeedImport), 4);
  EXPECT_EQ(get(KonfigGet2, CfgWrapColumn), 78);
  EXPECT_EQ(text(KonfigGet2, CfgListFont), "Arial");
  // Nothing was written while the records were held.
  EXPECT_EQ(control.area(CtlConfig2), std::string(200, '\0'));
  EXPECT_EQ(control.counter(), 260000u);
}

TEST_F(Settings, ASaveThatCannotWriteSaysTheControlFileIsNotAvailable) {
  // Loaded before the other user blocks the file, so only the save runs into it.
  ASSERT_EQ(call(KonfigLoad2), 1);
  storetest::Peer other({"busy", root});
  ASSERT_EQ(other.line(), "busy");
  Mem.DoTask = TaskRunning;  // the fatal box is shown in every run mode
  // Unlike a load, a save that cannot reach the file reports failure.
  EXPECT_EQ(call(KonfigSave2), 0);
  EXPECT_EQ(lastBox(), storetest::unavailableBox());
}

TEST_F(Settings, ItemsOutsideTheirGroup) {
  // Group one halts on an item that is not its own, for get and set alike; groups two and three
  // pass over it.
  EXPECT_EQ(storetest::haltOf([&] { get(KonfigGet1, 15); }), "Internal Error - invalid xType");
  EXPECT_EQ(lastBox(), Box("Internal Error", "Internal Error - invalid xType"));
  EXPECT_EQ(storetest::haltOf([&] { set(KonfigSet1, CfgTabColor, 1); }),
            "Internal Error - invalid xType");
  EXPECT_EQ(get(KonfigGet2, 15), -1);  // unchanged
  // A result of 1 does not prove that the item exists: nothing was stored, as the -1 of the next
  // get shows.
  EXPECT_EQ(set(KonfigSet2, CfgDateFormat, 2), 1);
  EXPECT_EQ(get(KonfigGet2, CfgDateFormat), -1);
  EXPECT_EQ(get(KonfigGet3, CfgTabColor), -1);
  EXPECT_EQ(call(5), 1);
  EXPECT_EQ(call(99), 1);
}

TEST_F(Settings, GroupThreeLivesInMemoryOnly) {
  EXPECT_EQ(get(KonfigGet3, CfgMailExport), 0);  // until the export window sets it
  ASSERT_EQ(set(KonfigSet3, CfgForumExport, 3), 1);
  EXPECT_EQ(get(KonfigGet3, CfgForumExport), 3);
  // Setting one export item leaves its neighbour at 0.
  EXPECT_EQ(get(KonfigGet3, CfgNewsExport), 0);
}

TEST_F(Settings, AnImportPathLongerThanItsFieldIsRefusedNotCut) {
  // The slash and 99 letters make 100 characters, exactly what the field holds.
  const std::string fits = "/" + std::string(99, 'p');
  // Three blanks bring the text to 103 characters, but it is measured and stored without them.
  ASSERT_EQ(set(KonfigSet1, CfgImportPath, 0, fits + "   "), 1);  // trailing blanks do not count
  EXPECT_EQ(text(KonfigGet1, CfgImportPath), fits);
  EXPECT_TRUE(boxes.shown.empty());
  // One character more, 101, is refused with a box, and the path set before stays in force.
  const std::string tooLong = fits + "q";
  EXPECT_EQ(set(KonfigSet1, CfgImportPath, 0, tooLong), 0);
  EXPECT_EQ(lastBox(), Box("Path Too Long", "The path is longer than 100 characters:\r\n" + tooLong +
                                                "\r\nPlease choose a shorter path."));
  EXPECT_EQ(text(KonfigGet1, CfgImportPath), fits);
}

}  // namespace
