#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "runtime/records/keybuild.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/store.h"
#include "runtime/records/transaction.h"
#include "tests/runtime/records/sample_file.h"

namespace {

using sample::Record;

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = sample::freshDir("rec");
    file.setName(dir + "/IDX077.TPS");
    ASSERT_EQ(file.create(), 0) << rt::errorText();
    ASSERT_EQ(file.open(), 0) << rt::errorText();
  }

  void add(uint32_t id, const char* name, int32_t date = 0, uint8_t mark = 0) {
    file.clear();
    rec.ID = id;
    rec.NAME = name;
    rec.DATE = date;
    rec.MARK = mark;
    ASSERT_EQ(file.add(), 0) << rt::errorText();
  }

  // The IDs read by walking a key from the start (forward) or from the end.
  std::vector<uint32_t> walk(const rt::Key* key, bool forward = true) {
    std::vector<uint32_t> ids;
    file.set(key);
    while ((forward ? file.next() : file.previous()) == 0) ids.push_back(rec.ID);
    EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotAvailable);
    return ids;
  }

  // A second file, in a directory (and so a store) of its own; its directory.
  std::string openElsewhere(rt::RecordFile& other) {
    std::string where = sample::freshDir("rec");
    other.setName(where + "/IDX003.TPS");
    EXPECT_EQ(other.create(), 0) << rt::errorText();
    EXPECT_EQ(other.open(), 0) << rt::errorText();
    return where;
  }

  Record rec;
  rt::RecordFile file{sample::decl(), &rec};
  std::string dir;
};

TEST_F(RecordFileTest, OpenReportsTheConditionsCallersTellApart) {
  rt::RecordFile other(sample::decl(), &rec);
  struct Case {
    std::string name;
    int code;
  } cases[] = {
      {dir + "/IDX078.TPS", rt::ErrFileNotFound},
      {dir + "/missing/IDX077.TPS", rt::ErrPathNotFound},
      {"", rt::ErrInvalidFileName},
      {dir + "/IDX 77.TPS", rt::ErrInvalidFileName},
  };
  for (const Case& c : cases) {
    other.setName(c.name);
    EXPECT_EQ(other.open(), c.code) << c.name;
    EXPECT_EQ(rt::errorCode(), c.code);
    EXPECT_FALSE(other.isOpen());
  }
  EXPECT_EQ(file.open(), rt::ErrFileAlreadyOpen);

  // A table declared differently is the "layout differs" case, without side effects.
  rt::FileDecl changed = sample::decl();
  changed.keys[2].noCase = true;
  rt::RecordFile differs(changed, &rec);
  differs.setName(dir + "/IDX077.TPS");
  EXPECT_EQ(differs.open(), rt::ErrLayoutDiffers);
  file.close();
  EXPECT_EQ(differs.open(), rt::ErrLayoutDiffers);
  EXPECT_EQ(rt::tableRecords(dir + "/IDX077.TPS"), 0);
  EXPECT_EQ(file.open(), 0);
}

TEST_F(RecordFileTest, KeysOrderEveryKindOfPart) {
  add(5, "\xe9tienne", 100);   // lower-case e acute sorts with upper-case E acute
  add(0x80000001u, "bob", 300);
  add(7, "Bob  ", 200);         // trailing blanks do not matter
  add(0xFFFFFFFEu, "\xc9TIENNE", 50);
  add(9, "adam", 100);
  add(3, "bob", 200);           // a duplicate of 7 on NameKey: record order decides
  EXPECT_EQ(walk(&file.key(0)), (std::vector<uint32_t>{0xFFFFFFFEu, 0x80000001u, 9, 7, 5, 3}));
  // NameKey: +NAME without case, then -DATE, then record order.
  EXPECT_EQ(walk(&file.key(1)), (std::vector<uint32_t>{9, 0x80000001u, 7, 3, 5, 0xFFFFFFFEu}));
  EXPECT_EQ(walk(&file.key(1), false),
            (std::vector<uint32_t>{0xFFFFFFFEu, 5, 3, 7, 0x80000001u, 9}));
  // CaseKey: +NAME by byte value.
  EXPECT_EQ(walk(&file.key(3)), (std::vector<uint32_t>{7, 9, 0x80000001u, 3, 0xFFFFFFFEu, 5}));
  EXPECT_EQ(walk(nullptr), (std::vector<uint32_t>{5, 0x80000001u, 7, 0xFFFFFFFEu, 9, 3}));
}

TEST_F(RecordFileTest, GetsBySearchingAndPositioning) {
  for (uint32_t id = 1; id <= 50; ++id) add(id, id % 2 ? "odd" : "even", int32_t(id));
  file.clear();
  rec.ID = 17;
  ASSERT_EQ(file.get(file.key(0)), 0);
  EXPECT_EQ(rec.NAME.clip(), "odd");
  int64_t pos17 = file.position();
  rec.ID = 99;
  EXPECT_EQ(file.get(file.key(0)), rt::ErrRecordNotFound);
  ASSERT_EQ(file.getPosition(pos17), 0);
  EXPECT_EQ(rec.ID, 17u);
  EXPECT_EQ(file.getPosition(pos17 + 1000), rt::ErrRecordNotFound);

  // First entry >= the buffer's values: NAME "ODD" (no case), DATE descending from 20.
  file.clear();
  rec.NAME = "ODD";
  rec.DATE = 20;
  ASSERT_EQ(file.setFrom(file.key(1)), 0);
  ASSERT_EQ(file.next(), 0);
  EXPECT_EQ(rec.ID, 19u);
  ASSERT_EQ(file.next(), 0);
  EXPECT_EQ(rec.ID, 17u);
  // previous() from the same values reads the last entry <= them.
  file.clear();
  rec.NAME = "odd";
  rec.DATE = 20;
  file.setFrom(file.key(1));
  ASSERT_EQ(file.previous(), 0);
  EXPECT_EQ(rec.ID, 21u);

  // Reset to a remembered record and read on, in either direction.
  file.reset(&file.key(0), pos17);
  ASSERT_EQ(file.next(), 0);
  EXPECT_EQ(rec.ID, 17u);
  ASSERT_EQ(file.next(), 0);
  EXPECT_EQ(rec.ID, 16u);
  file.reset(&file.key(0), pos17);
  ASSERT_EQ(file.previous(), 0);
  EXPECT_EQ(rec.ID, 17u);
  ASSERT_EQ(file.previous(), 0);
  EXPECT_EQ(rec.ID, 18u);
}

