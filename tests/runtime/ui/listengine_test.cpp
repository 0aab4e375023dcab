// The page-loading list engine over real record files.
#include <gtest/gtest.h>

#include <QBrush>
#include <any>
#include <functional>
#include <set>
#include <vector>

#include "runtime/ui/listengine.h"
#include "runtime/ui/listkeys.h"
#include "tests/runtime/ui/list_sample.h"

namespace {

using namespace rt::ui;
using listsample::Msg;
using listsample::nameOf;

// The expected numbers below rest on this count: 3000 messages make 300 days of ten, the last
// being kFirstDay + 299, and 100 messages under each of the 30 names.
constexpr uint32_t kCount = 3000;
constexpr int kPage = 20;
// Blue sits in the high byte of a colour number: the cell test expects QColor(0, 0, 0x80) from
// this one.
constexpr int32_t kKeep = 8388608;  // 0x800000
constexpr int32_t kDelete = 255;

// Holds both files and an engine over them. msg and link are the record buffers of the two files,
// so a test sets key values by writing their fields, and a read through a file overwrites them.
class ListEngineTest : public ::testing::Test {
 protected:
  // The refresh test calls this again between its cases to get the erased messages back, so it has
  // to work on a fixture already in use.
  void SetUp() override {
    ASSERT_EQ(listsample::build(msgs, msg, links, link, kCount, sample::freshDir("list")), 0)
        << rt::errorText();
    engine.setColumns({{"Id", 30, Picture::number(6)},
                       {"Name", 60, Picture::text(10)},
                       {"Date", 40, Picture::date("yyyy-mm-dd")},
                       {"Time", 20, Picture::time("hh:mm")}});
    engine.setPageSize(kPage);
    view(listsample::IdKey);
  }

  // The message view by `key`, rows filled from the record buffer.
  void view(int key, int rangeParts = 0, std::function<Fill(const Msg&)> filter = {}) {
    ListSource s;
    s.file = &msgs;
    s.key = &msgs.key(key);
    s.rangeParts = rangeParts;
    // The range is the record image of this moment, so a caller that passes rangeParts must set
    // the leading key fields in msg before calling view. Later changes to msg must not move the
    // range.
    if (rangeParts) s.range = msgs.image();
    s.fill = [this, filter](ListRow& row) {
      // The filter judges msg, which holds the record just read. Skip and Outside go back to the
      // engine before the row is filled.
      if (filter) {
        Fill f = filter(msg);
        if (f != Fill::Take) return f;
      }
      fillRow(row);
      return Fill::Take;
    };
    engine.setSource(std::move(s));
  }

  void fillRow(ListRow& row) {
    // The cells stand in the column order given to setColumns. They hold raw values; the column's
    // Picture turns them into text when the cell is shown.
    row.cells = {int64_t(msg.ID), msg.NAME.clip(), int64_t(msg.DATE), int64_t(msg.TIME)};
    int32_t mark = msg.MARK == 1 ? kKeep : msg.MARK == 2 ? kDelete : kDefaultColor;
    for (CellColors& c : row.colors) {
      c.normalFg = mark;
      c.selectedBg = mark;
    }
    // idAt casts back to exactly uint32_t, and std::any_cast throws on another type. The braces
    // also make a copy, because Msg is packed and std::any's constructor would otherwise bind a
    // reference to a packed field.
    row.data = uint32_t{msg.ID};
  }

  uint32_t idAt(int i) const { return std::any_cast<uint32_t>(engine.row(i).data); }
  // 0 stands for "no selection"; it cannot be mistaken for a message, since their numbers start at
  // 1.
  uint32_t selectedId() const { return engine.selectedRow() < 0 ? 0 : idAt(engine.selectedRow()); }
  std::vector<uint32_t> page() const {
    std::vector<uint32_t> ids;
    for (int i = 0; i < engine.rows(); ++i) ids.push_back(idAt(i));
    return ids;
  }

