// Dialog units, colours, fonts, the tool-tip switch, pictures and the help viewer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QWidget>
#include <fstream>

#include "runtime/text/datetime.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/help.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/units.h"
#include "tests/runtime/records/sample_file.h"

namespace {

using namespace rt::ui;

// Horizontally a unit is a quarter of the cell's width, vertically an eighth of its height, with
// halves rounded away from zero: 100 units high is 100 * 13 / 8 = 162.5, so 163, and -4 gives
// -6.5, so -7.
TEST(DialogUnits, ConvertByTheCharacterCell) {
  DialogUnits du(6, 13);  // a cell 6 wide and 13 high
  struct Case {
    int units, x, y;
  } cases[] = {{0, 0, 0}, {4, 6, 7}, {8, 12, 13}, {100, 150, 163}, {-4, -6, -7}, {1, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(du.toPixelsX(c.units), c.x) << c.units;
    EXPECT_EQ(du.toPixelsY(c.units), c.y) << c.units;
  }
  // Back from pixels to the nearest unit; a stored layout survives the round trip.
  for (int u : {0, 1, 3, 53, 192, 479, 1999}) {
    // With this cell a unit is 1.5 pixels wide and 1.625 high, so no two units share a pixel value
    // and rounding can be undone: 3 gives 4.5, so 5, and 5 * 4 / 6 = 3.33 gives 3 again.
    EXPECT_EQ(du.fromPixelsX(du.toPixelsX(u)), u);
    EXPECT_EQ(du.fromPixelsY(du.toPixelsY(u)), u);
  }
  // Width and height are scaled as lengths of their own: 120 * 6 / 4 = 180 and 282 * 13 / 8 =
  // 458.25, so 458.
  EXPECT_EQ(du.toPixels(QRect(408, 0, 120, 282)), QRect(612, 0, 180, 458));
  EXPECT_EQ(du.fromPixels(QSize(180, 458)), QSize(120, 282));
}

// Real font metrics vary with the installed fonts, so only the order of the results is checked.
TEST(DialogUnits, FollowTheFont) {
  QFont small = toQFont("Arial", 8), large = toQFont("Arial", 16);
  DialogUnits a(small), b(large);
  EXPECT_GT(a.averageCharWidth(), 0);
  EXPECT_GT(b.averageCharWidth(), a.averageCharWidth());
  EXPECT_GT(b.toPixelsX(100), a.toPixelsX(100));
  EXPECT_GT(b.toPixelsY(100), a.toPixelsY(100));
}

// Red sits in the lowest byte and blue in the third: 0x00C0FFEE is blue C0, green FF, red EE, and
// 8388608 is 0x800000, a blue of 128.
TEST(Appearance, ColoursAreBlueGreenRed) {
  struct Case {
    int32_t stored;
    QColor qt;
  } cases[] = {{0x0000FF, QColor(255, 0, 0)}, {0xFF0000, QColor(0, 0, 255)},
               {8388608, QColor(0, 0, 128)}, {0x00C0FFEE, QColor(0xEE, 0xFF, 0xC0)},
               {0, QColor(0, 0, 0)}};
  for (const Case& c : cases) {
    EXPECT_EQ(toQColor(c.stored), c.qt) << c.stored;
    EXPECT_EQ(fromQColor(c.qt), c.stored) << c.stored;
  }
  // The default colour maps to an invalid QColor and back, which keeps it distinct from 0, a real
  // black.
  EXPECT_FALSE(toQColor(kDefaultColor).isValid());
  EXPECT_EQ(fromQColor(QColor()), kDefaultColor);
}

TEST(Appearance, FontsComeFromNameAndSize) {
  QFont f = toQFont("Courier New", 10);
  EXPECT_EQ(pointSizeOf(f), 10);
  EXPECT_EQ(typefaceOf(QFont("Courier New")), "Courier New");
  // An empty name and a size of 0 each fall back to the application's font, independently of one
  // another.
  QFont unset = toQFont("", 0);
  EXPECT_EQ(unset.family(), QApplication::font().family());
  EXPECT_EQ(pointSizeOf(toQFont("Arial", 0)), pointSizeOf(QApplication::font()));
}

TEST(Appearance, TheToolTipSwitchReachesEveryWidget) {
  // Counts the tool-tip events that get as far as the widget's own handler.
  struct Counter : QWidget {
    int tips = 0;
    bool event(QEvent* e) override {
      if (e->type() == QEvent::ToolTip) ++tips;
      return QWidget::event(e);
    }
  } w;
  w.setToolTip("tip");
  auto ask = [&] {
    QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    // Sent through QApplication so that application-wide handling can stop it; calling w.event()
    // directly would pass the switch by.
    QApplication::sendEvent(&w, &e);
  };
  setToolTipsShown(false);
  EXPECT_FALSE(toolTipsShown());
  ask();
  EXPECT_EQ(w.tips, 0);
  // Also leaves the tips shown for the tests that follow.
  setToolTipsShown(true);
  ask();
  EXPECT_EQ(w.tips, 1);
}

// A zero date, a zero time and an empty value all print as nothing. A number too wide for its
// picture becomes all '#' rather than losing digits, while text is simply cut. XM selects the
// 12-hour clock, where 0:30 is 12:30AM and noon is 12:00PM. Seconds are dropped, not rounded:
// 14:05:30 prints as 14:05.
TEST(Picture, FormatsEachKindOfValue) {
  int32_t day = rt::dayNumber(2003, 2, 7);
  struct Case {
    Picture picture;
    CellValue value;
    QString text;
  } cases[] = {
      {Picture::date("mm-dd-yyyy"), int64_t(day), "02-07-2003"},
      {Picture::date("dd-mm-yyyy"), int64_t(day), "07-02-2003"},
      {Picture::date("yyyy-mm-dd"), int64_t(day), "2003-02-07"},
      {Picture::date("yyyy-mm-dd"), int64_t(0), ""},
      {Picture::time("hh:mm"), int64_t(rt::clockTime(14, 5, 30)), "14:05"},
      {Picture::time("hh:mmXM"), int64_t(rt::clockTime(14, 5, 30)), "02:05PM"},
      {Picture::time("hh:mmXM"), int64_t(rt::clockTime(0, 30, 0)), "12:30AM"},
      {Picture::time("hh:mmXM"), int64_t(rt::clockTime(12, 0, 0)), "12:00PM"},
      {Picture::time("hh:mm"), int64_t(0), ""},
      {Picture::number(6), int64_t(123456), "123456"},
      {Picture::number(6), int64_t(1234567), "######"},
      {Picture::number(6), int64_t(-12), "-12"},
      {Picture::text(5), std::string("abcdefgh"), "abcde"},
      {Picture::text(30), std::string("Caf\xe9   "), QString::fromUtf8("Café")},
      {Picture::text(), std::string(), ""},
      {Picture::number(3), CellValue{}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatValue(c.picture, c.value), c.text) << c.text.toStdString();
  // An empty format follows the system's settings, so the exact text cannot be fixed here.
  EXPECT_FALSE(formatDate(day, "").isEmpty()) << "the system's short date";
  EXPECT_FALSE(formatTime(rt::clockTime(9, 0, 0), "").isEmpty()) << "the system's time";
}

// Gives each test its own book of three topics. They cover a heading with a title after '|', one
// without, and one with no body.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book.parse(
        "== ~What_is_Vellamor_ | What is Vellamor?\n"
        "Vellamor keeps your messages.\n\n"
        "It browses them.\n"
        "== ~Word_Indexing\n"
        "Indexing finds words.\n"
        "== ~Support_and_future_updates | Support\n"
        "\n");
  }
  HelpBook book;
};

