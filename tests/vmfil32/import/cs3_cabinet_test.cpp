/*
 * Builds CompuServe 3.x cabinets in memory and checks which messages, copies, skip counts and
 * warning boxes the reader makes of them. A test fills a Cs3Object, cs3Object() turns it into
 * bytes, cs3Cabinet() joins these into a file image, and readCs3() runs the reader on it. The
 * records then come from take() and the recipient copies from takeCopies(). Switches such as
 * ImportReimport, the ProgressSkipped count and the shown boxes are shared state, so a test that
 * reads several cabinets depends on the order of setting, reading and checking. The last test runs
 * the whole import on named source files instead.
 */
#include "vmfil32/import/cs3_cabinet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/cabinet_fixture.h"

namespace {

using cabinet::Cs3Object;
using cabinet::Party;
using importtest::Converted;
using importtest::Copy;
using importtest::kMailDb;

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

// Sets just the number and the text; what else a test sees of the message, such as its sender Jane
// Doe, comes from the Cs3Object defaults. The text length steers the object's size, which the
// block and pass tests rely on.
std::string forumObject(uint32_t number, const std::string& text = "Text") {
  Cs3Object o;
  o.number = number;
  o.text = text;
  return cabinet::cs3Object(o);
}

// Type 9 is what makes the object a mail; with the default type it would be read as a forum
// message.
Cs3Object mailObject(const Party& from, std::vector<Party> recipients) {
  Cs3Object o;
  o.type = 9;
  o.from = from;
  o.recipients = std::move(recipients);
  return o;
}

// For tests that hand the reader a cabinet's bytes directly; Cs3Import below goes through
// convert() and so also covers the warning for a refused file.
class Cs3Cabinet : public importtest::CabinetCall {};

TEST_F(Cs3Cabinet, AForumObjectBecomesAMessageOfItsForum) {
  Cs3Object o;
  o.forum = "Cis:PRINTF";
  o.number = 4711;
  o.reply = 4700;
  o.subject = "Driver for the Laserjet";
  o.to = {"John Smith", "76543,210"};
  o.text = "First @b\n\nsecond";
  // The packed year counts from 1970: 1997 - 1970 = 27.
  o.year = 1997;  // 27 in bits 9-15 of the packed date
  const Cs3Calls calls = readCs3(cabinet::cs3Cabinet({cabinet::cs3Object(o)}));
  ASSERT_TRUE(calls.accepted);
  const std::vector<Converted> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(importtest::forumLine(got[0]),
            "400010: 4711 re 4700 | PRINTF 7 Printers | Driver for the Laserjet | Jane Doe <12345,678> | "
            "John Smith <76543,210>");
  // Date, time and sender are not set above, so these are the defaults of Cs3Object.
  EXPECT_EQ(got[0].date, day(1997, 2, 14));
  EXPECT_EQ(got[0].time, rt::clockTime(9, 41, 30));
  // The " @b" at the line's end is gone and both line feeds have become CR LF.
  EXPECT_EQ(got[0].text, "First\r\n\r\nsecond");
}

TEST_F(Cs3Cabinet, AForumMessageImportedBeforeIsSkippedUnlessReimportIsAllowed) {
  importedBefore(4712);
  const std::string file = cabinet::cs3Cabinet({forumObject(4711), forumObject(4712), forumObject(4713)});
  readCs3(file);
  std::vector<uint32_t> numbers;
  for (const Converted& c : take()) numbers.push_back(c.msgNumber);
  EXPECT_EQ(numbers, (std::vector<uint32_t>{4711, 4713}));
  EXPECT_EQ(ProgressSkipped, 1u);
  // The same bytes again: 4712 now passes too. The first take() has emptied the list, so the count
  // below is 3 and not 5.
  ImportReimport = 1;
  readCs3(file);
  EXPECT_EQ(take().size(), 3u);
}

// A received mail (type 1) gives one record addressed to the owner, and with several recipients a
// CC copy for each of them, the owner included. A sent mail (type 2) gives one record per
// recipient and no copies. The addresses also show the clean-up: "INTERNET:" is dropped, capitals
// become small letters, 12345.678 becomes 12345,678, and the quotes around Ann go.
TEST_F(Cs3Cabinet, MailsBecomeRecordsByDirectionAndRecipients) {
  const Party owner{"Owner Mail", "owner@example.com"}, joe{"Joe", "INTERNET:joe@bloggs.example"},
      ann{"\"Ann\"", "ann@x.example"};
  struct Case {
    const char* name;
    Cs3Object mail;
    std::vector<std::string> rows;  // sender | receiver | mail type and recipient type
    std::vector<Copy> copies;
  };
  Case cases[] = {
      {"received with three recipients", mailObject({"Jane Doe", "INTERNET:Jane@Doe.Example"}, {owner, joe, ann}),
       {"Jane Doe <jane@doe.example> | Owner Mail <owner@example.com> | 1 TO"},
       {{0, "Owner Mail", "owner@example.com", "CC"},
        {0, "Joe", "joe@bloggs.example", "CC"},
        {0, "Ann", "ann@x.example", "CC"}}},
      {"a blank sender address: sent by the owner", mailObject({"Someone", ""}, {joe, ann}),
       {"Owner Mail <owner@example.com> | Joe <joe@bloggs.example> | 2 TO",
        "Owner Mail <owner@example.com> | Ann <ann@x.example> | 2 TO"},
       {}},
      {"sent from an alternative address", mailObject({"Me", "ME@home.example"}, {joe}),
       {"Owner Mail <owner@example.com> | Joe <joe@bloggs.example> | 2 TO"},
       {}},
      {"received without recipients", mailObject({"Jane Doe", "12345.678"}, {}),
       {"Jane Doe <12345,678> | Owner Mail <owner@example.com> | 1 NN"},
       {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.mail.subject = "Copy of: Meeting";
    // Taken before the read, because the records are numbered from the counter's present value: a
    // mail sent to two recipients gets first and first + 1.
    const uint32_t first = counter;
    readCs3(cabinet::cs3Cabinet({cabinet::cs3Object(c.mail)}));
    std::vector<std::string> rows;
    const std::vector<Converted> got = take();
    for (std::size_t i = 0; i < got.size(); ++i) {
      const Converted& g = got[i];
      rows.push_back(g.senderName + " <" + g.senderAddress + "> | " + g.receiverName + " <" + g.receiverAddress +
                     "> | " + std::to_string(g.mailType) + " " + g.recipType);
      EXPECT_EQ(g.internal, kMailDb);
      EXPECT_EQ(g.msgNumber, first + i);
      EXPECT_EQ(g.heading, "Meeting");
      EXPECT_EQ(g.time, rt::clockTime(9, 41, 30));
      EXPECT_EQ(g.text, "Text");
    }
    EXPECT_EQ(rows, c.rows);
    // The table cannot know the mail number beforehand, so its 0 is replaced here; the copies all
    // point to the single record of the received mail.
    for (Copy& copy : c.copies) copy.mailId = first;
    EXPECT_EQ(takeCopies(), c.copies);
  }
}

// The text of a mail without its own text length, or with one that runs
// past its object, is the kept string of the last entry before the
// recipients; a forum message has none then.
TEST_F(Cs3Cabinet, AMissingTextFallsBackAsTheObjectAllows) {
  Cs3Object noLength = mailObject({"Jane", "jane@doe.example"}, {});
  // Two entries, so that the test tells the last kept string from the first.
  noLength.entries = {"first", "Kept text"};
  noLength.textLength = false;
  Cs3Object tooLong = noLength;
  // The size is passed to std::string because the bytes contain NULs, which would end a plain
  // literal early. Read low byte first the length is 65520, while 40 bytes follow.
  tooLong.after = std::string("\xF0\xFF\0\0", 4) + std::string(40, 'z');  // a length far too long
  Cs3Object forum;
  forum.textLength = false;
  forum.after = std::string("\xFF\xFF\0\0", 4);
  // With no kept string to fall back on, the mail is still converted, with an empty text, and not
  // counted as skipped.
  Cs3Object nothingKept = noLength;
  nothingKept.entries.clear();
  // Each ahead of a forum object, so that none is the last of the file.
  for (const auto& [object, text] : {std::pair{noLength, "Kept text"}, {tooLong, "Kept text"}, {forum, ""}, {nothingKept, ""}}) {
    // The position matters: in the last object of a file, a text length that runs past the end is
    // reported as damage, as the test of cut cabinets shows.
    readCs3(cabinet::cs3Cabinet({cabinet::cs3Object(object), forumObject(1)}));
    const std::vector<Converted> got = take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, text);
  }
  EXPECT_EQ(ProgressSkipped, 0u);
  EXPECT_TRUE(boxes.shown.empty());
}

// A span is an object only when its last byte lies more than 120 bytes
// after its first; shorter ones, objects with a flag and objects of other
// types are passed over without a count.
TEST_F(Cs3Cabinet, OnlyMessageObjectsOfMoreThan121BytesAreRead) {
  std::string hundred = std::string(cabinet::kMarker) + std::string(92, '\0');
  Cs3Object flagged;
  flagged.flag = 1;
  Cs3Object folder;
  folder.type = 5;
  flagged.text = std::string(25000, 'f');  // passed over whole, across blocks
  // The two sides of the limit: the last byte of the 121-byte stub lies 120 after its first, so it
  // is passed over silently; that of the 122-byte stub lies 121 after, so it counts as an object
  // and fails for its missing fields.
  const std::string stub121 = forumObject(1).substr(0, 121), stub122 = forumObject(1).substr(0, 122);
  readCs3(cabinet::cs3Cabinet({forumObject(10), hundred, forumObject(11), cabinet::cs3Object(flagged),
                               cabinet::cs3Object(folder), stub121, forumObject(12)}));
  std::vector<uint32_t> numbers;
  for (const Converted& c : take()) numbers.push_back(c.msgNumber);
  EXPECT_EQ(numbers, (std::vector<uint32_t>{10, 11, 12}));
  // Checked before the second read, so that the 1 expected afterwards can come from stub122 alone.
  EXPECT_EQ(ProgressSkipped, 0u);
  readCs3(cabinet::cs3Cabinet({forumObject(10), stub122, forumObject(12)}));
  EXPECT_EQ(take().size(), 2u);
  EXPECT_EQ(ProgressSkipped, 1u);  // a message object too short for its fields
}

TEST_F(Cs3Cabinet, KindsTheImportDoesNotTakeAreCountedAsSkipped) {
  ImportMailMsg = 0;
  readCs3(cabinet::cs3Cabinet({forumObject(1), cabinet::cs3Object(mailObject({"J", "j@x.example"}, {}))}));
  EXPECT_EQ(take().size(), 1u);
  EXPECT_EQ(ProgressSkipped, 1u);
}

TEST_F(Cs3Cabinet, TheLastMailIsWrittenWhenNoByteFollowsItsText) {
  readCs3(cabinet::cs3Cabinet({forumObject(1), cabinet::cs3Object(mailObject({"J", "j@x.example"}, {}))}));
  const std::vector<Converted> got = take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].forum, "Owner Mail");
  EXPECT_EQ(got[1].text, "Text");
}