  // The order of these members matters: the buffers come before the files that take their
  // addresses, and the engine comes last so that it is destroyed before the files its source
  // points to.
  Msg msg;
  listsample::Link link;
  rt::RecordFile msgs{listsample::msgDecl(), &msg};
  rt::RecordFile links{listsample::linkDecl(), &link};
  ListEngine engine;
};

TEST_F(ListEngineTest, PagesAndRowsMoveInKeyOrder) {
  struct Step {
    const char* what;
    std::function<void(ListEngine&)> act;
    uint32_t first, last, selected;
  } steps[] = {
      {"first page", [](ListEngine& e) { e.fillFirst(); }, 3000, 2981, 3000},
      {"select row 7", [](ListEngine& e) { e.select(7); }, 3000, 2981, 2993},
      {"Page Down keeps the row's place", [](ListEngine& e) { e.pageDown(); }, 2980, 2961, 2973},
      {"select the last row", [](ListEngine& e) { e.select(kPage - 1); }, 2980, 2961, 2961},
      {"next row scrolls by one", [](ListEngine& e) { e.nextRow(); }, 2979, 2960, 2960},
      {"previous row moves in the page", [](ListEngine& e) { e.previousRow(); }, 2979, 2960, 2961},
      {"End", [](ListEngine& e) { e.fillLast(); }, 20, 1, 1},
      {"Page Down at the end", [](ListEngine& e) { e.pageDown(); }, 20, 1, 1},
      {"next row at the end", [](ListEngine& e) { e.nextRow(); }, 20, 1, 1},
      {"Page Up", [](ListEngine& e) { e.pageUp(); }, 40, 21, 21},
      {"Home", [](ListEngine& e) { e.fillFirst(); }, 3000, 2981, 3000},
      {"Page Up at the start", [](ListEngine& e) { e.pageUp(); }, 3000, 2981, 3000},
      {"previous row at the start", [](ListEngine& e) { e.previousRow(); }, 3000, 2981, 3000},
  };
  int settled = 0;
  QObject::connect(&engine, &ListEngine::pageFilled, [&] { ++settled; });
  for (const Step& s : steps) {
    // Counted per step, so that a move which loads nothing, such as Page Down at the end, must
    // still emit pageFilled once, and no move may emit it twice.
    int before = settled;
    s.act(engine);
    ASSERT_EQ(engine.rows(), kPage) << s.what;
    EXPECT_EQ(idAt(0), s.first) << s.what;
    EXPECT_EQ(idAt(kPage - 1), s.last) << s.what;
    EXPECT_EQ(selectedId(), s.selected) << s.what;
    EXPECT_EQ(settled, before + 1) << s.what << ": every move settles the page once";
  }
  // The rows are consecutive in key order.
  engine.pageDown();
  // The walk ended on the first page, so this is 2980 to 2961; a record repeated or lost while
  // paging would break the step of one.
  std::vector<uint32_t> ids = page();
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] - 1);
  EXPECT_EQ(engine.lastError(), 0);
}