// exists() answers from the key's index: by every part of the key, in the
// key's letter case rules; the buffer and the sequence stay as they are.
TEST_F(RecordFileTest, ExistsAnswersFromTheKeyAndLeavesBufferAndSequence) {
  for (uint32_t id = 1; id <= 50; ++id) add(id, id % 2 ? "odd" : "even", int32_t(id));
  ASSERT_EQ(file.set(&file.key(0)), 0);
  ASSERT_EQ(file.next(), 0);
  const uint32_t first = rec.ID;
  struct Case {
    int key;
    uint32_t id;
    const char* name;
    int32_t date;
    int code;
  } cases[] = {
      {0, 17, "", 0, 0},
      {0, 99, "", 0, rt::ErrRecordNotFound},
      {1, 0, "ODD", 17, 0},  // NameKey: the name in any letter case, then the date
      {1, 0, "odd", 18, rt::ErrRecordNotFound},
      {3, 0, "odd", 0, 0},  // CaseKey: the name as it is stored
      {3, 0, "ODD", 0, rt::ErrRecordNotFound},
  };
  for (const Case& c : cases) {
    file.clear();
    rec.ID = c.id;
    rec.NAME = c.name;
    rec.DATE = c.date;
    const std::string image = file.image();
    EXPECT_EQ(file.exists(file.key(c.key)), c.code) << c.key << " " << c.id << " " << c.name;
    EXPECT_EQ(file.image(), image);
  }
  ASSERT_EQ(file.next(), 0);
  EXPECT_EQ(rec.ID, first - 1);
  file.close();
  EXPECT_EQ(file.exists(file.key(0)), rt::ErrFileNotOpen);
}

TEST_F(RecordFileTest, ExistingValuesLooksUpManyValuesOfTheKeysFirstPartAtOnce) {
  // Even IDs 2..60000; enough values that threads take slices of them.
  std::vector<Record> rows(30000);
  for (size_t i = 0; i < rows.size(); ++i) rows[i].ID = static_cast<uint32_t>(2 * (i + 1));
  ASSERT_EQ(file.insertRows(reinterpret_cast<const char*>(rows.data()), rows.size()), 0);
  add(7, "seven");
  ASSERT_EQ(file.set(&file.key(0)), 0);
  ASSERT_EQ(file.next(), 0);
  const uint32_t first = rec.ID;
  const auto present = [](int64_t v) { return v == 7 || (v >= 2 && v <= 60000 && v % 2 == 0); };
  std::vector<int64_t> many;
  for (int64_t v = 60003; v > 0; v -= 3) many.push_back(v);  // descending, every third
  many.push_back(7);
  many.push_back(7);
  const std::vector<std::vector<int64_t>> cases = {{}, {7}, {0, 1, 2, 60000, 60002}, many};
  for (const auto& values : cases) {
    SCOPED_TRACE(values.size());
    const std::string image = file.image();
    std::vector<char> found{9};
    ASSERT_EQ(file.existingValues(file.key(0), values, found), 0) << rt::errorText();
    ASSERT_EQ(found.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
      ASSERT_EQ(found[i] != 0, present(values[i])) << values[i];
    EXPECT_EQ(file.image(), image);
  }
  ASSERT_EQ(file.next(), 0);
  EXPECT_EQ(rec.ID, first - 2);
  std::vector<char> found;
  EXPECT_EQ(file.existingValues(file.key(1), {1}, found), rt::ErrInvalidFieldType);  // NameKey: text
  file.close();
  EXPECT_EQ(file.existingValues(file.key(0), {1}, found), rt::ErrFileNotOpen);
}

TEST_F(RecordFileTest, DistinctValuesGivesEachValueOfTheKeysFirstPartOnceInOrder) {
  // Marks 0, 3, 6 and 9 on 30 records each, in no order; ID 0 and the
  // highest ID on the descending ID key.
  for (uint32_t id = 1; id <= 120; ++id) add(id, "n", 0, static_cast<uint8_t>((id * 7) % 4 * 3));
  add(0, "zero");
  add(4000000000u, "top");
  struct Case {
    int key;
    int64_t after;
    size_t limit;
    std::vector<int64_t> values;
  } cases[] = {
      {2, -1, 10, {0, 3, 6, 9}},  {2, 0, 10, {3, 6, 9}}, {2, 3, 2, {6, 9}},
      {2, -1, 2, {0, 3}},         {2, 9, 10, {}},        {0, 118, 10, {119, 120, 4000000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " after " + std::to_string(c.after));
    std::vector<int64_t> out{42};
    ASSERT_EQ(file.distinctValues(file.key(c.key), c.after, c.limit, out), 0) << rt::errorText();
    EXPECT_EQ(out, c.values);
  }
  std::vector<int64_t> out;
  EXPECT_EQ(file.distinctValues(file.key(1), -1, 5, out), rt::ErrInvalidFieldType);  // NameKey: text
  file.close();
  EXPECT_EQ(file.distinctValues(file.key(0), -1, 5, out), rt::ErrFileNotOpen);
}

TEST_F(RecordFileTest, KeyedValuesReadOneFieldOfAKeyValuesRecordsAsACursorDoes) {
  // Marks 3 and 6 in turn, more records of each than a cursor's first
  // batches; one record of mark 3 erased, one added after the others.
  for (uint32_t id = 1; id <= 60; ++id) add(id * 10, "n", 0, static_cast<uint8_t>(id % 2 ? 3 : 6));
  rec.ID = 50;
  ASSERT_EQ(file.get(file.key(0)), 0);
  ASSERT_EQ(file.erase(), 0);
  add(5, "late", 0, 3);
  std::vector<rt::KeyedValue> three;  // (position, ID) of mark 3, as a cursor walks the key
  rt::Cursor c(file, &file.key(2));
  Record key{};
  key.MARK = 3;
  c.seek(reinterpret_cast<const char*>(&key));
  c.setEqualParts(1);
  for (rt::Row row; c.next(row) == 0;) {
    Record r;
    std::memcpy(&r, row.image.data(), sizeof r);
    three.push_back({row.position, r.ID});
  }
  ASSERT_EQ(three.size(), 30u);
  const auto part = [&](size_t from, size_t to) {
    return std::vector<rt::KeyedValue>(three.begin() + static_cast<long>(from), three.begin() + static_cast<long>(to));
  };
  struct Case {
    int64_t after;
    size_t limit;
    std::vector<rt::KeyedValue> values;
  } cases[] = {
      {0, SIZE_MAX, three},
      {three[4].position, 3, part(5, 8)},
      {three[27].position, 10, part(28, 30)},
      {three[29].position, 10, {}},
      {0, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("after " + std::to_string(k.after) + ", " + std::to_string(k.limit));
    std::vector<rt::KeyedValue> out{{1, 1}};
    ASSERT_EQ(file.keyedValues(file.key(2), 3, k.after, k.limit, "ID", out), 0) << rt::errorText();
    ASSERT_EQ(out.size(), k.values.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].position, k.values[i].position);
      EXPECT_EQ(out[i].value, k.values[i].value);
    }
  }
  std::vector<rt::KeyedValue> out;
  ASSERT_EQ(file.keyedValues(file.key(0), 600, 0, 5, "MARK", out), 0);  // a descending key
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].value, 6);
  EXPECT_EQ(file.keyedValues(file.key(1), 3, 0, 5, "ID", out), rt::ErrInvalidFieldType);  // two parts
  EXPECT_EQ(file.keyedValues(file.key(2), 3, 0, 5, "NAME", out), rt::ErrInvalidFieldType);  // text
  file.close();
  EXPECT_EQ(file.keyedValues(file.key(2), 3, 0, 5, "ID", out), rt::ErrFileNotOpen);
}