TEST_F(Cs3Cabinet, AFileWithoutTheSignatureIsRefused) {
  // One file shorter than the signature, one with the signature in small letters before a good
  // object, and one empty. The signature alone, below, is accepted and gives no messages.
  for (const std::string& bytes : {std::string("FCA"), std::string("fcab") + forumObject(1), std::string()}) {
    EXPECT_FALSE(readCs3(bytes).accepted);
  }
  const Cs3Calls empty = readCs3("FCAB");
  EXPECT_TRUE(empty.accepted);
  EXPECT_TRUE(take().empty());
}

// A cabinet cut short anywhere in its last object: the objects before it
// stay; a cut object long enough to be one is counted and named in a box.
TEST_F(Cs3Cabinet, ACabinetCutShortAnywhereKeepsWhatComesBefore) {
  Cs3Object last = mailObject({"Jane Doe", "jane@doe.example"}, {{"Joe", "joe@bloggs.example"}});
  last.entries = {"kept"};
  last.text = "The last text";
  const std::string head = cabinet::cs3Cabinet({forumObject(1), forumObject(2)});
  const std::string full = head + cabinet::cs3Object(last);
  // The text length takes 4 bytes and the text 13, so lengthAt is 17 bytes before the end.
  const std::size_t lengthAt = full.size() - last.text.size() - 4;  // where its text length lies
  for (std::size_t cut = head.size(); cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut - head.size());
    // Boxes and skip count would otherwise add up over the cuts, and the checks below expect those
    // of a single read.
    boxes.shown.clear();
    ProgressSkipped = 0;
    readCs3(full.substr(0, cut));
    const std::size_t length = cut - head.size();
    const bool kept = length >= 122;  // a shorter tail is no object (and under 10 bytes not even seen)
    // A cut that leaves 0 to 3 bytes of the length counts as having none, and the mail is stored
    // with "kept". Once the 4 bytes are there, 0 to 12 of the 13 text bytes make the object
    // damaged, and with the 13th it is whole.
    const bool whole = cut == full.size() || (cut >= lengthAt && cut < lengthAt + 4);  // no text length: the kept string
    EXPECT_EQ(written(), whole ? 3 : 2);
    // Holds the text of the record written last: that of the second forum object when the cut mail
    // gave no record.
    EXPECT_EQ(NHR_MSGTEXT, !whole ? "Text" : cut == full.size() ? "The last text" : "kept");
    const bool damaged = kept && !whole;
    EXPECT_EQ(ProgressSkipped, damaged ? 1u : 0u);
    if (damaged) {
      EXPECT_EQ(shownBoxes(), (std::vector<storetest::Box>{
                                  {"Warning!", "in.msg is damaged: a message object is shorter than its fields.\r\n"
                                               "1 message was skipped!"}}));
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
  }
}

