/*
 * Builds WinCIM, DOSCIM and CSNav files byte by byte, runs them through the cabinet reader and
 * compares what is left behind: records, copies, the skip count and the warning boxes. The
 * CimCabinet tests hand the bytes of one file to readCim and then collect the results with calls
 * such as take, takeCopies and shownBoxes. Tests that judge the skip count or the boxes file by
 * file clear them before each read. The CabinetImport tests at the end go through convert with a
 * list of file names instead.
 */
#include "vmfil32/import/cim_cabinet.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/cabinet_fixture.h"

namespace {

using cabinet::CimForum;
using cabinet::CimMail;
using cabinet::CimThread;
using cabinet::CimThreadMessage;
using cabinet::Party;
using importtest::Converted;
using importtest::Copy;
using importtest::kForumDb;
using importtest::kMailDb;

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

// The fields of a mail record that differ from mail to mail.
struct MailRow {
  std::string heading, from, fromAddress, to, toAddress;
  int type = 0;
  std::string recipType;
  bool operator==(const MailRow&) const = default;
};
// GoogleTest finds this overload through the namespace of MailRow, so it has to stay beside the
// struct; without it a failed comparison would print the rows as raw bytes.
void PrintTo(const MailRow& r, std::ostream* os) {
  *os << "{" << r.heading << " | " << r.from << " <" << r.fromAddress << "> | " << r.to << " <" << r.toAddress
      << "> | " << r.type << " " << r.recipType << "}";
}

// The values are set by position and six of the seven are strings, so swapping two string members
// of MailRow would still compile and compare the wrong fields.
std::vector<MailRow> mailRows(const std::vector<Converted>& got) {
  std::vector<MailRow> out;
  for (const Converted& c : got)
    out.push_back({c.heading, c.senderName, c.senderAddress, c.receiverName, c.receiverAddress, c.mailType, c.recipType});
  return out;
}

class CimCabinet : public importtest::CabinetCall {};

const Party kOwner{"Owner Mail", "owner@example.com"};

// Received mail makes the owner its receiver, sent mail (from one of the
// owner's addresses) its sender; names and addresses are cleaned up; the
// further recipients of a received mail become carbon copies of its one
// record, each recipient of a sent mail a record of its own.
TEST_F(CimCabinet, MailsBecomeRecordsByDirectionAndRecipients) {
  struct Case {
    const char* name;
    CimMail mail;
    std::vector<MailRow> rows;
    std::vector<Copy> copies;  // mail IDs: the first record's number
  };
  const Party joe{"Joe", "INTERNET:joe@bloggs.example"}, ann{"Ann", "ann@x.example"};
  std::vector<Case> cases;
  {
    // The attachments stand in front of the last recipient lists and the text, so the text comes
    // out right only if the reader passes over both entries exactly. The owner is among the copies
    // too, as "TO".
    Case c{"received: one TO, two CC", {}, {}, {}};
    c.mail.from = {"Jane Doe", "12345.678"};
    c.mail.to = {kOwner};
    c.mail.cc = {joe, ann};
    c.mail.attachments = 2;
    c.rows = {{"Subject", "Jane Doe", "12345,678", "Owner Mail", "owner@example.com", 1, "TO"}};
    c.copies = {{0, "Owner Mail", "owner@example.com", "TO"},
                {0, "Joe", "joe@bloggs.example", "CC"},
                {0, "Ann", "ann@x.example", "CC"}};
    cases.push_back(c);
  }
  {
    // The three recipients sit in three different lists, two of them with 2-byte counts, and
    // become three records with consecutive numbers and no copies. A name equal to its address is
    // left empty.
    Case c{"sent to three, from an alternative address behind a gateway prefix", {}, {}, {}};
    c.mail.from = {"Me", "INTERNET:ME@Home.Example"};
    c.mail.to = {{"\"Joe Bloggs\"", "INTERNET:joe@bloggs.example"}};
    c.mail.to2 = {{"ann@x.example", "ann@x.example"}};
    c.mail.bc2 = {{"Bob", "76543.210"}};
    c.rows = {{"Subject", "Owner Mail", "owner@example.com", "Joe Bloggs", "joe@bloggs.example", 2, "TO"},
              {"Subject", "Owner Mail", "owner@example.com", "", "ann@x.example", 2, "TO"},
              {"Subject", "Owner Mail", "owner@example.com", "Bob", "76543,210", 2, "BC"}};
    cases.push_back(c);
  }
  {
    // Without its quotes the sender's name equals the address, so it is dropped, and the address
    // is stored in lower case. With no recipient in the file the owner is still the receiver,
    // marked "NN".
    Case c{"received without recipients", {}, {}, {}};
    c.mail.from = {"\"Alice@Example.ORG\"", "Alice@Example.ORG"};
    c.rows = {{"Subject", "", "alice@example.org", "Owner Mail", "owner@example.com", 1, "NN"}};
    cases.push_back(c);
  }
  {
    // The "Copy of: " in front of the subject goes, and the type "CC" comes from the list the
    // recipient stood in.
    Case c{"a copy of a sent mail, its one recipient in the second CC list", {}, {}, {}};
    c.mail.subject = "Copy of: Lunch on Friday";
    c.mail.from = {"Owner", "owner@example.com"};
    c.mail.cc2 = {ann};
    c.rows = {{"Lunch on Friday", "Owner Mail", "owner@example.com", "Ann", "ann@x.example", 2, "CC"}};
    cases.push_back(c);
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mail is numbered from this running counter, so it has to be noted before the file is read;
    // the first record gets this number and later ones count up.
    const uint32_t first = counter;
    EXPECT_EQ(readCim(cabinet::cimMail(c.mail)), 1);
    const std::vector<Converted> got = take();
    EXPECT_EQ(mailRows(got), c.rows);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].internal, kMailDb);
      EXPECT_EQ(got[i].forum, "Owner Mail");
      EXPECT_EQ(got[i].msgNumber, first + i);
      EXPECT_EQ(got[i].refNumber, got[i].msgNumber);
      EXPECT_EQ(got[i].date, day(1997, 3, 12));
      EXPECT_EQ(got[i].time, rt::clockTime(14, 30, 15));
      EXPECT_EQ(got[i].text, "Text");
    }
    for (Copy& copy : c.copies) copy.mailId = first;
    EXPECT_EQ(takeCopies(), c.copies);
  }
  EXPECT_EQ(ProgressSkipped, 0u);
  EXPECT_TRUE(boxes.shown.empty());
}