TEST_F(RecordFileTest, SetFromWithEqualPartsReadsOnlyThatKeyValue) {
  // More rows of one value than a batch holds, between rows of other values.
  add(1, "alpha", 5);
  for (uint32_t id = 2; id <= 41; ++id) add(id, id % 2 ? "Beta" : "beta", id % 3 == 0 ? 7 : 5);
  add(50, "betA", 4);
  add(51, "gamma", 5);
  struct Case {
    const char* name;
    int32_t date;
    int parts;
    bool forward;
    size_t count;
    uint32_t first;
  };
  const Case cases[] = {
      {"BETA", 9, 1, true, 41, 3},    // every beta, DATE descending from 9
      {"beta", 5, 1, true, 28, 2},    // beta from DATE 5 down: skips the 7s
      {"beta", 5, 2, true, 27, 2},    // beta and DATE 5 only
      {"beta", 5, 2, false, 27, 41},  // the same range read backwards
      {"beta", 6, 2, true, 0, 0},     // no such value
      {"delta", 5, 1, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.date) + " " + std::to_string(c.parts));
    file.clear();
    rec.NAME = c.name;
    rec.DATE = c.date;
    ASSERT_EQ(file.setFrom(file.key(1), c.parts), 0);
    std::vector<uint32_t> ids;
    while ((c.forward ? file.next() : file.previous()) == 0) {
      if (ids.empty()) {
        EXPECT_EQ(uint32_t{rec.ID}, c.first);
      }
      ids.push_back(rec.ID);
      EXPECT_TRUE((rec.ID >= 2 && rec.ID <= 41) || rec.ID == 50) << rec.ID;
      if (c.parts == 2) {
        EXPECT_EQ(int32_t{rec.DATE}, c.date);
      }
    }
    EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotAvailable);
    EXPECT_EQ(ids.size(), c.count);
  }
}

// A cursor that reads only its key's fields walks the same rows in the same
// order and positions as one that reads them whole, with every other field
// blank or 0 and no memo; in file order it reads whole rows.
TEST_F(RecordFileTest, ACursorReadsOnlyItsKeyFieldsWhenAsked) {
  for (uint32_t id = 1; id <= 30; ++id) {
    file.clear();
    rec.ID = id;
    rec.NAME = id % 2 ? "Beta" : "alpha";
    rec.DATE = static_cast<int32_t>(id % 7);
    rec.MARK = 9;
    rec.CODE[0] = "c";
    file.memo() = "text";
    ASSERT_EQ(file.add(), 0);
  }
  auto walk = [&](const rt::Key* key, bool keyOnly) {
    rt::Cursor c(file, key);
    c.setKeyFieldsOnly(keyOnly);
    Record from{};
    from.NAME = "BETA";
    from.DATE = 9;
    if (key) {
      c.seek(reinterpret_cast<const char*>(&from));
      c.setEqualParts(1);
    } else {
      c.toStart();
    }
    std::vector<rt::Row> rows;
    rt::Row row;
    while (c.next(row) == 0) rows.push_back(row);
    return rows;
  };
  const std::vector<rt::Row> whole = walk(&file.key(1), false), keys = walk(&file.key(1), true);
  ASSERT_EQ(keys.size(), 15u);
  ASSERT_EQ(whole.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    Record w, k;
    std::memcpy(&w, whole[i].image.data(), sizeof w);
    std::memcpy(&k, keys[i].image.data(), sizeof k);
    EXPECT_EQ(keys[i].position, whole[i].position);
    EXPECT_EQ(k.NAME.clip(), w.NAME.clip());
    EXPECT_EQ(int32_t{k.DATE}, int32_t{w.DATE});
    EXPECT_EQ(uint32_t{k.ID}, 0u);
    EXPECT_EQ(k.MARK, 0);
    EXPECT_TRUE(k.CODE[0].blank());
    EXPECT_TRUE(keys[i].memos.empty());
  }
  const std::vector<rt::Row> inFileOrder = walk(nullptr, true);
  ASSERT_EQ(inFileOrder.size(), 30u);
  Record first;
  std::memcpy(&first, inFileOrder[0].image.data(), sizeof first);
  EXPECT_EQ(uint32_t{first.ID}, 1u);
  EXPECT_EQ(first.MARK, 9);
}