// A seek selects the first record at or after the buffer's values in key order. Both IdKey and
// DateKey run downwards, so "after" means an older message there.
TEST_F(ListEngineTest, ASeekByKeyValuesLandsOnTheRightRow) {
  const int32_t day = listsample::kFirstDay + 5;  // messages 51 to 60, hours 1 to 10
  struct Case {
    const char* what;
    int key;
    std::function<void(Msg&)> set;
    uint32_t selected, first;
  } cases[] = {
      {"a day at its highest time: the newest of that day", listsample::DateKey,
       [&](Msg& m) {
         m.DATE = day;
         // One key part, the date, is kept and setKeyBound fills in the time, so that the seek
         // meets the day's first row in key order: message 60, at hour 10.
         setKeyBound(msgs.key(listsample::DateKey).decl(), msgs.decl(), msgs.buffer(), 1, true);
       },
       60, 60},
      {"a time of the day: the newest at or before it", listsample::DateKey,
       [&](Msg& m) {
         m.DATE = day;
         // Message 55 is at hour 5 and 56 at hour 6. With times descending, the first row not
         // before 5:30 is 55.
         m.TIME = rt::clockTime(5, 30, 0);
       },
       55, 55},
      {"a day after the last: the newest of all", listsample::DateKey,
       [&](Msg& m) {
         m.DATE = day + 1000;
         m.TIME = rt::kHundredthsPerDay - 1;
       },
       3000, 3000},
      {"a day before the first: the last page, the oldest selected", listsample::DateKey,
       [&](Msg& m) {
         // No record follows these values, so the page is filled from the end: 20 to 1, with
         // message 1 selected.
         m.DATE = listsample::kFirstDay - 1;
         m.TIME = rt::kHundredthsPerDay - 1;
       },
       1, 20},
      {"a number", listsample::IdKey, [](Msg& m) { m.ID = 1500; }, 1500, 1500},
      {"a number near the end fills the page from before", listsample::IdKey,
       [](Msg& m) { m.ID = 5; }, 5, 20},
      {"a name without case, first of its records", listsample::NameKey,
       [&](Msg& m) {
         // The key ignores case, so "n07" finds N07. Its newest message is 99 * 30 + 7 = 2977.
         m.NAME = "n07";
         setKeyBound(msgs.key(listsample::NameKey).decl(), msgs.decl(), msgs.buffer(), 1, true);
       },
       2977, 2977},
  };
  for (const Case& c : cases) {
    view(c.key);
    // Clearing first keeps fields of the last record read out of the key values that the case does
    // not set.
    msgs.clear();
    c.set(msg);
    engine.fillFromBuffer();
    ASSERT_EQ(engine.rows(), kPage) << c.what;
    EXPECT_EQ(selectedId(), c.selected) << c.what;
    EXPECT_EQ(idAt(0), c.first) << c.what;
  }
}

TEST_F(ListEngineTest, AFillAtAPositionStartsAtThatRecord) {
  msgs.clear();
  msg.ID = 1234;
  // The record is read by number and the view is then switched to the name key, so the fill has to
  // find its place from the file's current record and not from typed key values.
  ASSERT_EQ(msgs.get(msgs.key(listsample::IdKey)), 0);
  view(listsample::NameKey);
  engine.fillAtBuffer();
  EXPECT_EQ(selectedId(), 1234u);
  EXPECT_EQ(idAt(0), 1234u);
  EXPECT_EQ(idAt(1), 1204u);  // the next record of the same name
}

TEST_F(ListEngineTest, ARangeViewHoldsOnlyItsRecords) {
  msgs.clear();
  msg.NAME = "N07";
  // msg.NAME must be set by now, as view takes the range from the buffer; one range part fixes the
  // name and leaves the number free.
  view(listsample::NameKey, 1);
  engine.fillFirst();
  std::set<uint32_t> seen;
  // The 100 records fill five pages, so four moves reach the last one, 577 to 7, with its top row
  // selected. The moves left over must stay there and bring the selection to the last row, 7.
  for (int moves = 0; moves < 20; ++moves) {
    for (uint32_t id : page()) {
      EXPECT_EQ(nameOf(id), "N07") << id;
      seen.insert(id);
    }
    engine.pageDown();
  }
  EXPECT_EQ(seen.size(), kCount / 30);
  EXPECT_EQ(selectedId(), 7u);
  engine.fillLast();
  EXPECT_EQ(idAt(kPage - 1), 7u);
  EXPECT_EQ(idAt(0), 7u + 30 * (kPage - 1));

  // Key values outside the range stand before or after it.
  struct Case {
    const char* name;
    uint32_t selected;
  } outside[] = {{"N09", 7}, {"N05", 2977}};
  // N09 sorts after the range and lands on its last record, 7; N05 sorts before it and lands on
  // the first, 2977. The seek must not leave the range for records that do exist.
  for (const Case& c : outside) {
    msgs.clear();
    msg.NAME = c.name;
    engine.fillFromBuffer();
    EXPECT_EQ(selectedId(), c.selected) << c.name;
  }

  // A range smaller than the page: the page holds just the range.
  msgs.clear();
  msg.DATE = listsample::kFirstDay + 5;
  view(listsample::DateKey, 1);
  for (auto fill : {&ListEngine::fillFirst, &ListEngine::fillLast, &ListEngine::pageDown}) {
    (engine.*fill)();
    EXPECT_EQ(page(), (std::vector<uint32_t>{60, 59, 58, 57, 56, 55, 54, 53, 52, 51}));
  }
}