// A mail that writes nothing is counted once as skipped.
TEST_F(CimCabinet, MailsThatWriteNothingAreCountedOnce) {
  // A mail from the owner makes one record per recipient, so without recipients it makes none,
  // although readCim still gives 1. With flag 4 the file is passed over and readCim gives 0.
  CimMail sent;
  sent.from = {"Me", "me@home.example"};
  CimMail withdrawn;
  withdrawn.to = {kOwner};
  withdrawn.flag = 4;
  for (const CimMail& m : {sent, withdrawn}) {
    ProgressSkipped = 0;
    EXPECT_EQ(readCim(cabinet::cimMail(m)), m.flag == 4 ? 0 : 1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(ProgressSkipped, 1u);
  }
  // With mail switched off a mail file still counts as skipped, unlike a forum file with
  // ImportForumMsg at 0, which adds nothing to the count.
  ImportMailMsg = 0;
  ProgressSkipped = 0;
  readCim(cabinet::cimMail(CimMail{}));
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_TRUE(boxes.shown.empty());
}

// The year is stored as a byte counted from 1970, and the century is chosen anew from its last two
// digits: 2085 is written as 115 and comes back as 1985, while 2003 stays 2003. A date that does
// not exist gives 0 but keeps the time, and hour 25 gives time 0, so each half fails on its own.
TEST_F(CimCabinet, MailDatesKeepTheLastTwoDigitsOfTheYear) {
  struct Case {
    int year, month, dayOf, hour;
    int32_t date, time;
  } cases[] = {
      {1997, 3, 12, 14, day(1997, 3, 12), rt::clockTime(14, 30, 15)},
      {2003, 12, 31, 0, day(2003, 12, 31), rt::clockTime(0, 30, 15)},
      {2085, 1, 1, 23, day(1985, 1, 1), rt::clockTime(23, 30, 15)},
      {1997, 13, 1, 14, 0, rt::clockTime(14, 30, 15)},
      {1997, 2, 30, 25, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.dayOf);
    CimMail m;
    m.year = c.year;
    m.month = c.month;
    m.day = c.dayOf;
    m.hour = c.hour;
    readCim(cabinet::cimMail(m));
    const std::vector<Converted> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].date, c.date);
    EXPECT_EQ(got[0].time, c.time);
  }
}

