// A table kept in its key's order (FileDecl::keyedTable) answers every
// operation of the layer with the records a table in position order gives:
// the same reads by both keys, forward and backward, from remembered rows,
// the same deletions and counts, and positions that follow the key's order.
// So does one that keeps its recent records apart (FileDecl::recentTable),
// with some of its records in each of its two tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/records/recordfile.h"
#include "runtime/records/threadreads.h"
#include "tests/runtime/records/sample_file.h"

namespace {

using Pair = sample::Posting;

enum class Form { Plain, Keyed, Recent };

rt::FileDecl pairDecl(Form form) {
  rt::FileDecl d = sample::postingDecl(true, form != Form::Plain);
  d.recentTable = form == Form::Recent;
  return d;
}

// The layer's limit of recent records for the scope.
struct RecentLimit {
  int64_t saved = rt::recentLimit();
  explicit RecentLimit(int64_t records) { rt::setRecentLimit(records); }
  ~RecentLimit() { rt::setRecentLimit(saved); }
};

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// One file of each form, the same operations on both.
struct Twin {
  Pair buffer{};
  rt::RecordFile file;
  explicit Twin(Form form) : file(pairDecl(form), &buffer) {
    file.setName(sample::freshDir("keyed") + "/IDX005.TPS");
    EXPECT_EQ(file.create(), 0) << rt::errorText();
    EXPECT_EQ(file.open(), 0) << rt::errorText();
  }
  Pairs walk(int key, bool forward) {
    Pairs out;
    file.set(key < 0 ? nullptr : &file.key(key));
    while ((forward ? file.next() : file.previous()) == 0) out.emplace_back(buffer.SYSID, buffer.WORDID);
    EXPECT_EQ(rt::errorCode(), rt::ErrRecordNotAvailable);
    return out;
  }
  // The position of a pair that is there.
  int64_t at(uint32_t message, uint32_t word) {
    buffer = {message, word};
    EXPECT_EQ(file.get(file.key(0)), 0);
    return file.position();
  }
};

class KeyedTableTest : public ::testing::Test {
 protected:
  // Pairs in key order, as the word index adds them, so that the position
  // order of the plain table is the key order too. In the file that keeps
  // its recent records apart, the first nine are recent until a key is
  // dropped for a build and they move; the batch's are recent.
  void SetUp() override {
    for (Twin* t : {&plain, &keyed, &recent}) {
      for (uint32_t m : {10u, 20u, 30u})
        for (uint32_t w : {3u, 7u, 9u}) {
          t->buffer = {m, w};
          ASSERT_EQ(t->file.add(), 0) << rt::errorText();
        }
      ASSERT_EQ(t->file.dropKey(1), 0);
      ASSERT_EQ(t->file.buildKeys(), 0);
      const Pair batch[] = {{40, 3}, {40, 7}, {50, 9}, {0x7FFFFFFF, 0xFFFFFFFF}};
      std::vector<int64_t> positions;
      ASSERT_EQ(t->file.insertRows(reinterpret_cast<const char*>(batch), 4, &positions), 0);
      ASSERT_EQ(positions.size(), 4u);
      EXPECT_EQ(positions[3], t->at(0x7FFFFFFF, 0xFFFFFFFF));
    }
    ASSERT_TRUE(recent.file.addsRecent());
    ASSERT_EQ(sample::tableRows(recent.file.name(), "IDX005_recent"), 4);
  }
  // What a read gives on each file.
  template <class Read>
  void same(const char* what, Read read) {
    SCOPED_TRACE(what);
    const auto expected = read(plain);
    EXPECT_EQ(expected, read(keyed));
    EXPECT_EQ(expected, read(recent)) << "with recent records apart";
  }
  Twin plain{Form::Plain}, keyed{Form::Keyed}, recent{Form::Recent};
};

TEST_F(KeyedTableTest, PositionsFollowTheKeyAndEveryReadGivesTheRecordsOfAPlainTable) {
  ASSERT_TRUE(keyed.file.keyedTable());
  ASSERT_FALSE(plain.file.keyedTable());
  same("the records counted, at once and on a thread, and whether there are any", [](Twin& t) {
    const int64_t inPlace = rt::countInPlaceLimit();
    rt::setCountInPlaceLimit(0);
    rt::RecordCount onThread(t.file);
    const int64_t counted = onThread.finish();
    rt::setCountInPlaceLimit(inPlace);
    return std::make_tuple(t.file.records(), counted, rt::tableRecords(t.file.name()), t.file.hasRecords());
  });
  same("which words have records, looked up on threads", [](Twin& t) {
    std::vector<int64_t> words;
    for (int64_t w = 0; w < 20000; ++w) words.push_back(w % 12);
    std::vector<char> found;
    EXPECT_EQ(t.file.existingValues(t.file.key(1), words, found), 0);
    std::vector<int64_t> distinct;
    EXPECT_EQ(t.file.distinctValues(t.file.key(1), 0, 10, distinct), 0);
    return std::make_pair(std::vector<int>(found.begin(), found.begin() + 12), distinct);
  });
  EXPECT_EQ(keyed.at(20, 3), (int64_t{20} << 32) | 3);
  EXPECT_LT(keyed.at(20, 9), keyed.at(30, 3));
  EXPECT_EQ(keyed.file.lastPosition(), keyed.at(0x7FFFFFFF, 0xFFFFFFFF));
  for (int key : {-1, 0, 1})
    for (bool forward : {true, false}) {
      SCOPED_TRACE(std::to_string(key) + (forward ? " forward" : " backward"));
      same("walk", [&](Twin& t) { return t.walk(key, forward); });
    }
  same("a word's records after one of them", [](Twin& t) {
    std::vector<rt::KeyedValue> values;
    EXPECT_EQ(t.file.keyedValues(t.file.key(1), 7, t.at(10, 7), 10, "SYSID", values), 0);
    std::vector<int64_t> messages;
    for (const rt::KeyedValue& v : values) messages.push_back(v.value);
    return messages;
  });
  same("a cursor on the word key after a remembered row, and at it", [](Twin& t) {
    Pairs out;
    rt::Cursor c(t.file, &t.file.key(1));
    Pair from{20, 7};
    for (bool at : {false, true}) {
      if (at)
        c.seekAt(reinterpret_cast<const char*>(&from), t.at(20, 7));
      else
        c.seekAfter(reinterpret_cast<const char*>(&from), t.at(20, 7));
      rt::Row row;
      for (int i = 0; i < 3 && c.next(row) == 0; ++i) {
        const Pair& p = *reinterpret_cast<const Pair*>(row.image.data());
        out.emplace_back(p.SYSID, p.WORDID);
      }
    }
    return out;
  });
  same("the records above a position, counted and read on a thread", [](Twin& t) {
    const int64_t from = t.at(20, 9);
    Pairs out{{static_cast<uint32_t>(t.file.recordsAfter(from)), 0}};
    rt::StoreReader reader({&t.file});
    EXPECT_EQ(reader.range(0, from, t.file.lastPosition(),
                           [&](const rt::Row& row) {
                             const Pair& p = *reinterpret_cast<const Pair*>(row.image.data());
                             out.emplace_back(p.SYSID, p.WORDID);
                           }),
              0);
    return out;
  });
  same("a walk by stretches of two records", [](Twin& t) {
    std::vector<Pairs> stretches;
    const int64_t last = t.file.lastPosition();
    for (int64_t from = 0; from < last;) {
      const int64_t to = t.file.rangeEnd(from, 2);
      if (to <= from) {
        ADD_FAILURE() << "no stretch after " << from;
        break;
      }
      rt::StoreReader reader({&t.file});
      Pairs stretch;
      EXPECT_EQ(reader.range(0, from, to,
                             [&](const rt::Row& row) {
                               const Pair& p = *reinterpret_cast<const Pair*>(row.image.data());
                               stretch.emplace_back(p.SYSID, p.WORDID);
                             }),
                0);
      EXPECT_LE(stretch.size(), 2u);
      stretches.push_back(stretch);
      from = to;
    }
    Pairs all;
    for (const Pairs& s : stretches) all.insert(all.end(), s.begin(), s.end());
    return all;  // every record once
  });
}

TEST_F(KeyedTableTest, WritesAndDeletionsLeaveTheRecordsOfAPlainTable) {
  same("a second record of a key is refused", [](Twin& t) {
    t.buffer = {20, 3};
    return t.file.add();
  });
  for (Twin* t : {&keyed, &recent}) {
    SCOPED_TRACE(t == &recent ? "recent" : "keyed");
    for (const Pair twice : {Pair{20, 3}, Pair{40, 7}}) {  // in the table; recent
      EXPECT_NE(t->file.insertRows(reinterpret_cast<const char*>(&twice), 1), 0)
          << "a record the file holds is not added again without key update either";
    }
  }
  same("a record read by position, changed and put back", [](Twin& t) {
    EXPECT_EQ(t.file.getPosition(t.at(30, 9)), 0);
    t.buffer.WORDID = 8;
    EXPECT_EQ(t.file.put(), 0);
    EXPECT_EQ(t.file.getPosition(t.file.position()), 0);  // where the record is now
    return std::make_pair(t.buffer.SYSID, t.buffer.WORDID);
  });
  same("a record erased, and a sequence reset on its position", [](Twin& t) {
    const int64_t gone = t.at(20, 7);
    EXPECT_EQ(t.file.erase(), 0);
    EXPECT_EQ(t.file.getPosition(gone), rt::ErrRecordNotFound);
    t.buffer = {20, 7};
    EXPECT_EQ(t.file.reset(&t.file.key(0), gone), 0);
    EXPECT_EQ(t.file.next(), 0);
    return std::make_pair(t.buffer.SYSID, t.buffer.WORDID);
  });
  same("two records of a word erased by its key", [](Twin& t) {
    t.buffer.WORDID = 3;
    return t.file.eraseByKey(t.file.key(1), 1, 2);
  });
  same("a word's records erased over a range of positions", [](Twin& t) {
    return t.file.eraseInRange(t.at(10, 9), t.file.lastPosition(), "WORDID", {9, 0xFFFFFFFF});
  });
  same("what is left", [](Twin& t) { return t.walk(0, true); });
  same("what is left, by the word key", [](Twin& t) { return t.walk(1, true); });
  same("a key left to the build and built again, with records appended meanwhile", [](Twin& t) {
    EXPECT_EQ(t.file.dropKey(1), 0);
    EXPECT_FALSE(t.file.addsRecent()) << "appends go to the table while keys wait";
    t.buffer = {60, 3};
    EXPECT_EQ(t.file.append(), 0);
    EXPECT_EQ(t.file.buildKeys(), 0);
    return t.walk(1, true);
  });
  EXPECT_EQ(sample::tableRows(recent.file.name(), "IDX005_recent"), 0)
      << "the recent records joined the table before the key went";
  same("every record deleted", [](Twin& t) {
    EXPECT_EQ(t.file.empty(), 0);
    return std::make_pair(t.file.records(), t.walk(1, true));
  });
}

// A bulk add stays with the recent records while they stay below the
// limit with it; one that would reach it moves them into the table and
// goes there too, as into a file without them.
TEST_F(KeyedTableTest, ABulkAddThatWouldReachTheLimitMovesTheRecentRecordsAndGoesToTheTable) {
  const RecentLimit six(6);
  const Pair one{60, 1};
  const Pair two[] = {{70, 1}, {70, 2}};
  for (Twin* t : {&plain, &keyed, &recent}) ASSERT_EQ(t->file.insertRows(reinterpret_cast<const char*>(&one), 1), 0);
  EXPECT_EQ(sample::tableRows(recent.file.name(), "IDX005_recent"), 5);
  for (Twin* t : {&plain, &keyed, &recent}) ASSERT_EQ(t->file.insertRows(reinterpret_cast<const char*>(two), 2), 0);
  EXPECT_EQ(sample::tableRows(recent.file.name(), "IDX005_recent"), 0);
  EXPECT_EQ(sample::tableRows(recent.file.name(), "IDX005"), 16);
  same("every record, by the word key", [](Twin& t) { return t.walk(1, true); });
}

// The physical name of a file made in an earlier form, holding the pair (5, 1).
std::string madeAs(Form form, Pair& buffer) {
  const std::string name = sample::freshDir("keyed") + "/IDX005.TPS";
  rt::RecordFile old(pairDecl(form), &buffer);
  old.setName(name);
  EXPECT_EQ(old.create(), 0);
  EXPECT_EQ(old.open(), 0);
  buffer = {5, 1};
  EXPECT_EQ(old.add(), 0);
  return name;
}

// A file made before its declaration kept it in its key's order opens and
// works in position order; made anew, it is kept in its key's order.
TEST(KeyedTableMade, BeforeTheDeclarationAskedForItWorksAsItDidUntilMadeAnew) {
  Pair buffer{};
  const std::string name = madeAs(Form::Plain, buffer);
  rt::RecordFile file(pairDecl(Form::Keyed), &buffer);
  file.setName(name);
  ASSERT_EQ(file.open(), 0) << rt::errorText();
  EXPECT_FALSE(file.keyedTable());
  buffer = {4, 2};
  ASSERT_EQ(file.add(), 0);
  EXPECT_EQ(file.position(), 2);
  file.set(&file.key(0));
  ASSERT_EQ(file.next(), 0);
  EXPECT_EQ(buffer.SYSID, 4u);
  file.close();
  ASSERT_EQ(file.create(), 0);
  ASSERT_EQ(file.open(), 0);
  EXPECT_TRUE(file.keyedTable());
  EXPECT_EQ(file.hasRecords(), 0);
}

// A table kept in its key's order made before its declaration kept recent
// records apart gets their table at its first exclusive open: until then,
// and in every open while another user may have it, adds go to the table.
TEST(KeyedTableMade, BeforeRecentRecordsWereKeptApartGetsTheirTableWhenOpenedExclusively) {
  Pair buffer{};
  const std::string name = madeAs(Form::Keyed, buffer);
  rt::RecordFile file(pairDecl(Form::Recent), &buffer);
  file.setName(name);
  ASSERT_EQ(file.open(), 0) << rt::errorText();
  EXPECT_FALSE(file.addsRecent());
  file.close();
  ASSERT_EQ(file.open(rt::OpenMode::Exclusive), 0) << rt::errorText();
  EXPECT_TRUE(file.addsRecent());
  buffer = {6, 2};
  ASSERT_EQ(file.add(), 0);
  EXPECT_EQ(file.records(), 2);
  EXPECT_EQ(sample::tableRows(name, "IDX005_recent"), 1);
  file.close();
  EXPECT_EQ(rt::tableRecords(name), 2) << "counted by name, both tables";
  ASSERT_EQ(file.open(), 0) << "and it opens shared as it is";
  EXPECT_TRUE(file.addsRecent());
  file.close();
  ASSERT_EQ(rt::removeTable(name), 0);
  EXPECT_EQ(sample::tableRows(name, "IDX005_recent"), -1) << "its recent records went with it";
}

}  // namespace