TEST_F(ListEngineTest, TheFillHookEndsThePageOrSkipsRecords) {
  // The hook ends the page at 2989, which leaves 3000 to 2990, eleven rows. Page Down finds
  // nothing more and only moves the selection to the last row.
  view(listsample::IdKey, 0, [](const Msg& m) { return m.ID < 2990 ? Fill::Outside : Fill::Take; });
  engine.fillFirst();
  EXPECT_EQ(engine.rows(), 11);
  EXPECT_EQ(idAt(10), 2990u);
  engine.pageDown();
  EXPECT_EQ(engine.rows(), 11) << "outside the view: nothing further";
  EXPECT_EQ(selectedId(), 2990u);

  // Here the page is read backwards from message 1, and the hook stops it at 11. The rows still
  // have to come out in key order.
  view(listsample::IdKey, 0, [](const Msg& m) { return m.ID > 10 ? Fill::Outside : Fill::Take; });
  engine.fillLast();
  EXPECT_EQ(page(), (std::vector<uint32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));

  // A skipped record takes no row and does not end the page: 3000 and 2997 are passed over, and
  // reading goes on until 20 rows are there.
  view(listsample::IdKey, 0, [](const Msg& m) { return m.MARK == 0 ? Fill::Skip : Fill::Take; });
  engine.fillFirst();
  ASSERT_EQ(engine.rows(), kPage);
  EXPECT_EQ(idAt(0), 2999u);
  EXPECT_EQ(idAt(1), 2998u);
  EXPECT_EQ(idAt(2), 2996u);
  for (uint32_t id : page()) EXPECT_NE(id % 3, 0u);
}

TEST_F(ListEngineTest, AnIndexViewReadsEachHeaderInTheHook) {
  ListSource s;
  s.file = &links;
  s.key = &links.key(0);
  s.rangeParts = 1;
  link.WORD = 2;
  // The range has one part, the word, so this value does not narrow it.
  link.MSGID = 0;
  s.range = links.image();
  s.fill = [this](ListRow& row) {
    // The engine walks links while the hook reads msgs, so each row shows a message although its
    // position belongs to the index.
    msgs.clear();
    msg.ID = link.MSGID;
    if (msgs.get(msgs.key(listsample::IdKey)) != 0) return Fill::Outside;
    fillRow(row);
    return Fill::Take;
  };
  engine.setSource(std::move(s));
  engine.fillFirst();
  ASSERT_EQ(engine.rows(), kPage);
  for (int i = 0; i < kPage; ++i) {
    uint32_t id = 2996 - 14 * static_cast<uint32_t>(i);  // the multiples of 14, newest first
    EXPECT_EQ(idAt(i), id);
    EXPECT_EQ(std::get<std::string>(engine.row(i).cells[1]), nameOf(id));
  }
  // The row's position is the index row's: by it the index row is read again.
  ASSERT_EQ(links.getPosition(engine.row(3).position), 0);
  // Reading the index row by its position has refilled link: row 3 is 2996 - 3 * 14 = 2954.
  uint32_t indexed = link.MSGID;
  EXPECT_EQ(indexed, 2996u - 42);

  // A header that is gone ends the page there.
  msgs.clear();
  msg.ID = 2996 - 14 * 5;
  ASSERT_EQ(msgs.get(msgs.key(listsample::IdKey)), 0);
  // Only the message goes; its index row stays. The hook then fails to read 2926 for the sixth row
  // and answers Outside, which leaves five rows.
  ASSERT_EQ(msgs.erase(), 0);
  engine.fillFirst();
  EXPECT_EQ(engine.rows(), 5);
}

