#include "vmfil32/export/export_layouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/datetime.h"

namespace {

using namespace vm::exporting;

// The wrap rule: a blank in the last column, a break at the last blank
// before it (with the one blank after it), a line without blanks cut at
// width - 2, and nothing but the blanks at the breaks lost.
TEST(ExportLayouts, WrapRule) {
  struct Case {
    std::string line;
    int32_t width;
    std::vector<std::string> want;
  };
  const std::string a77(77, 'a'), b120(120, 'b');
  const std::vector<Case> cases = {
      {"short line   ", 78, {"short line"}},
      {a77 + " c", 78, {a77, "c"}},                         // 78th character a blank
      {b120, 78, {std::string(76, 'b'), std::string(44, 'b')}},
      {"aaaa bbbb cccc", 8, {"aaaa", "bbbb", "cccc"}},
      {"aaaaaaa  bbbb", 8, {"aaaaaaa", "bbbb"}},            // the second blank after the break goes too
      {"aaaaaaa   bbbb", 8, {"aaaaaaa", "  bbbb"}},         // but not a run of three
      {"aaaa   bbbbb", 8, {"aaaa", "bbbbb"}},               // a line keeps no trailing blanks
      {"abcdefghij", 8, {"abcdef", "ghij"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(wrapLine(c.line, c.width), c.want);
  }
  EXPECT_EQ(wrapLine("abcdefghij", 0).size(), 8u) << "a width too small to cut is taken as 3";
}

TEST(ExportLayouts, DateAndTimeForms) {
  const int32_t d = rt::dayNumber(1996, 7, 7);
  EXPECT_EQ(shortDate(d), "07-Jul-96");
  EXPECT_EQ(longDate(d), " 7-Jul-1996");
  EXPECT_EQ(longDate(rt::dayNumber(2001, 12, 24)), "24-Dec-2001");
  EXPECT_EQ(weekdayName(d), "Sun");
  EXPECT_EQ(dayBlank(d) + "|" + dayZero(d) + "|" + yearText(d), " 7|07|1996");
  EXPECT_EQ(timeText(rt::clockTime(9, 5, 0)), " 9:05:00");
  EXPECT_EQ(timeText(rt::clockTime(14, 30, 7)), "14:30:07");
  EXPECT_EQ(timeZeros(rt::clockTime(9, 5, 0)), "09:05:00");
  // Hundredths go up to the second: a minute kept with the mark of its
  // seconds (one hundredth) reads back as that minute and mark.
  EXPECT_EQ(timeZeros(rt::clockTime(14, 30, 0, 1)), "14:30:01");
  EXPECT_EQ(timeZeros(rt::clockTime(23, 59, 59, 50)), "23:59:59");
  // No date: blanks of the width, no parts.
  EXPECT_EQ(shortDate(0) + "|" + longDate(0) + "|", std::string(9, ' ') + "|" + std::string(11, ' ') + "|");
  EXPECT_EQ(weekdayName(0) + monthName(0) + dayBlank(0) + dayZero(0) + yearText(0), "");
}

// A message without a date: its date lines without one, and no "?" but
// the separator line's own "???@???".
TEST(ExportLayouts, HeadersOfAMessageWithoutADate) {
  HeaderValues v;
  v.subject = "undated";
  v.from = {"Doe", "Jane", "jane@example.org"};
  v.to = {"Roe", "Rick", "rick@example.org"};
  v.database = "comp.test";
  struct Case {
    std::vector<std::string> header;
    std::vector<std::string> dateLines;  // the lines that hold the date (or would)
  };
  const Case cases[] = {
      {mailHeader(v, FormatUnix, InBox), {"Date:"}},
      {mailHeader(v, FormatEudora, InBox), {"From ???@???", "Date:"}},
      {mailHeader(v, FormatEudora, OutBox), {"From ???@???"}},
      {newsHeader(v), {"From ???@???", "Date:"}},
      {mailHeader(v, FormatTapcis, InBox), {"    " + std::string(9, ' ') + "  00:00:00"}},
      {mailHeader(v, FormatOzWin, OutBox), {"Date:  " + std::string(9, ' ') + " 00:00:00  MsgID: OUTBOX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header[0]);
    std::vector<std::string> dated;
    for (const std::string& line : c.header) {
      std::string rest = line;
      if (rest.rfind("From ???@???", 0) == 0) rest.erase(0, 12);
      EXPECT_EQ(rest.find('?'), std::string::npos) << line;
      if (line.rfind("Date:", 0) == 0 || line.rfind("From ???", 0) == 0 || line.rfind("    ", 0) == 0)
        dated.push_back(line);
    }
    EXPECT_EQ(dated, c.dateLines);
  }
}

// Every form of the three kinds of person: no name, last name only (also
// with a first name missing) and both names; with and without "@".
TEST(ExportLayouts, AddressForms) {
  const Party member{"", "", "76543,210"}, memberLast{"Doe", "", "12345,678"},
      memberBoth{"Smith", "John", "76543,210"}, firstOnly{"", "Ann", "76543,210"}, inet{"", "", "a@b.org"},
      inetLast{"Doe", "", "a@b.org"}, inetBoth{"Doe", "Jane", "a@b.org"};
  struct Case {
    AddressForm form;
    std::vector<std::string> want;  // member, memberLast, memberBoth, firstOnly, inet, inetLast, inetBoth
  };
  const std::string B = "\xB3";
  const std::vector<Case> cases = {
      {AddressForm::Forum,
       {"76543,210", "Doe 12345,678", "John Smith 76543,210", "76543,210", "a@b.org", "Doe a@b.org",
        "Jane Doe a@b.org"}},
      {AddressForm::News,
       {"<76543,210@compuserve.com>", "Doe <12345,678@compuserve.com>",
        "John Smith <76543,210@compuserve.com>", "<76543,210@compuserve.com>", "<a@b.org>", "Doe <a@b.org>",
        "Jane Doe <a@b.org>"}},
      {AddressForm::MailInternet,
       {"<76543.210@compuserve.com>", "Doe <12345.678@compuserve.com>",
        "John Smith <76543.210@compuserve.com>", "<76543.210@compuserve.com>", "<a@b.org>", "Doe <a@b.org>",
        "Jane Doe <a@b.org>"}},
      {AddressForm::MailTapcis,
       {"76543,210", "Doe 12345,678", "John Smith 76543,210", "76543,210", "INTERNET:a@b.org",
        "Doe > INTERNET:a@b.org", "Jane Doe > INTERNET:a@b.org"}},
      {AddressForm::OzWinTo,
       {"76543,210", "Doe 12345,678", "John Smith 76543,210", "76543,210", ">INTERNET:a@b.org",
        "Doe >INTERNET:a@b.org", "Jane Doe >INTERNET:a@b.org"}},
      {AddressForm::OzWinFrom,
       {B + "76543,210", "Doe" + B + "12345,678", "John Smith" + B + "76543,210", B + "76543,210",
        B + ">INTERNET:a@b.org", "Doe" + B + ">INTERNET:a@b.org", "Jane Doe" + B + ">INTERNET:a@b.org"}},
  };
  const std::vector<Party> parties = {member, memberLast, memberBoth, firstOnly, inet, inetLast, inetBoth};
  for (const Case& c : cases)
    for (std::size_t i = 0; i < parties.size(); ++i) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.form)) + "/" + std::to_string(i));
      EXPECT_EQ(addressOf(parties[i], c.form), c.want[i]);
    }
  EXPECT_EQ(addressOf({std::string(25, 'L'), std::string(25, 'F'), std::string(60, 'a') + "@x"},
                      AddressForm::News)
                .size(),
            100u);
}

TEST(ExportLayouts, ForumHeadersNameTheReplyAndTheParent) {
  HeaderValues v;
  v.number = 1240;
  v.replyTo = 1234;
  v.date = rt::dayNumber(1996, 2, 14);
  v.subject = "Hello";
  v.from = {"Smith", "John", "76543,210"};
  v.to = {"Doe", "", "12345,678"};
  v.database = "Printer Forum";
  v.sectionNumber = 3;
  v.sectionName = "General Help";
  EXPECT_EQ(forumHeader(v, FormatTapcis),
            (std::vector<std::string>{"#: 1240 S3/General Help  [Printer Forum]", "    14-Feb-96 00:00:00 ",
                                      "Sb: #1234-Hello", "Fm: John Smith 76543,210", "To: Doe 12345,678"}));
  std::vector<std::string> oz = forumHeader(v, FormatOzWin);
  EXPECT_EQ(oz[0], "#: 1240 S3/General Help  (CIS:Printer Forum)");
  EXPECT_EQ(oz[2], "Sb: Hello");
  EXPECT_EQ(oz[5], "Replies:      TID:           Par:1234       Chd:           Sib:");
  v.replyTo = 0;
  EXPECT_EQ(forumHeader(v, FormatOzWin)[5], "Replies:      TID:           Par:" + std::string(11, ' ') +
                                                "Chd:           Sib:");
  EXPECT_EQ(forumClipHeader(v)[4], "Forum: Printer Forum/03 General Help");
}

}  // namespace