// Line codes and bare line feeds become CR LF, trailing blanks go, and a
// mail text that is an internet message keeps its body.
TEST_F(CimCabinet, TextsHaveTheirLineCodesExpanded) {
  // The blank in front of "@b" goes with it, and line ends that are already CR LF are not doubled.
  // In the last case the body keeps its closing CR LF, while the first two texts lose their last
  // line end.
  const struct {
    std::string raw, stored;
  } cases[] = {
      {"Hello @b\n\nWorld@b\n", "Hello\r\n\r\nWorld"},
      {"@lLine one\nLine two\n   ", "Line one\r\nLine two"},
      {"One\r\nTwo@b\r\nThree   ", "One\r\nTwo\r\nThree"},
      {"From: joe@bloggs.example\r\nSubject: hi\r\n\r\nBody text\r\n", "Body text\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    CimMail m;
    m.text = c.raw;
    readCim(cabinet::cimMail(m));
    std::vector<Converted> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, c.stored);
  }
  CimForum f;
  f.text = "Forum @b\nline";
  readCim(cabinet::cimForum(f));
  EXPECT_EQ(take().at(0).text, "Forum\r\nline");
}

TEST_F(CimCabinet, AForumMessageGoesToItsForumWithoutTheServicePrefix) {
  CimForum f;
  f.number = 4711;
  f.reply = 4700;
  f.forum = "cis:PRINTF";
  f.subject = "Driver for the Laserjet";
  f.from = {"Jane Doe", "12345.678"};
  f.to = {"John Smith", "76543,210"};
  EXPECT_EQ(readCim(cabinet::cimForum(f)), 1);
  f.forum = "CIS:NEWFORUM";
  f.number = 12;
  f.blockRest = 30000;  // a header block longer than the blocks the file is read in
  // The number, section and forum name stand behind the header block, so they are found only by
  // moving on by the length stored in front of it.
  EXPECT_EQ(readCim(cabinet::cimForum(f)), 1);
  const std::vector<Converted> got = take();
  ASSERT_EQ(got.size(), 2u);
  // Forum addresses stay as stored.
  EXPECT_EQ(importtest::forumLine(got[0]),
            "400010: 4711 re 4700 | PRINTF 7 Printers | Driver for the Laserjet | Jane Doe <12345.678> | "
            "John Smith <76543,210>");
  EXPECT_EQ(got[0].date, day(1997, 10, 3));
  EXPECT_EQ(got[0].time, 0);
  EXPECT_EQ(got[1].forum, "NEWFORUM");
  EXPECT_EQ(got[1].text, "Text");
  EXPECT_NE(got[1].internal, kForumDb);
  uint32_t id = 0;
  uint8_t kind = 0, active = 0;
  EXPECT_EQ(TargetReg(TargetKnown, targets, "NEWFORUM", id, kind, active), 1);
  EXPECT_EQ(counter, 300000u);  // forum messages keep their own numbers
}

// Gives the thread that several tests below start from: numbers 100 to 103, each answering the one
// before and 100 answering none, dated 1 to 4 October 1997 by n - 99. Those tests rely on these
// values, so a change here shows in them.
CimThread fourMessages() {
  CimThread t;
  t.subject = "Printer drivers";
  for (uint32_t n : {100u, 101u, 102u, 103u}) {
    CimThreadMessage m;
    m.number = n;
    m.reply = n == 100 ? 0 : n - 1;
    m.day = static_cast<int>(n - 99);
    m.from = {"Sender " + std::to_string(n), "12345.678"};
    m.to = {"Receiver", "76543,210"};
    m.text = "Text of " + std::to_string(n);
    t.messages.push_back(m);
  }
  return t;
}