TEST_F(ListEngineTest, EachCellShowsItsPictureAndColours) {
  engine.fillFirst();  // 3000 (mark 0), 2999 (mark 2), 2998 (mark 1)
  struct Case {
    int row;
    QString id, date, time;
    int32_t mark;
  } cases[] = {{0, "3000", "1992-06-21", "10:00", kDefaultColor},
               {1, "2999", "1992-06-21", "09:00", kDelete},
               {2, "2998", "1992-06-21", "08:00", kKeep}};
  ASSERT_EQ(rt::dayNumber(1992, 6, 21), listsample::kFirstDay + 299) << "the sample's last day";
  for (const Case& c : cases) {
    QModelIndex id = engine.index(c.row, 0);
    EXPECT_EQ(engine.data(id, Qt::DisplayRole).toString(), c.id);
    EXPECT_EQ(engine.data(engine.index(c.row, 2), Qt::DisplayRole).toString(), c.date);
    EXPECT_EQ(engine.data(engine.index(c.row, 3), Qt::DisplayRole).toString(), c.time);
    for (int col = 0; col < 4; ++col) {
      QModelIndex i = engine.index(c.row, col);
      QVariant fg = engine.data(i, Qt::ForegroundRole);
      QVariant selBg = engine.data(i, ListEngine::SelectedBackgroundRole);
      // A default colour gives an invalid QVariant, which leaves the choice of colour to the view.
      if (c.mark == kDefaultColor) {
        EXPECT_FALSE(fg.isValid());
        EXPECT_FALSE(selBg.isValid());
      } else {
        EXPECT_EQ(fg.value<QBrush>().color(), toQColor(c.mark));
        EXPECT_EQ(selBg.value<QColor>(), toQColor(c.mark));
      }
      EXPECT_FALSE(engine.data(i, Qt::BackgroundRole).isValid());
      EXPECT_FALSE(engine.data(i, ListEngine::SelectedForegroundRole).isValid());
    }
  }
  // A row the window changes is shown again.
  int changed = -1;
  QObject::connect(&engine, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& a, const QModelIndex&) { changed = a.row(); });
  // The row is changed in place, which the model cannot notice; rowChanged is what makes it emit
  // dataChanged.
  engine.row(0).colors[1].normalBg = kKeep;
  engine.rowChanged(0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(engine.data(engine.index(0, 1), Qt::BackgroundRole).value<QBrush>().color(),
            QColor(0, 0, 0x80));
}