// The second object placed so that a block boundary falls on every byte
// of its marker, fixed fields, strings and recipients.
TEST_F(Cs3Cabinet, BlockBoundariesInsideAnObjectChangeNothing) {
  Cs3Object second = mailObject({"Jane Doe", "jane@doe.example"}, {{"Joe", "joe@bloggs.example"}, {"Ann", "ann@x.example"}});
  second.entries = {"kept"};
  // Longer than two blocks of 10000 bytes, so the text itself crosses further block boundaries.
  second.text = std::string(20030, 'm');
  const std::size_t secondSize = cabinet::cs3Object(second).size();
  const std::size_t head = cabinet::cs3Cabinet({forumObject(1, "")}).size();
  // Offsets 0 to 40 one by one, then in steps of 13 (53, 66 and so on) up to the start of the
  // text.
  for (std::size_t before = 0; before <= secondSize - second.text.size(); before += before < 40 ? 1 : 13) {
    SCOPED_TRACE(before);
    // Fills the first object so that the second begins at byte 10000 - before; the boundary at
    // 10000 then falls that many bytes into it. With before = 5, five of its bytes end one block
    // and the rest opens the next.
    const std::string pad(10000 - head - before, 'p');
    readCs3(cabinet::cs3Cabinet({forumObject(1, pad), cabinet::cs3Object(second), forumObject(3)}));
    const std::vector<Converted> got = take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, pad);
    EXPECT_EQ(got[1].senderName, "Jane Doe");
    EXPECT_EQ(got[1].senderAddress, "jane@doe.example");
    EXPECT_EQ(got[1].date, day(1997, 2, 14));
    EXPECT_EQ(got[1].text, second.text);
    const std::vector<Copy> copies = takeCopies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].address, "ann@x.example");
    EXPECT_EQ(got[2].msgNumber, 3u);
  }
}

