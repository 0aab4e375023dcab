// The list control: keys, posted events, the scroll bar, columns and colours.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <any>
#include <map>
#include <vector>

#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/message.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window.h"
#include "tests/runtime/ui/list_sample.h"
#include "tests/runtime/ui/ui_driver.h"

namespace {

using namespace rt::ui;
using listsample::Msg;
using uitest::keyClick;
using uitest::pump;

constexpr int32_t kKeep = 8388608;

// A window with just the list in it. The list is created as its child, so Qt deletes it along with
// the window.
class ListWindow : public Window {
 public:
  ListWindow() : list(new ListView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    list->setControlNumber(2);
  }
  ListView* list;
  std::vector<int> events;
  std::function<void(int)> onNumber;

 protected:
  void onUserEvent(int number, int) override {
    events.push_back(number);
    // Tests may leave onNumber unset, and calling an empty std::function throws.
    if (onNumber) onNumber(number);
  }
};

// Shows a list over the message file by descending number, in a real window, so that layout, key
// and mouse handling take part in the tests.
class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(listsample::build(msgs, msg, links, link, 3000, sample::freshDir("view")), 0);
    window.resize(400, 300);
    ListEngine* e = window.list->engine();
    e->setColumns({{"Id", 30, Picture::number(6)},
                   {"Name", 60, Picture::text(10)},
                   {"Date", 40, Picture::date("dd-mm-yyyy")},
                   {"Time", 20, Picture::time("hh:mmXM")}});
    ListSource s;
    s.file = &msgs;
    s.key = &msgs.key(listsample::IdKey);
    s.fill = [this](ListRow& row) {
      row.cells = {int64_t(msg.ID), msg.NAME.clip(), int64_t(msg.DATE), int64_t(msg.TIME)};
      // Messages with mark 1, such as 2998, get a selected background of their own; the drawing
      // test depends on that.
      if (msg.MARK == 1)
        for (CellColors& c : row.colors) c.selectedBg = kKeep;
      row.data = uint32_t{msg.ID};
      return Fill::Take;
    };
    e->setSource(std::move(s));
    // The page size comes from the height of the list, which is settled only when the window is
    // shown and its events have run. The first fill therefore comes last.
    window.show();
    pump();
    e->fillFirst();
  }

  ListEngine& engine() { return *window.list->engine(); }
  uint32_t idAt(int i) { return std::any_cast<uint32_t>(engine().row(i).data); }
  // Needs a selected row: unlike the engine test's helper, it has no answer for an empty list.
  uint32_t selectedId() { return idAt(engine().selectedRow()); }
  uint32_t firstId() { return idAt(0); }
  QWidget* table() { return window.list->table(); }

  // The window is declared last and so destroyed first, while the files and buffers its engine's
  // source refers to still exist.
  Msg msg;
  listsample::Link link;
  rt::RecordFile msgs{listsample::msgDecl(), &msg};
  rt::RecordFile links{listsample::linkDecl(), &link};
  ListWindow window;
};

TEST_F(ListViewTest, ThePageHoldsTheRowsTheListShows) {
  int n = window.list->visibleRows();
  EXPECT_GT(n, 3);
  EXPECT_EQ(engine().pageSize(), n);
  EXPECT_EQ(engine().rows(), n);
  engine().setSelectedRow(2);
  // Growing the list changes the page size and reloads the page. Row 2, message 2998, has to stay
  // selected through that, and the new space has to be filled with rows.
  window.resize(400, 600);
  pump();
  int taller = window.list->visibleRows();
  EXPECT_GT(taller, n);
  EXPECT_EQ(engine().rows(), taller);
  EXPECT_EQ(selectedId(), 2998u) << "the resize refreshes in place";
}