TEST_F(ListEngineTest, ARefreshKeepsTheSelectedRow) {
  struct Case {
    const char* what;
    std::vector<uint32_t> erase;
    uint32_t selected;
    std::vector<uint32_t> firstRows;
  } cases[] = {
      {"another row before it was deleted", {2998, 2000}, 2995, {3000, 2999, 2997, 2996, 2995}},
      {"a row after it was deleted", {2990}, 2995, {3000, 2999, 2998, 2997, 2996, 2995, 2994}},
      {"the selected row was deleted", {2995}, 2994, {3000, 2999, 2998, 2997, 2996, 2994}},
  };
  // Another user of the file deletes the rows.
  Msg other;
  rt::RecordFile second(listsample::msgDecl(), &other);
  second.setName(msgs.name());
  ASSERT_EQ(second.open(), 0);
  for (const Case& c : cases) {
    SetUp();
    second.close();
    second.setName(msgs.name());
    ASSERT_EQ(second.open(), 0);
    engine.fillFirst();
    // Row 5 of the first page is 2995, the record that each case then keeps, or deletes and
    // replaces by its next one in key order, 2994.
    engine.setSelectedRow(5);
    ASSERT_EQ(selectedId(), 2995u);
    for (uint32_t id : c.erase) {
      second.clear();
      other.ID = id;
      ASSERT_EQ(second.get(second.key(listsample::IdKey)), 0);
      ASSERT_EQ(second.erase(), 0);
    }
    // The deletions went through the second file object, so the engine learns of them only by
    // reading again.
    engine.refresh();
    EXPECT_EQ(selectedId(), c.selected) << c.what;
    ASSERT_EQ(engine.rows(), kPage) << c.what;
    std::vector<uint32_t> ids = page();
    // Only the start of the page is compared. With 2998 gone, 2995 moves up from row 5 to row 4,
    // as no record above 3000 can fill the gap.
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.begin() + long(c.firstRows.size())), c.firstRows)
        << c.what;
  }
  // Further down the view the selected row keeps its place on the page.
  engine.fillFirst();
  engine.pageDown();
  engine.setSelectedRow(8);
  uint32_t kept = selectedId();
  engine.refresh();
  EXPECT_EQ(engine.selectedRow(), 8);
  EXPECT_EQ(selectedId(), kept);
}

TEST_F(ListEngineTest, TheScrollPositionComesFromTheKeyValues) {
  engine.fillFirst();
  EXPECT_DOUBLE_EQ(engine.position(), 0.0);
  engine.fillLast();
  EXPECT_DOUBLE_EQ(engine.position(), 1.0);

  engine.scrollTo(0.5);
  EXPECT_NEAR(selectedId(), 1500, 2);
  EXPECT_NEAR(engine.position(), 0.5, 0.01);
  engine.scrollTo(0.9);
  // The key runs downwards, so nine tenths of the way leaves a tenth of the records: 3000 * 0.1 =
  // 300.
  EXPECT_NEAR(selectedId(), 300, 2);

  view(listsample::NameKey);
  engine.scrollTo(0.5);
  std::string name = nameOf(selectedId());
  // The middle of thirty names is about N15. The bounds are wide because a place worked out from
  // text values is only an estimate.
  EXPECT_GE(name, "N12");
  EXPECT_LE(name, "N17");
  EXPECT_GT(engine.position(), 0.3);
  EXPECT_LT(engine.position(), 0.7);

  // In file order the position is the record's.
  ListSource s = engine.source();
  // Without a key the view follows the file, where messages were appended by ascending number, so
  // a quarter of the way is 750 and not 2250.
  s.key = nullptr;
  engine.setSource(s);
  engine.scrollTo(0.25);
  EXPECT_NEAR(selectedId(), 750, 2);
  EXPECT_NEAR(engine.position(), 0.25, 0.01);
}

TEST_F(ListEngineTest, AnEmptyViewGivesAnEmptyPage) {
  msgs.clear();
  msg.NAME = "NOBODY";
  view(listsample::NameKey, 1);
  // A move on an empty page must leave it empty, with no row selected, rather than reach for a row
  // that does not exist. The list deduces one type, so each method in it needs the same signature.
  for (auto move : {&ListEngine::fillFirst, &ListEngine::fillLast, &ListEngine::pageDown,
                    &ListEngine::pageUp, &ListEngine::nextRow, &ListEngine::previousRow,
                    &ListEngine::refresh}) {
    (engine.*move)();
    EXPECT_EQ(engine.rows(), 0);
    EXPECT_EQ(engine.selectedRow(), -1);
    EXPECT_EQ(engine.selected(), nullptr);
  }
  EXPECT_DOUBLE_EQ(engine.position(), 0.0);
  engine.scrollTo(0.5);
  EXPECT_EQ(engine.rows(), 0);
}

}  // namespace