TEST_F(RecordFileTest, WalksOnWhileRecordsAreDeletedOrRekeyed) {
  {
    rt::Transaction t({&file}, 5);
    for (uint32_t id = 1; id <= 2000; ++id) add(id, "x", 0, uint8_t(id % 3));
    ASSERT_EQ(t.commit(), 0);
  }
  // Forward by MarkKey, deleting every record with an id divisible by 5 and
  // moving mark-0 records to mark 2 (behind the walk).
  std::vector<uint32_t> seen;
  rt::Transaction t({&file}, 5);
  file.set(&file.key(2));
  while (file.next() == 0) {
    seen.push_back(rec.ID);
    if (rec.ID % 5 == 0) {
      ASSERT_EQ(file.erase(), 0);
    } else if (rec.MARK == 0) {
      rec.MARK = 2;
      ASSERT_EQ(file.put(), 0);
    }
  }
  // The walk goes on from where a re-keyed record was: records moved to mark 2
  // come again, and no other record is skipped.
  size_t movedBack = 0;
  for (uint32_t id = 1; id <= 2000; ++id) movedBack += (id % 3 == 0 && id % 5 != 0);
  EXPECT_EQ(seen.size(), 2000 + movedBack);
  ASSERT_EQ(t.commit(), 0);
  EXPECT_EQ(file.records(), 2000 - 400);

  // Backwards by IdKey while another user of the file deletes the record that
  // the walk would read next: every surviving record is read exactly once.
  Record rec2;
  rt::RecordFile second(sample::decl(), &rec2);
  second.setName(file.name());
  ASSERT_EQ(second.open(), 0);
  std::vector<uint32_t> back;
  file.set(&file.key(0));
  while (file.previous() == 0) {
    back.push_back(rec.ID);
    second.clear();
    rec2.ID = rec.ID + 1;
    if (second.get(second.key(0)) == 0) {
      ASSERT_EQ(second.erase(), 0);
    }
  }
  for (size_t i = 1; i < back.size(); ++i) ASSERT_GT(back[i], back[i - 1]);
  EXPECT_EQ(int64_t(back.size()), file.records());
}

TEST_F(RecordFileTest, UniqueKeysAreCheckedOnAddAndPutButNotOnAppend) {
  add(1, "a");
  add(2, "b");
  file.clear();
  rec.ID = 1;
  EXPECT_EQ(file.add(), rt::ErrDuplicateKey);
  EXPECT_EQ(file.records(), 2);
  rec.ID = 2;
  ASSERT_EQ(file.get(file.key(0)), 0);
  rec.ID = 1;
  EXPECT_EQ(file.put(), rt::ErrDuplicateKey);
  rec.ID = 3;
  EXPECT_EQ(file.put(), 0);
  rec.ID = 3;
  EXPECT_EQ(file.append(), 0);  // appended duplicates are kept, as a later key build keeps them
  EXPECT_EQ(file.buildKeys(), 0);
  EXPECT_EQ(walk(&file.key(0)), (std::vector<uint32_t>{3, 3, 1}));
}

TEST_F(RecordFileTest, AppendsInBulkAndBuildsKeysOnce) {
  for (uint32_t id = 1; id <= 1000; ++id) {
    file.clear();
    rec.ID = id;
    rec.NAME = id % 2 ? "B" : "a";
    ASSERT_EQ(file.append(), 0);
  }
  // Closed before the keys were built: the next open reports damaged keys.
  file.close();
  EXPECT_EQ(file.open(), rt::ErrDamagedKeys);
  EXPECT_EQ(file.buildKeys(), 0);
  ASSERT_EQ(file.open(), 0);
  auto ids = walk(&file.key(1));
  ASSERT_EQ(ids.size(), 1000u);
  EXPECT_EQ(ids[0] % 2, 0u);
  EXPECT_EQ(ids[999] % 2, 1u);
}