// The first pass scans a tenth of the file (at most 50000 bytes) a call;
// the conversion converts nine objects a call.
TEST_F(Cs3Cabinet, EachCallDoesABoundedPartOfTheFile) {
  std::vector<std::string> objects;
  for (uint32_t n = 1; n <= 40; ++n) objects.push_back(forumObject(n, std::string(1000, 't')));
  const std::string file = cabinet::cs3Cabinet(objects);
  const Cs3Calls calls = readCs3(file);
  // Ten calls of a tenth each, and an eleventh when the size does not divide evenly.
  EXPECT_GE(calls.firstPass, 10);
  EXPECT_LE(calls.firstPass, 11);
  // 40 objects at nine a call: four full calls and one for the last four.
  EXPECT_EQ(calls.conversion, 5);
  EXPECT_EQ(take().size(), 40u);
  objects.resize(400);
  for (uint32_t n = 41; n <= 400; ++n) objects[n - 1] = forumObject(n, std::string(1300, 't'));
  const std::string large = cabinet::cs3Cabinet(objects);
  // The limit of 50000 bytes takes effect above this size, a tenth of 500000 being 50000. The
  // texts alone make 40 * 1000 + 360 * 1300 = 508000 bytes.
  ASSERT_GT(large.size(), 500000u);
  EXPECT_NEAR(readCs3(large).firstPass, static_cast<double>(large.size()) / 50000, 1);
  EXPECT_EQ(take().size(), 400u);
}

class Cs3Import : public importtest::ReaderRun {};

TEST_F(Cs3Import, TheImportWarnsOfAFileThatIsNoCabinetAndReadsOneThatIs) {
  source("bad.dat", "This is not a cabinet");
  source("fcabinet.dat", cabinet::cs3Cabinet({forumObject(4711), forumObject(4712)}));
  // The refused file costs nothing but itself: both messages of the good cabinet arrive in the
  // same run.
  const std::vector<Converted> got = convert("CompuServe 3.x", "fcabinet.dat;bad.dat");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].msgNumber, 4712u);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.front().caption, "Warning!");
  EXPECT_EQ(boxes.shown.front().text,
            dir("src") + "/bad.dat is not a CompuServe 3.x file!\r\nThis file will be skipped!");
}

}  // namespace