TEST_F(CimCabinet, AThreadSkipsTheMessagesImportedBeforeUnlessReimportIsAllowed) {
  // 101 is marked as imported before, so three records are left and one skip is counted. 102 still
  // names 101 as the message it answers, although 101 was not written.
  importedBefore(101);
  EXPECT_EQ(readCim(cabinet::cimThread(fourMessages())), 1);
  std::vector<Converted> got = take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(ProgressSkipped, 1u);
  const uint32_t numbers[] = {100, 102, 103};
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    const uint32_t n = numbers[i];
    EXPECT_EQ(got[i].msgNumber, n);
    EXPECT_EQ(got[i].refNumber, n == 100 ? 0 : n - 1);
    EXPECT_EQ(got[i].forum, "PRINTF");
    EXPECT_EQ(got[i].section, 7);
    EXPECT_EQ(got[i].sectionName, "Printers");
    EXPECT_EQ(got[i].heading, "Printer drivers");
    EXPECT_EQ(got[i].senderName, "Sender " + std::to_string(n));
    EXPECT_EQ(got[i].senderAddress, "12345.678");
    EXPECT_EQ(got[i].receiverAddress, "76543,210");
    EXPECT_EQ(got[i].date, day(1997, 10, static_cast<int>(n - 99)));
    EXPECT_EQ(got[i].text, "Text of " + std::to_string(n));
  }
  ImportReimport = 1;
  readCim(cabinet::cimThread(fourMessages()));
  EXPECT_EQ(take().size(), 4u);
}

TEST_F(CimCabinet, ForumNumbersOutsideTheServicesRangeAreSkipped) {
  CimThread t = fourMessages();
  // 0 and 9000000 are refused, 5 and 8999999 taken, so 8999999 is the last valid number. The good
  // number at the end shows that reading goes on after a skipped message.
  const uint32_t numbers[] = {0, 5, 9000000, 8999999};
  for (std::size_t i = 0; i < 4; ++i) t.messages[i].number = numbers[i];
  readCim(cabinet::cimThread(t));
  std::vector<uint32_t> got;
  for (const Converted& c : take()) got.push_back(c.msgNumber);
  EXPECT_EQ(got, (std::vector<uint32_t>{5, 8999999}));
  EXPECT_EQ(ProgressSkipped, 2u);
}

TEST_F(CimCabinet, ALongTextIsCutAndTheRestOfTheFileStillRead) {
  CimThread t = fourMessages();
  // 64010 still fits the 2-byte length in the file. 12 characters are cut off to leave 63998, but
  // the reader must move on by the full stored length, or the second message would begin inside
  // the rest.
  t.messages[0].text = std::string(64010, 'x');
  readCim(cabinet::cimThread(t));
  const std::vector<Converted> got = take();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].text, std::string(63998, 'x'));
  EXPECT_EQ(got[1].text, "Text of 101");
}

TEST_F(CimCabinet, ForumFilesAreLeftAloneWhenForumMessagesAreNotImported) {
  ImportForumMsg = 0;
  EXPECT_EQ(readCim(cabinet::cimForum(CimForum{})), 0);
  EXPECT_EQ(readCim(cabinet::cimThread(fourMessages())), 0);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(ProgressSkipped, 0u);
}

TEST_F(CimCabinet, FilesThatAreNoMessageCabinetsArePassedOverSilently) {
  std::string otherKind = cabinet::cimForum(CimForum{});
  // Byte 9 is the kind, after 7 bytes of signature and 2 of header length; 7 is none of the kinds
  // 1, 2 and 3.
  otherKind[9] = 7;
  for (const std::string& bytes : {std::string("Not a cabinet at all\r\n"), std::string("VIS001\x1A", 7) + otherKind.substr(7),
                                   otherKind, std::string()}) {
    EXPECT_EQ(readCim(bytes), 0);
  }
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(ProgressSkipped, 0u);
  EXPECT_TRUE(boxes.shown.empty());
}