TEST_F(RecordFileTest, TablesAreRemovedOnAThreadOfTheirOwnUnlessOpen) {
  Record rec2;
  rt::RecordFile other(sample::decl(), &rec2);
  other.setName(dir + "/IDX003.TPS");
  ASSERT_EQ(other.create(), 0);
  ASSERT_EQ(other.open(), 0);
  for (uint32_t id = 1; id <= 100; ++id) {
    other.clear();
    rec2.ID = id;
    ASSERT_EQ(other.append(), 0);
  }
  other.close();
  add(1, "open");
  {
    // The open file is refused, the missing one left alone, the other removed.
    rt::TableDrop drop({dir + "/IDX077.TPS", dir + "/IDX003.TPS", dir + "/IDX005.TPS"});
    EXPECT_EQ(drop.finish(), rt::ErrFileAlreadyOpen);
    EXPECT_TRUE(drop.done());
  }
  EXPECT_FALSE(rt::tableExists(dir + "/IDX003.TPS"));
  EXPECT_EQ(file.records(), 1);
  EXPECT_EQ(other.open(), rt::ErrFileNotFound);
  file.close();
  {
    // An open or create of this process waits for the removal, then finds
    // the file gone and makes it anew, whether or not the drop has been
    // finished yet.
    rt::TableDrop drop({dir + "/IDX077.TPS"});
    EXPECT_EQ(file.open(), rt::ErrFileNotFound);
    EXPECT_TRUE(drop.done());
    ASSERT_EQ(file.create(), 0) << rt::errorText();
    ASSERT_EQ(file.open(), 0) << rt::errorText();
    EXPECT_EQ(file.records(), 0);
    EXPECT_EQ(drop.finish(), 0) << rt::errorText();
  }
  // A store that cannot be read is reported as removeTable reports it.
  std::string bad = sample::freshDir("rec");
  { std::ofstream(bad + "/vellamor.db") << std::string(4096, 'x'); }
  int viaRemove = rt::removeTable(bad + "/IDX077.TPS");
  EXPECT_NE(viaRemove, 0);
  rt::TableDrop drop({bad + "/IDX077.TPS"});
  EXPECT_EQ(drop.finish(), viaRemove);
}

// The store goes as a whole only when the files named are every file of it
// and none of it is open here; otherwise nothing changes, and the caller
// removes the files one at a time.
TEST_F(RecordFileTest, AStoreGoesAsAWholeOnlyWithEveryFileOfIt) {
  Record rec2;
  rt::RecordFile other(sample::decl(), &rec2);
  const std::string a = dir + "/IDX077.TPS", b = dir + "/IDX003.TPS";
  other.setName(b);
  ASSERT_EQ(other.create(), 0);
  add(1, "kept");
  EXPECT_FALSE(rt::removeWholeStore({a, b})) << "a file of it is open";
  file.close();
  EXPECT_FALSE(rt::removeWholeStore({a})) << "another file of it is not named";
  EXPECT_FALSE(rt::removeWholeStore({a, b, sample::freshDir("rec") + "/IDX004.TPS"})) << "two directories";
  EXPECT_TRUE(rt::tableExists(a));
  EXPECT_TRUE(rt::tableExists(b));
  EXPECT_TRUE(std::filesystem::exists(dir + "/vellamor.db"));
  EXPECT_TRUE(rt::removeWholeStore({a, b, dir + "/IDX099.TPS"}));  // a name without a file is no obstacle
  EXPECT_FALSE(std::filesystem::exists(dir + "/vellamor.db"));
  EXPECT_FALSE(rt::tableExists(a));
  EXPECT_EQ(file.open(), rt::ErrFileNotFound);
  EXPECT_FALSE(rt::removeWholeStore({a})) << "no store";
}

TEST_F(RecordFileTest, BulkInsertsAndPutsWriteEveryRecordOnce) {
  // 150 records: inserted in slices of many rows a statement and the rest one
  // by one, and with their positions.
  std::vector<Record> images(150);
  for (uint32_t i = 0; i < images.size(); ++i) {
    images[i] = Record{};
    images[i].ID = i + 1;
    images[i].NAME = "n" + std::to_string(i + 1);
    images[i].MARK = 1;
    images[i].CODE[1] = "C";
  }
  std::vector<int64_t> positions;
  ASSERT_EQ(file.insertRows(reinterpret_cast<const char*>(images.data()), 20, &positions), 0);
  ASSERT_EQ(file.insertRows(reinterpret_cast<const char*>(images.data() + 20), 130), 0);
  EXPECT_EQ(file.records(), 150);
  ASSERT_EQ(positions.size(), 20u);
  file.set(nullptr);
  while (file.next() == 0)
    if (rec.ID > 20) positions.push_back(file.position());
  ASSERT_EQ(positions.size(), 150u);

  // Only MARK is written: the other fields keep what the records hold.
  for (auto& r : images) {
    r.MARK = static_cast<uint8_t>(r.ID % 7);
    r.NAME = "changed";
  }
  std::vector<std::string> markOnly{"MARK"};
  ASSERT_EQ(file.putRows(reinterpret_cast<const char*>(images.data()), positions.data(), 150, &markOnly),
            0)
      << rt::errorText();
  for (size_t i = 0; i < positions.size(); ++i) {
    ASSERT_EQ(file.getPosition(positions[i]), 0);
    EXPECT_EQ(rec.MARK, rec.ID % 7);
    EXPECT_EQ(rec.NAME.clip(), "n" + std::to_string(rec.ID));
    EXPECT_EQ(rec.CODE[1].clip(), "C");
  }
  // A position that holds no record fails the put.
  std::vector<int64_t> gone = positions;
  gone[140] = positions.back() + 1000;
  EXPECT_EQ(file.putRows(reinterpret_cast<const char*>(images.data()), gone.data(), 150, &markOnly),
            rt::ErrRecordNotFound);
}

TEST_F(RecordFileTest, MemosAreReadWithTheRecordOrLeftUnread) {
  file.clear();
  rec.ID = 1;
  std::string big(64000, 'm');
  big[0] = '\x80';
  big[63999] = '\0';
  file.memo() = big + "cut off";
  ASSERT_EQ(file.add(), 0);
  file.clear();
  rec.ID = 1;
  ASSERT_EQ(file.get(file.key(0)), 0);
  EXPECT_EQ(file.memo(), big);

  file.setMemosUnread(true);
  file.memo() = "kept";
  rec.NAME = "renamed";
  ASSERT_EQ(file.put(), 0);  // a put without memos leaves the stored memo alone
  ASSERT_EQ(file.get(file.key(0)), 0);
  EXPECT_EQ(file.memo(), "kept");
  file.setMemosUnread(false);
  ASSERT_EQ(file.get(file.key(0)), 0);
  EXPECT_EQ(file.memo(), big);
  EXPECT_EQ(rec.NAME.clip(), "renamed");
}