TEST_F(ListViewTest, NavigationKeysMoveTheList) {
  // The rows that fit depend on font and style, so the expected numbers are worked out from the
  // page size.
  const uint32_t n = static_cast<uint32_t>(engine().pageSize());
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    uint32_t first, selected;
  } steps[] = {
      {Qt::Key_Down, Qt::NoModifier, 3000, 2999},
      {Qt::Key_PageDown, Qt::NoModifier, 3000 - n, 2999 - n},
      {Qt::Key_Up, Qt::NoModifier, 3000 - n, 3000 - n},
      {Qt::Key_Up, Qt::NoModifier, 3001 - n, 3001 - n},
      {Qt::Key_PageUp, Qt::NoModifier, 3000, 3000},
      {Qt::Key_End, Qt::NoModifier, n, 1},
      {Qt::Key_Home, Qt::NoModifier, 3000, 3000},
      {Qt::Key_PageDown, Qt::ControlModifier, n, 1},
      {Qt::Key_PageUp, Qt::ControlModifier, 3000, 3000},
      {Qt::Key_End, Qt::ControlModifier, n, 1},
  };
  // The keys act one after another on the same list. With n = 10, Page Down shows 2990 on top with
  // 2989 selected, the first Up selects 2990, and the second scrolls to 2991. Only nine rows are
  // left above, so Page Up stops at 3000.
  for (const Step& s : steps) {
    keyClick(table(), s.key, s.mods);
    EXPECT_EQ(firstId(), s.first) << QKeySequence(s.key | s.mods).toString().toStdString();
    EXPECT_EQ(selectedId(), s.selected) << QKeySequence(s.key | s.mods).toString().toStdString();
  }
}

TEST_F(ListViewTest, OtherKeysAndChoicesGoToTheWindow) {
  struct Key {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
  };
  std::vector<Key> got;
  QObject::connect(window.list, &ListView::keyPressed,
                   [&](int key, Qt::KeyboardModifiers mods, const QString& text) {
                     got.push_back({key, mods, text});
                   });
  std::vector<int> chosen;
  QObject::connect(window.list, &ListView::rowActivated, [&](int row) { chosen.push_back(row); });

  // None of these keys moves the list, so each has to come out of keyPressed. Up does move it when
  // pressed alone, but with Control it belongs to the window.
  keyClick(table(), Qt::Key_S, Qt::NoModifier, "s");
  keyClick(table(), Qt::Key_Up, Qt::ControlModifier);
  keyClick(table(), Qt::Key_K, Qt::ShiftModifier, "K");
  keyClick(table(), Qt::Key_Delete);
  // An assertion that ends the test, since the lines below index got.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].text, "s");
  EXPECT_EQ(got[1].key, Qt::Key_Up);
  EXPECT_EQ(got[1].mods, Qt::ControlModifier);
  EXPECT_EQ(got[2].text, "K");
  EXPECT_EQ(got[3].key, Qt::Key_Delete);
  EXPECT_EQ(firstId(), 3000u) << "typing does not move the list";

  // Down selects row 1, which Return then activates. The mouse activates row 3, though it was not
  // the selected row.
  keyClick(table(), Qt::Key_Down);
  keyClick(table(), Qt::Key_Return);
  QTableView* view = window.list->table();
  uitest::mouseClick(view->viewport(), view->visualRect(engine().index(3, 1)).center(), true);
  EXPECT_EQ(chosen, (std::vector<int>{1, 3}));
}

TEST_F(ListViewTest, AClickSelectsARowAndSettlesThePage) {
  int settled = 0;
  QObject::connect(&engine(), &ListEngine::pageFilled, [&] { ++settled; });
  QTableView* view = window.list->table();
  // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
  // table around it.
  uitest::mouseClick(view->viewport(), view->visualRect(engine().index(4, 0)).center());
  EXPECT_EQ(engine().selectedRow(), 4);
  EXPECT_EQ(settled, 1);
}

TEST_F(ListViewTest, PostedEventsMoveTheListOrReachItsWindow) {
  std::vector<std::pair<ListRequest, int>> requests;
  QObject::connect(window.list, &ListView::requested,
                   [&](ListRequest r, int row) { requests.push_back({r, row}); });
  std::vector<int> forwarded;
  QObject::connect(window.list, &ListView::listEvent, [&](int n) { forwarded.push_back(n); });

  postTo(window.list, ListPageDown);
  pump();
  EXPECT_EQ(firstId(), 3000u - static_cast<uint32_t>(engine().pageSize()));
  // Nothing moves until pump runs the queue, and the order of posting counts: the two scrolls
  // select row 1, message 2999, and so the three requests after them must report row 1.
  postTo(window.list, ListScrollTop);
  postTo(window.list, ListScrollDown);
  for (int n : {1026, 1027, 1028}) postTo(window.list, n);
  // The list has no action of its own for these numbers and passes them on through listEvent. The
  // cast gives the braced list a single type, which the loop needs.
  for (int n : {int(ListLocate), 1031, 1362}) postTo(window.list, n);
  pump();
  EXPECT_EQ(selectedId(), 2999u);
  EXPECT_EQ(requests, (std::vector<std::pair<ListRequest, int>>{
                          {ListRequest::Insert, 1}, {ListRequest::Change, 1}, {ListRequest::Delete, 1}}));
  EXPECT_EQ(forwarded, (std::vector<int>{9, 1031, 1362}));
}