// Lengths that do not fit the file: the message is counted as skipped and
// the user told which file is damaged.
TEST_F(CimCabinet, HeaderLengthsThatDoNotFitMakeTheFileDamaged) {
  CimForum noRoom;
  noRoom.blockLengthError = 4000;
  CimForum fieldsOutside;
  fieldsOutside.blockRest = 0;
  // The length written is three bytes less than the fields take, and with blockRest at 0 there is
  // no spare room that could hide it.
  fieldsOutside.blockLengthError = -3;
  std::string zeroLength = cabinet::cimThread(fourMessages());
  // Bytes 7 and 8 are the header length, low byte first, and normally hold 24.
  zeroLength[7] = zeroLength[8] = 0;
  const struct {
    std::string bytes, what;
  } cases[] = {
      {cabinet::cimForum(noRoom), "its header runs past its end"},
      {cabinet::cimForum(fieldsOutside), "its header block is shorter than its fields"},
      {zeroLength, "its header runs past its end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.shown.clear();
    ProgressSkipped = 0;
    EXPECT_EQ(readCim(c.bytes), 0);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(ProgressSkipped, 1u);
    EXPECT_EQ(shownBoxes(), (std::vector<storetest::Box>{
                                {"Warning!", "in.msg is damaged: " + c.what + ".\r\n1 message was skipped!"}}));
  }
}

// Every file cut short anywhere: a cut in a header skips the file with a
// box, a cut in the text of a mail or a forum message keeps the shorter
// text, and a thread keeps the messages before the cut.
TEST_F(CimCabinet, FilesCutShortAnywhereAreSkippedOrShortened) {
  CimMail mail;
  mail.to = {kOwner};
  mail.cc = {{"Joe", "joe@bloggs.example"}};
  mail.attachments = 1;
  mail.text = "Mailtext";
  CimForum forum;
  forum.text = "Forumtext";
  const CimThread thread = fourMessages();
  // Where each message of the thread ends.
  std::vector<std::size_t> ends;
  // A thread stores no count of its messages, so a file with the first k of them is the beginning
  // of the full file. ends[0] is the header alone and ends[4] the whole file.
  for (std::size_t k = 0; k <= thread.messages.size(); ++k) {
    CimThread part = thread;
    part.messages.resize(k);
    ends.push_back(cabinet::cimThread(part).size());
  }
  const struct {
    std::string bytes;
    std::size_t textSize;  // 0: a thread
  } files[] = {{cabinet::cimMail(mail), mail.text.size()},
               {cabinet::cimForum(forum), forum.text.size()},
               {cabinet::cimThread(thread), 0}};
  for (const auto& f : files) {
    // The text comes last in a mail or forum file, so what stands in front of it is the header.
    const std::size_t header = f.textSize ? f.bytes.size() - f.textSize : ends[0];
    for (std::size_t cut = 0; cut < f.bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      boxes.shown.clear();
      ProgressSkipped = 0;
      readCim(f.bytes.substr(0, cut));
      const int64_t got = written();
      int64_t messages = 0;
      // Below 7 bytes the signature is not complete and the file is passed over without a box;
      // from there to the end of the header a cut is damage.
      bool damaged = cut >= 7 && cut < header;
      if (f.textSize && cut >= header) {
        messages = 1;
        // A cut right behind the header leaves an empty text, and that still makes a message.
        EXPECT_EQ(NHR_MSGTEXT, f.bytes.substr(header, cut - header));
      } else if (!f.textSize && cut >= header) {
        while (static_cast<std::size_t>(messages) + 1 < ends.size() && ends[messages + 1] <= cut) ++messages;
        // A cut exactly at the end of a message looks like a shorter thread, so nothing is
        // reported; elsewhere the broken message is skipped with a box.
        damaged = cut != ends[messages];
      }
      EXPECT_EQ(got, messages);
      EXPECT_EQ(ProgressSkipped, damaged ? 1u : 0u);
      EXPECT_EQ(boxes.shown.size(), damaged ? 1u : 0u);
    }
  }
}

// The second message of a thread placed so that a block boundary falls
// on every byte of its fixed fields and of its text's start.
TEST_F(CimCabinet, BlockBoundariesInsideAMessageChangeNothing) {
  CimThread t = fourMessages();
  // The header and the first message take 167 bytes, 11 of them text. For before = 0 the padding
  // below is 10000 - 167 + 11 = 9844 characters, which makes the first message end at byte 10000;
  // each further step moves the second message one byte towards the start.
  const std::size_t headerAndFirst = cabinet::cimThread([&] {
    CimThread one = t;
    one.messages.resize(1);
    return one;
  }()).size();
  for (std::size_t before = 0; before < 60; ++before) {
    SCOPED_TRACE(before);
    CimThread padded = t;
    // The second message begins `before` bytes ahead of the first boundary.
    padded.messages[0].text = std::string(10000 - headerAndFirst + t.messages[0].text.size() - before, 'p');
    padded.messages[1].text = std::string(20050, 'q');
    readCim(cabinet::cimThread(padded));
    const std::vector<Converted> got = take();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].msgNumber, 101u);
    EXPECT_EQ(got[1].refNumber, 100u);
    EXPECT_EQ(got[1].date, day(1997, 10, 2));
    EXPECT_EQ(got[1].senderName, "Sender 101");
    EXPECT_EQ(got[1].receiverAddress, "76543,210");
    EXPECT_EQ(got[1].text, std::string(20050, 'q'));
    EXPECT_EQ(got[3].text, "Text of 103");
  }
}