// Lookup ignores case and works with or without the leading '~'. A heading without a title gets
// one from its name, so "~Word_Indexing" becomes "Word Indexing".
TEST_F(HelpTest, TheBookFindsTopicsWithoutCase) {
  ASSERT_EQ(book.topics().size(), 3u);
  struct Case {
    const char* asked;
    const char* title;
  } cases[] = {{"~What_is_Vellamor_", "What is Vellamor?"}, {"what_is_vellamor_", "What is Vellamor?"},
               {"~word_indexing", "Word Indexing"}, {"~Support_and_future_updates", "Support"}};
  for (const Case& c : cases) {
    const HelpTopic* t = book.find(c.asked);
    ASSERT_NE(t, nullptr) << c.asked;
    EXPECT_EQ(t->title, c.title) << c.asked;
  }
  EXPECT_EQ(book.find("~Browsing_Mail_Messages"), nullptr);
  // The blank line between paragraphs is kept, but the newline before the next heading is not part
  // of the text.
  EXPECT_EQ(book.find("~What_is_Vellamor_")->text, "Vellamor keeps your messages.\n\nIt browses them.");
  EXPECT_TRUE(book.find("~Support_and_future_updates")->text.empty());
  // Search ignores case too and here matches on the body: "words" stands in "Indexing finds
  // words." and in no other topic.
  auto found = book.search("WORDS");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->name, "~Word_Indexing");
}

// A topic the book lacks is still shown, with a title made from the asked name. An empty topic
// shows just its title.
TEST_F(HelpTest, TheViewerShowsATopicOrItsTitle) {
  HelpViewer viewer(&book);
  struct Case {
    const char* topic;
    QString title;
    QString text;
  } cases[] = {
      {"~What_is_Vellamor_", "What is Vellamor?",
       "What is Vellamor?\nVellamor keeps your messages.\nIt browses them."},
      {"~Support_and_future_updates", "Support", "Support"},
      {"~Browsing_Mail_Messages", "Browsing Mail Messages", "Browsing Mail Messages"},
  };
  for (const Case& c : cases) {
    viewer.showTopic(c.topic);
    EXPECT_EQ(viewer.title(), c.title) << c.topic;
    // simplified() folds runs of white space on both sides, so paragraph spacing does not matter.
    EXPECT_EQ(viewer.text().simplified(), c.text.simplified()) << c.topic;
  }
  viewer.showContents();
  EXPECT_TRUE(viewer.text().contains("Word Indexing"));
}

TEST_F(HelpTest, TheProgramsHelpFileOpensInOneViewer) {
  std::string path = sample::freshDir("help") + "/VELLAM.HLP";
  std::ofstream(path) << "== ~Topics | Topics\nA topic classifies messages.\n";
  // Must come before showHelp, which takes its topics from the file named here.
  setHelpFile(path);
  showHelp("~topics");
  HelpViewer* v = helpViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->isVisible());
  EXPECT_TRUE(v->text().contains("classifies"));
  showHelpSearch("classifies");
  // The search has to reuse the open viewer, not make a second window.
  EXPECT_EQ(helpViewer(), v);
  EXPECT_TRUE(v->text().contains("Topics"));
  v->close();
}

}  // namespace