// The handler of event 1500 plays the dialog: while its ModalScope lives, it posts to the list and
// pumps. Both the event to forward and the move must stay queued until the scope has ended.
TEST_F(ListViewTest, EventsForTheListWaitWhileADialogRunsUnderItsWindow) {
  std::vector<int> forwarded;
  QObject::connect(window.list, &ListView::listEvent, [&](int n) { forwarded.push_back(n); });
  std::vector<int> insideDialog;
  window.onNumber = [&](int n) {
    if (n != 1500) return;
    ModalScope modal;
    postTo(window.list, ListLocate);
    postTo(window.list, ListScrollBottom);
    pump();
    // A copy taken while the scope is alive, so that the check after the dialog can tell events
    // held back from events delivered too early.
    insideDialog = forwarded;
    EXPECT_EQ(firstId(), 3000u);
  };
  postTo(&window, 1500);
  pump();
  EXPECT_TRUE(insideDialog.empty());
  EXPECT_EQ(forwarded, (std::vector<int>{9}));
  EXPECT_EQ(selectedId(), 1u) << "the held move ran after the dialog";
}

TEST_F(ListViewTest, TheScrollBarMovesByPageAndByThumb) {
  QScrollBar* bar = window.list->scrollBar();
  EXPECT_EQ(bar->value(), 0);
  // The bar's action is only a command to the list: the list moves by its own page, whatever step
  // the bar would take.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(firstId(), 3000u - static_cast<uint32_t>(engine().pageSize()));
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(selectedId(), 1u);
  EXPECT_EQ(bar->value(), bar->maximum());
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(selectedId(), 3000u);

  // Dragging the thumb to the middle moves the list when it is let go.
  bar->setSliderDown(true);
  bar->setSliderPosition(bar->maximum() / 2);
  EXPECT_EQ(selectedId(), 3000u);
  bar->setSliderDown(false);
  EXPECT_NEAR(selectedId(), 1500, 2);
  EXPECT_NEAR(bar->value(), bar->maximum() / 2, 2);
}

TEST_F(ListViewTest, ColumnWidthsGoToAndComeFromTheStoreInDialogUnits) {
  struct Store : ColumnWidthStore {
    std::map<int, std::vector<int>> stored{{5, {100, 50, 0, 30}}};
    std::vector<int> columnWidths(int slot, int count) override {
      // An unknown slot gives an empty vector here, and resize pads it with zeros, which the list
      // reads as "keep the column's own width".
      std::vector<int> w = stored[slot];
      w.resize(static_cast<size_t>(count));
      return w;
    }
    void storeColumnWidths(int slot, const std::vector<int>& widths) override { stored[slot] = widths; }
  } store;
  // Read before the stored widths are applied, since column 2 has a stored 0 and must come out
  // with this width.
  const int own = window.list->columnWidthsDu()[2];
  window.list->applyColumnWidths(store, 5);
  std::vector<int> du = window.list->columnWidthsDu();
  std::vector<int> expected{100, 50, own, 30};  // 0: the column keeps its own width
  ASSERT_EQ(du.size(), expected.size());
  // A width goes from dialog units to whole pixels and back, so rounding may cost one unit.
  for (size_t i = 0; i < du.size(); ++i) EXPECT_NEAR(du[i], expected[i], 1) << i;
  DialogUnits units(window.list->table()->font());
  EXPECT_EQ(window.list->table()->columnWidth(0), units.toPixelsX(100));

  // Set in pixels on the table, as dragging a heading would, and expected in the store as 77
  // units.
  window.list->table()->setColumnWidth(1, units.toPixelsX(77));
  window.list->storeColumnWidths(store, 6);
  ASSERT_EQ(store.stored[6].size(), 4u);
  EXPECT_NEAR(store.stored[6][1], 77, 1);

  // The column is hidden in the engine; the table has to follow, and for that column alone.
  engine().setColumnHidden(3, true);
  EXPECT_TRUE(window.list->table()->isColumnHidden(3));
  EXPECT_FALSE(window.list->table()->isColumnHidden(2));
}