class CabinetImport : public importtest::ReaderRun {};

TEST_F(CabinetImport, EachCabinetTypeReadsItsFiles) {
  CimMail mail;
  mail.to = {kOwner};
  source("a.msg", cabinet::cimMail(mail));
  source("b.thd", cabinet::cimThread(fourMessages()));
  source("c.msg", cabinet::cimForum(CimForum{}));
  for (const char* type : {"WinCIM", "DOSCIM", "CSNav"}) {
    SCOPED_TRACE(type);
    const std::vector<Converted> got = convert(type, "a.msg;b.thd;c.msg");
    std::vector<std::string> forums;
    // The records of the last file in the list come first, but those of one thread stay in order.
    // A mail's number is given out by the import and not stored in the file, so numbers above
    // 250000 are shown as 0.
    for (const Converted& c : got) forums.push_back(c.forum + " " + std::to_string(c.msgNumber > 250000 ? 0 : c.msgNumber));
    EXPECT_EQ(forums, (std::vector<std::string>{"PRINTF 4711", "PRINTF 100", "PRINTF 101", "PRINTF 102", "PRINTF 103",
                                                "Owner Mail 0"}));
    EXPECT_EQ(ProgressConverted, 6u);
    EXPECT_TRUE(boxes.shown.empty());
    engine.reset();
  }
}

// The temporary files are written out once more than 400 records came in
// since the last time, however many files brought them.
TEST_F(CabinetImport, ADirectoryOfSmallFilesIsWrittenOutEvery400Records) {
  std::string names;
  for (uint32_t f = 0; f < 30; ++f) {
    CimThread t;
    for (uint32_t n = 0; n < 20; ++n) {
      CimThreadMessage m;
      // Keeps the numbers of the files apart, such as 2001 to 2020 for f = 2, and starts at 1,
      // since 0 would be skipped.
      m.number = 1000 * f + n + 1;
      m.text = "x";
      t.messages.push_back(m);
    }
    const std::string name = "t" + std::to_string(f) + ".thd";
    source(name, cabinet::cimThread(t));
    names += (names.empty() ? "" : ";") + name;
  }
  EXPECT_EQ(convert("WinCIM", names).size(), 600u);
  // 20 files bring 400 records, which is not yet more than 400; the 21st makes it 420 and the
  // temporary files are written out. The 180 that remain of the 600 do not reach the limit again.
  EXPECT_EQ(engine->lastFlushCount(), 420);
}

}  // namespace