TEST_F(RecordFileTest, ArraysAndRecordImagesSurvive) {
  file.clear();
  rec.ID = 4;
  rec.CODE[0] = "ab";
  rec.CODE[1] = "wxyz";
  std::string image = file.image();
  ASSERT_EQ(file.add(), 0);
  file.clear();
  rec.ID = 4;
  ASSERT_EQ(file.get(file.key(0)), 0);
  EXPECT_EQ(file.image(), image);
}

TEST_F(RecordFileTest, EmptyRemoveAndPositionsAreNeverReused) {
  add(1, "a");
  int64_t first = file.position();
  EXPECT_EQ(file.hasRecords(), 1);
  ASSERT_EQ(file.empty(), 0);
  EXPECT_EQ(file.records(), 0);
  EXPECT_EQ(file.hasRecords(), 0);
  add(2, "b");
  EXPECT_GT(file.position(), first);
  // A file open in this process is neither removed nor replaced under it.
  EXPECT_EQ(rt::removeTable(file.name()), rt::ErrFileAlreadyOpen);
  rt::RecordFile same(sample::decl(), &rec);
  same.setName(file.name());
  EXPECT_EQ(same.create(), rt::ErrAccessDenied);
  EXPECT_EQ(file.records(), 1);
  file.close();  // asked by name when closed
  EXPECT_EQ(file.hasRecords(), 1);
  EXPECT_EQ(file.records(), 1);
  ASSERT_EQ(file.open(), 0);
  EXPECT_EQ(file.remove(), 0);
  EXPECT_EQ(file.hasRecords(), -1);
  EXPECT_FALSE(rt::tableExists(dir + "/IDX077.TPS"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/vellamor.db"));  // its last table is gone
  EXPECT_EQ(file.open(), rt::ErrFileNotFound);
  EXPECT_EQ(rt::removeTable(dir + "/IDX077.TPS"), 0);  // removing what is not there is fine
}

TEST_F(RecordFileTest, ModesDenyWhatTheyPromise) {
  file.close();
  ASSERT_EQ(file.open(rt::OpenMode::ReadOnly), 0);
  file.clear();
  EXPECT_EQ(file.add(), rt::ErrAccessDenied);
  EXPECT_EQ(file.empty(), rt::ErrAccessDenied);
  file.close();
  file.clear();
  EXPECT_EQ(file.put(), rt::ErrFileNotOpen);
  ASSERT_EQ(file.open(), 0);
  EXPECT_EQ(file.put(), rt::ErrRecordNotAvailable);
  EXPECT_EQ(file.erase(), rt::ErrRecordNotAvailable);
}

TEST_F(RecordFileTest, TransactionsCommitOrRollBackAcrossDirectories) {
  Record rec2;
  rt::RecordFile file2(sample::decl(), &rec2);
  openElsewhere(file2);
  ASSERT_TRUE(file2.isOpen());
  {
    rt::Transaction t({&file, &file2}, 5);
    ASSERT_EQ(t.error(), 0) << rt::errorText();
    add(1, "a");
    file2.clear();
    rec2.ID = 1;
    ASSERT_EQ(file2.add(), 0);
    EXPECT_EQ(file.records(), 1);  // the job sees its own writes
  }  // rolled back
  EXPECT_EQ(file.records(), 0);
  EXPECT_EQ(file2.records(), 0);

  ASSERT_EQ(rt::beginTransaction({&file, &file2}, 5), 0);
  EXPECT_EQ(rt::beginTransaction({&file}, 5), rt::ErrTransaction);
  add(1, "a");
  file2.clear();
  rec2.ID = 2;
  ASSERT_EQ(file2.add(), 0);
  ASSERT_EQ(rt::commitTransaction(), 0);
  EXPECT_EQ(file.records(), 1);
  EXPECT_EQ(file2.records(), 1);
  EXPECT_FALSE(rt::inTransaction());
}

TEST_F(RecordFileTest, ACommitOnItsOwnThreadCommitsOrRollsBackAsAWhole) {
  Record rec2;
  rt::RecordFile file2(sample::decl(), &rec2);
  std::string dir2 = openElsewhere(file2);
  ASSERT_TRUE(file2.isOpen());
  auto fill = [&](uint32_t id) {
    add(id, "a");
    file2.clear();
    rec2.ID = id;
    ASSERT_EQ(file2.add(), 0);
  };
  {
    rt::Transaction t({&file, &file2}, 5);
    ASSERT_EQ(t.error(), 0) << rt::errorText();
    fill(1);
    ASSERT_EQ(t.startCommit(), 0);
    EXPECT_FALSE(rt::inTransaction());
    EXPECT_EQ(t.commit(), rt::ErrTransaction);  // it is out of the job's hands
    rt::JobScope other(rt::newJobId());         // finished for its own job, whoever asks
    ASSERT_EQ(t.finishCommit(), 0) << rt::errorText();
    EXPECT_TRUE(t.commitEnded());
  }
  EXPECT_EQ(file.records(), 1);
  EXPECT_EQ(file2.records(), 1);

  // Another user reads the second store, so the commit cannot write it: it
  // fails, and neither store keeps the transaction's records.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open((dir2 + "/vellamor.db").c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM IDX003;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    rt::Transaction t({&file, &file2}, 0);
    ASSERT_EQ(t.error(), 0) << rt::errorText();
    fill(2);
    ASSERT_EQ(t.startCommit(), 0);
    while (!t.commitEnded()) std::this_thread::yield();
    EXPECT_EQ(t.finishCommit(), rt::ErrAccessDenied);
  }
  sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  EXPECT_EQ(file.records(), 1);
  EXPECT_EQ(file2.records(), 1);
  EXPECT_EQ(rt::beginTransaction({&file, &file2}, 5), 0);  // the failed one has ended
  EXPECT_EQ(rt::rollbackTransaction(), 0);
}

// The holder of a job's commit acts for the job that started it, and one
// that goes while its commit runs waits for it.
TEST_F(RecordFileTest, ABackgroundCommitEndsForItsJobAlsoWhenItsHolderGoes) {
  rt::BackgroundCommit idle;
  EXPECT_EQ(idle.finish(), 0);  // nothing ran
  EXPECT_TRUE(idle.ended());
  EXPECT_EQ(idle.start(), rt::ErrTransaction);  // no transaction to commit
  EXPECT_FALSE(idle.running());

  const rt::JobId job = rt::newJobId();
  for (const bool finished : {true, false}) {
    {
      rt::BackgroundCommit commit;
      {
        rt::JobScope scope(job);
        ASSERT_EQ(rt::beginTransaction({&file}, 5), 0) << rt::errorText();
        add(finished ? 1 : 2, "a");
        ASSERT_EQ(commit.start(), 0) << rt::errorText();
        EXPECT_FALSE(rt::inTransaction());
      }
      EXPECT_TRUE(commit.running());
      rt::JobScope other(rt::newJobId());
      if (finished) {
        EXPECT_TRUE(commit.await([] { return true; }));
        EXPECT_EQ(commit.finish(), 0) << rt::errorText();
        EXPECT_FALSE(commit.running());
      }
    }
    EXPECT_FALSE(rt::anyTransactionOpen());
    EXPECT_EQ(file.records(), finished ? 1 : 2);
  }
}

// A transaction that changes more pages than a connection's cache holds
// keeps them in memory until its commit: writing them to the store before
// would sync the journal in the middle of the job's work.
TEST_F(RecordFileTest, ATransactionLargerThanTheCacheWritesItsStoreOnlyAtTheCommit) {
  const std::filesystem::path store = dir + "/vellamor.db";
  const auto before = std::filesystem::file_size(store);
  rt::Transaction t({&file}, 5);
  ASSERT_EQ(t.error(), 0) << rt::errorText();
  const std::string text(60000, 't');
  for (uint32_t id = 1; id <= 800; ++id) {  // 48 MB of memos
    file.clear();
    rec.ID = id;
    file.memo() = text;
    ASSERT_EQ(file.add(), 0) << rt::errorText();
  }
  EXPECT_EQ(std::filesystem::file_size(store), before);
  ASSERT_EQ(t.commit(), 0) << rt::errorText();
  EXPECT_GT(std::filesystem::file_size(store), before + 48000000);
  EXPECT_EQ(file.records(), 800);
}

TEST_F(RecordFileTest, PutsInATransactionLeaveTheRecordAsAWholePutWould) {
  add(1, "one", 10, 1);
  add(2, "two", 20, 2);
  ASSERT_EQ(rt::beginTransaction({&file}, 5), 0);
  // A field outside every key, then a key field and the memo, then nothing.
  file.clear();
  rec.ID = 1;
  ASSERT_EQ(file.get(file.key(0)), 0);
  rec.CODE[1] = "X";
  ASSERT_EQ(file.put(), 0) << rt::errorText();
  rec.NAME = "uno";
  rec.MARK = 7;
  file.memo() = "text";
  ASSERT_EQ(file.put(), 0) << rt::errorText();
  ASSERT_EQ(file.put(), 0) << rt::errorText();
  // A unique key is still checked; a record gone is still told.
  rec.ID = 2;
  EXPECT_EQ(file.put(), rt::ErrDuplicateKey);
  rec.ID = 1;
  ASSERT_EQ(file.erase(), 0);
  EXPECT_EQ(file.put(), rt::ErrRecordNotFound);
  ASSERT_EQ(rt::rollbackTransaction(), 0);
  file.clear();
  rec.ID = 1;
  ASSERT_EQ(file.get(file.key(0)), 0);
  EXPECT_EQ(rec.NAME.clip(), "one");
  EXPECT_EQ(int{rec.MARK}, 1);
  EXPECT_EQ(file.memo(), "");

  ASSERT_EQ(rt::beginTransaction({&file}, 5), 0);
  file.clear();
  rec.ID = 1;
  ASSERT_EQ(file.get(file.key(0)), 0);
  rec.NAME = "uno";
  rec.CODE[1] = "X";
  file.memo() = "text";
  ASSERT_EQ(file.put(), 0);
  ASSERT_EQ(rt::commitTransaction(), 0);
  file.clear();
  rec.ID = 1;
  ASSERT_EQ(file.get(file.key(0)), 0);
  EXPECT_EQ(rec.NAME.clip(), "uno");
  EXPECT_EQ(rec.CODE[1].clip(), "X");
  EXPECT_EQ(int32_t{rec.DATE}, 10);
  EXPECT_EQ(file.memo(), "text");
  // Every key finds the record by its new values and none by the old.
  EXPECT_EQ(walk(&file.key(1)), (std::vector<uint32_t>{2, 1}));
  file.clear();
  rec.NAME = "one";
  EXPECT_EQ(file.get(file.key(3)), rt::ErrRecordNotFound);
  rec.NAME = "UNO";
  rec.DATE = 10;
  ASSERT_EQ(file.get(file.key(1)), 0);
  EXPECT_EQ(uint32_t{rec.ID}, 1u);

  // The same declaration bound to another table next: its puts go there.
  file.close();
  file.setName(dir + "/IDX078.TPS");
  ASSERT_EQ(file.create(), 0);
  ASSERT_EQ(file.open(), 0);
  add(1, "other");
  ASSERT_EQ(rt::beginTransaction({&file}, 5), 0);
  ASSERT_EQ(file.get(file.key(0)), 0);
  rec.CODE[1] = "Y";
  ASSERT_EQ(file.put(), 0);
  ASSERT_EQ(rt::commitTransaction(), 0);
  ASSERT_EQ(file.get(file.key(0)), 0);
  EXPECT_EQ(rec.CODE[1].clip(), "Y");
  file.close();
  file.setName(dir + "/IDX077.TPS");
  ASSERT_EQ(file.open(), 0);
  ASSERT_EQ(file.get(file.key(0)), 0);
  EXPECT_EQ(rec.CODE[1].clip(), "X");
}

TEST_F(RecordFileTest, OtherJobsNeitherJoinNorRollBackATransaction) {
  rt::setWriteWait(200);
  rt::JobId job = rt::newJobId(), other = rt::newJobId();
  {
    rt::JobScope s(job);
    ASSERT_EQ(rt::beginTransaction({&file}, 5), 0);
    add(1, "job");
  }
  {
    // Another window: it reads what is committed and its write waits, then fails.
    rt::JobScope s(other);
    EXPECT_EQ(file.records(), 0);
    file.clear();
    rec.ID = 2;
    EXPECT_EQ(file.add(), rt::ErrAccessDenied);
  }
  {
    rt::JobScope s(job);  // the transaction stays open across ticks
    add(3, "job");
    ASSERT_EQ(rt::commitTransaction(), 0);
  }
  rt::JobScope s(other);
  EXPECT_EQ(walk(&file.key(0)), (std::vector<uint32_t>{3, 1}));
  add(2, "other");
  EXPECT_EQ(file.records(), 3);
  rt::setWriteWait(5000);
}

TEST_F(RecordFileTest, AReadTransactionNeitherWaitsForAnOpenWriteNorSeesIt) {
  add(1, "committed");
  rt::JobId job = rt::newJobId();
  {
    rt::JobScope s(job);
    ASSERT_EQ(rt::beginTransaction({&file}, 5), 0);
    add(2, "open");
  }
  {
    // No time to wait at all: a read transaction needs no write lock.
    const rt::ReadTransaction reads({&file}, 0);
    EXPECT_TRUE(reads.shared());
    EXPECT_EQ(walk(&file.key(0)), (std::vector<uint32_t>{1}));
  }
  rt::JobScope s(job);
  ASSERT_EQ(rt::commitTransaction(), 0);
  EXPECT_EQ(walk(&file.key(0)), (std::vector<uint32_t>{2, 1}));
}

TEST_F(RecordFileTest, BufferedWritingWritesOutOnFlush) {
  ASSERT_EQ(file.stream(), 0);
  for (uint32_t id = 1; id <= 100; ++id) add(id, "s");
  ASSERT_EQ(file.flush(), 0);
  for (uint32_t id = 101; id <= 150; ++id) add(id, "s");
  ASSERT_EQ(file.endStream(), 0);
  EXPECT_EQ(rt::tableRecords(dir + "/IDX077.TPS"), 150);
}

using sample::Posting;
using sample::postingDecl;

// Whether SQLite reads the postings of a word after a position, as a cursor
// on the word key asks for them, from the index alone.
bool readFromIndexAlone(const std::string& dir) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open((dir + "/vellamor.db").c_str(), &db), SQLITE_OK);
  rt::db::registerCollation(db);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db,
                               "EXPLAIN QUERY PLAN SELECT rid,\"SYSID\",\"WORDID\" FROM \"IDX003\" WHERE "
                               "\"WORDID\"=? AND rid>? ORDER BY \"WORDID\" ASC,rid ASC LIMIT ?",
                               -1, &st, nullptr),
            SQLITE_OK);
  std::string plan;
  while (sqlite3_step(st) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return plan.find("COVERING INDEX") != std::string::npos;
}