// Built-in widths are a minimum that the list raises to fit the heading and the widest value,
// while a width stored by the user is taken as it is, even if it cuts the text.
TEST_F(ListViewTest, ColumnsAreWideEnoughForTheirWidestValueUnlessTheUserStoredAWidth) {
  struct Store : ColumnWidthStore {
    bool users = false;
    std::vector<int> columnWidths(int, int count) override {
      std::vector<int> w{24, 24, 24, 24};  // narrower than most headings and values
      w.resize(static_cast<size_t>(count));
      return w;
    }
    void storeColumnWidths(int, const std::vector<int>&) override {}
    bool widthsOfTheUser(int) override { return users; }
  } store;
  struct Column {
    Picture picture;
    const char* heading;
  } columns[] = {
      {Picture::date(""), "Date"},           {Picture::date("dd-mm-yyyy"), "Date"},
      {Picture::time("hh:mm"), "Time"},      {Picture::time("hh:mmXM"), "Time finished"},
      {Picture::number(7), "Count"},
  };
  QTableView* table = window.list->table();
  // Two font sizes, because the width of a value in pixels grows with the font and a width fitted
  // at one size is too narrow at a larger one.
  for (int size : {8, 14}) {
    QFont font = table->font();
    font.setPointSize(size);
    window.list->setListFont(font);
    for (const Column& c : columns) {
      const QFontMetrics metrics(font);
      QString widest;
      // The widest is chosen by pixels, since in a proportional font the text with the most
      // characters need not be the widest.
      for (const QString& v : widestValues(c.picture))
        if (metrics.horizontalAdvance(v) > metrics.horizontalAdvance(widest)) widest = v;
      // With an empty text the width check below would pass for a column of any size.
      ASSERT_FALSE(widest.isEmpty());
      const QString heading = QString::fromLatin1(c.heading);
      for (bool users : {false, true}) {
        store.users = users;
        engine().setColumns({{heading, 12, c.picture}, {"Id", 20, Picture::number(6)}});
        window.list->applyColumnWidths(store, 7);
        const int width = table->columnWidth(0);
        if (users) {
          EXPECT_EQ(width, DialogUnits(font).toPixelsX(24)) << "the user's width stays";
          continue;
        }
        // The delegate's text rectangle of such a cell holds the value whole.
        QStyleOptionViewItem o;
        o.initFrom(table);
        o.font = font;
        o.features = QStyleOptionViewItem::HasDisplay;
        o.text = widest;
        o.rect = QRect(0, 0, width, metrics.height() + 4);
        // The style is asked for the text rectangle because it takes margins off the cell; a
        // column exactly as wide as its text would still cut it.
        const QRect text = table->style()->subElementRect(QStyle::SE_ItemViewItemText, &o, table);
        EXPECT_GE(text.width(), metrics.horizontalAdvance(widest)) << c.heading << " at " << size;
        EXPECT_GE(width, table->horizontalHeader()->sectionSizeHint(0)) << c.heading;
      }
    }
  }
}