TEST_F(RecordFileTest, AKeyThatCarriesAFieldIsReadFromItsIndexAloneInItsOwnOrder) {
  Posting p{};
  rt::RecordFile postings(postingDecl(true), &p);
  const std::string where = openElsewhere(postings);
  // Messages out of order, so that the position and not the message orders a word's postings.
  const uint32_t messages[] = {30, 10, 20, 50, 40};
  for (uint32_t word : {7u, 3u})
    for (uint32_t m : messages) {
      p = {m, word};
      ASSERT_EQ(postings.add(), 0) << rt::errorText();
    }
  struct Case {
    const char* index;  // the word key's index as the store holds it
    bool fromIndexAlone;
  } cases[] = {{nullptr, true}, {"CREATE INDEX \"IDX003_k1\" ON \"IDX003\"(\"WORDID\")", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index ? c.index : "declared");
    if (c.index) {
      // An index made before the key carried its field: the same layout, read as before.
      postings.close();
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((where + "/vellamor.db").c_str(), &db), SQLITE_OK);
      rt::db::registerCollation(db);
      ASSERT_EQ(sqlite3_exec(db, (std::string("DROP INDEX \"IDX003_k1\"; ") + c.index).c_str(), nullptr,
                             nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
      ASSERT_EQ(postings.open(), 0) << rt::errorText();
    }
    EXPECT_EQ(readFromIndexAlone(where), c.fromIndexAlone);
    std::vector<uint32_t> read;
    rt::Cursor cursor(postings, &postings.key(1));
    p = {0, 7};
    cursor.seek(reinterpret_cast<const char*>(&p));
    for (rt::Row row; cursor.next(row) == rt::NoError;) {
      std::memcpy(&p, row.image.data(), sizeof p);
      if (p.WORDID == 7) read.push_back(p.SYSID);
    }
    EXPECT_EQ(read, std::vector<uint32_t>(std::begin(messages), std::end(messages)));
  }
}

}  // namespace