// The filling column stretches only while the widths are built in. Widths of the user, stored or
// just set on the table, switch that off.
TEST_F(ListViewTest, TheFillingColumnTakesTheWidthTheOthersLeaveWhileTheWidthsAreBuiltIn) {
  struct Store : ColumnWidthStore {
    bool users = false;
    std::vector<int> given{30, 60, 40, 20}, stored;
    std::vector<int> columnWidths(int, int) override { return given; }
    void storeColumnWidths(int, const std::vector<int>& widths) override { stored = widths; }
    bool widthsOfTheUser(int) override { return users; }
  } store;
  ListColumn name{"Name", 60, Picture::text(10)};
  name.fills = true;
  engine().setColumns({{"Id", 30, Picture::number(6)}, name, {"Date", 40, Picture::date("dd-mm-yyyy")},
                       {"Time", 20, Picture::time("hh:mmXM")}});
  QTableView* t = window.list->table();
  const DialogUnits du(t->font());
  auto leftOver = [&] {
    // The viewport is already without frame and scroll bar, so what the other three columns leave
    // of it is what the filling column should have.
    return t->viewport()->width() - t->columnWidth(0) - t->columnWidth(2) - t->columnWidth(3);
  };
  struct Case {
    bool users;
    int windowWidth;
    bool fills;
  } cases[] = {{false, 900, true}, {false, 1300, true}, {true, 900, false}};
  for (const Case& c : cases) {
    store.users = c.users;
    window.resize(c.windowWidth, 300);
    window.list->applyColumnWidths(store, 5);
    pump();
    if (c.fills) {
      EXPECT_EQ(t->columnWidth(1), leftOver()) << c.windowWidth;
      // Checked again after a resize without applying the widths anew: the column has to follow
      // the list by itself.
      window.resize(c.windowWidth - 200, 300);
      pump();
      EXPECT_EQ(t->columnWidth(1), leftOver()) << "it follows the list";
    } else {
      EXPECT_EQ(t->columnWidth(1), du.toPixelsX(60)) << "the user's width stays";
    }
    // The width counted is the one before stretching: 60 units, or the heading's need if that is
    // more. Using the stretched width would make the whole width depend on the window's present
    // size.
    const int own = c.fills ? std::max(du.toPixelsX(60), t->horizontalHeader()->sectionSizeHint(1))
                            : t->columnWidth(1);
    EXPECT_EQ(window.list->wholeWidth(),
              2 * t->frameWidth() + window.list->scrollBar()->sizeHint().width() + t->columnWidth(0) + own +
                  t->columnWidth(2) + t->columnWidth(3))
        << "its whole width counts the filling column at its own width";
    window.list->storeColumnWidths(store, 5);
    // Exact equality, with no tolerance: neither the stretched width nor a rounding through pixels
    // may reach the store when nobody has changed a column.
    EXPECT_EQ(store.stored, store.given) << "built-in widths left alone, or the user's, go back as they came";
  }
  // A column sized by the user ends the filling; the store gets what the list shows.
  store.users = false;
  window.resize(900, 300);
  window.list->applyColumnWidths(store, 5);
  pump();
  // Resizing column 2 stands for the user's drag. From here column 1 keeps the width it has, even
  // when the window grows to 1200, and the store receives the widths shown.
  t->setColumnWidth(2, du.toPixelsX(70));
  const int filled = t->columnWidth(1);
  window.resize(1200, 300);
  pump();
  EXPECT_EQ(t->columnWidth(1), filled);
  window.list->storeColumnWidths(store, 5);
  ASSERT_EQ(store.stored.size(), 4u);
  EXPECT_NEAR(store.stored[2], 70, 1);
  window.resize(400, 300);
}

TEST_F(ListViewTest, ASelectedRowIsDrawnInItsSelectedColours) {
  // Row 2 holds message 2998 (mark 1: a selected background of its own).
  ASSERT_EQ(idAt(2), 2998u);
  // The table's own palette is the measure for rows that bring no selected background.
  QPalette plain = window.list->table()->palette();
  struct Case {
    int selectedRow, row;
    bool selected;
    QColor highlight;
  } cases[] = {{2, 2, true, toQColor(kKeep)},
               {0, 0, true, plain.color(QPalette::Highlight)},
               {0, 2, false, plain.color(QPalette::Highlight)}};
  // The row's own colour counts only while the row is selected: row 2 has one but is drawn plain
  // when row 0 is selected, and row 0, with mark 0, falls back to the palette.
  for (const Case& c : cases) {
    engine().select(c.selectedRow);
    QStyleOptionViewItem o = window.list->cellStyle(c.row, 1);
    EXPECT_EQ(bool(o.state & QStyle::State_Selected), c.selected) << c.row;
    EXPECT_EQ(o.palette.color(QPalette::Highlight), c.highlight) << c.row;
  }
  // The pictures of the columns.
  EXPECT_EQ(engine().data(engine().index(0, 2), Qt::DisplayRole).toString(), "21-06-1992");
  // Message 3000 is the tenth of its day, so its time is hour 10, shown with the half of the day
  // as this column's picture asks.
  EXPECT_EQ(engine().data(engine().index(0, 3), Qt::DisplayRole).toString(), "10:00AM");
}

}  // namespace
