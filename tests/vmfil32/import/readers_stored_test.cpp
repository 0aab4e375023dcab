// Capture texts, mailboxes, message tables and filing cabinets imported
// from their files to the stored records: the headers, texts, dates,
// persons, threads and sections that the browses show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/cabinet_writer.h"
#include "tests/vmfil32/import/mail_store_fixture.h"
#include "tests/vmfil32/import/stored_import.h"
#include "tests/vmfil32/wordindex/index_fixture.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/store/wordrules.h"
#include "vmfil32/wordindex/indexer.h"
#include "vmfil32/wordindex/prosearch.h"

namespace {

using importtest::fixtureText;
using importtest::StoredImport;

// Each test runs an importer on fixture text or on bytes it builds itself, then opens the
// databases that were filled and compares the stored records with expected values. Counters such
// as ProgressNew and record buffers such as MAI, MSG and FOR are shared with the import code, so
// they hold the last run's or last read's values. The owner's mail database is added before an
// import, and an Open object must be alive while records are read. Expected texts are single-byte
// Windows-1252 with CRLF line ends, whatever the charset of the source.
int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

// One stored mail with its person ids already resolved to "name <address>". The partner is the
// other party of the mail: the sender when the owner received it, the recipient when the owner
// sent it.
struct StoredMail {
  std::string subject, from, to, partner;
  int32_t date, time;
  std::string text;
};

TEST_F(StoredImport, AMailboxBecomesTheMailsOfItsDatabase) {
  addMailDatabase("Owner Mail", "owner@example.com", "me@home.example");
  importFile("Unix Mail", fixtureText("mbox/unix.mbx"));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 5u);
  EXPECT_EQ(problems(), std::vector<std::string>{});

  Open files(database("Owner Mail"));
  std::vector<StoredMail> got;
  // The expected list runs from 5 to 9 January although the loop steps backwards through the key,
  // so the date key holds the newest mail first.
  Mail.set(&MAI_DateKey);
  while (Mail.previous() == 0) {
    // MAI is the buffer that each Mail.previous() refills. The copy keeps the fields of one mail
    // together while person() and text() look up what its ids point to.
    const MailRecord m = MAI;
    got.push_back({m.SUBJECT.clip(), person(m.FROMID), person(m.TOID), person(m.PAIRID), m.DATE, m.TIME,
                   text(m.MAILID)});
  }
  const std::string owner = "Owner Mail <owner@example.com>";
  // The second mail comes from the owner, so its partner is Alice, its recipient, just as she is
  // the partner of the first mail that she sent. Both mails carry the same date and are told apart
  // by their times, 10:00 and 11:30.
  const std::vector<StoredMail> want = {
      {"Lunch on Friday", "Alice Archer <alice@example.org>", owner, "Alice Archer <alice@example.org>",
       day(1998, 1, 5), rt::clockTime(10, 0, 0), "Hi,\r\nshall we meet at noon?\r\n\r\n"},
      {"Lunch on Friday", owner, "Alice Archer <alice@example.org>", "Alice Archer <alice@example.org>",
       day(1998, 1, 5), rt::clockTime(11, 30, 0), ""},
      {"Gr\xFC\xDF" "e", "Bob <bob@example.net>", owner, "Bob <bob@example.net>", day(1998, 1, 6),
       rt::clockTime(9, 0, 0), ""},
      {"alternatives", "Eve <eve@example.com>", owner, "Eve <eve@example.com>", day(1998, 1, 8),
       rt::clockTime(8, 0, 0), "plain part\r\n"},
      {"last", "Frank <frank@example.com>", owner, "Frank <frank@example.com>", day(1998, 1, 9),
       rt::clockTime(8, 0, 0), "bye\r\nok\r\n"},
  };
  // The comparisons below index got by position, up to got[2] after the loop, so a wrong count has
  // to end the test here.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].subject, want[i].subject);
    EXPECT_EQ(got[i].from, want[i].from);
    EXPECT_EQ(got[i].to, want[i].to);
    EXPECT_EQ(got[i].partner, want[i].partner);
    EXPECT_EQ(got[i].date, want[i].date);
    EXPECT_EQ(got[i].time, want[i].time);
    // An empty expected text does not mean an empty stored body. It marks the two longer mails, at
    // index 1 and 2, whose texts are checked in part after the loop.
    if (!want[i].text.empty()) {
      EXPECT_EQ(got[i].text, want[i].text);
    }
  }
  // A quoted-printable soft break has to vanish, leaving one stored line, and the accented letter
  // has to arrive as the single byte E9.
  EXPECT_NE(got[1].text.find("caf\xE9. This line goes on after a soft break.\r\n"), std::string::npos);
  // The forwarded message stays inside the text of the mail that carries it: its own "From:" line
  // is stored as body text and does not begin another mail.
  EXPECT_NE(got[2].text.find("\r\nFrom: Carol <carol@example.net>\r\n"), std::string::npos);
  EXPECT_TRUE(got[2].text.ends_with("Subject: forwarded\r\n\r\nDave's words.\r\n"));
}

// One mail per rule of real mail, imported into the database: the stored
// subject, sender and text.
TEST_F(StoredImport, RealMailIsStoredReadable) {
  struct Case {
    std::string separator, header, body;
    std::string subject, from, text;
  } cases[] = {
      {"From MAILER-DAEMON Fri Dec 18 17:14:03 1998",
       "From: Mail Delivery System <MAILER-DAEMON@mx.example.org>\nSubject: Undelivered Mail\n"
       "MIME-Version: 1.0\nContent-Type: multipart/report; report-type=delivery-status;\n\tboundary=\"rep\"\n",
       "--rep\nContent-Description: Notification\nContent-Type: text/plain; charset=us-ascii\n\n"
       "Your message could not be delivered.\n\n--rep\nContent-Type: message/delivery-status\n\nAction: failed\n\n"
       "--rep\nContent-Type: message/rfc822\n\nFrom: owner@example.com\nSubject: lost\n\nthe lost text\n--rep--\n",
       "Undelivered Mail", "Mail Delivery System <mailer-daemon@mx.example.org>",
       "Your message could not be delivered.\r\n\r\n"},
      {"From joerg@example.de Sat Dec 19 10:00:00 1998",
       "From: =?iso-8859-1?q?J=F6rg_M=FCller?=\n <Joerg@Example.de>\n"
       "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_?=\n =?UTF-8?B?S8O2bG4=?=\nMIME-Version: 1.0\n"
       "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n",
       "Sch=C3=B6ne Gr=C3=BC=C3=9Fe aus K=C3=B6ln, sagt J=C3=B6rg =E2=80=93 mit einem lan=\ngen Satz.\n",
       "Gr\xFC\xDF" "e aus K\xF6ln", "J\xF6rg M\xFCller <joerg@example.de>",
       "Sch\xF6ne Gr\xFC\xDF" "e aus K\xF6ln, sagt J\xF6rg \x96 mit einem langen Satz.\r\n\r\n"},
      {"From anna@example.pl Sun Dec 20 10:00:00 1998",
       "From: anna@example.pl\nSubject: signed, with an attachment\nMIME-Version: 1.0\n"
       "Content-Type: multipart/signed; micalg=pgp-sha256;\n protocol=\"application/pgp-signature\"; boundary=\"s\"\n",
       "--s\nContent-Type: multipart/mixed; boundary=\"m\"\n\n--m\nContent-Type: text/plain; charset=utf-8\n"
       "Content-Transfer-Encoding: base64\n\nWmHFvMOzxYLEhyBnxJnFm2zEhSBqYcW6xYQuClRvIGplc3QgxYLDs2TFui4K\n"
       "--m\nContent-Type: application/pdf; name=a.pdf\nContent-Disposition: attachment\n"
       "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--m--\n\n--s\n"
       "Content-Type: application/pgp-signature\n\n-----BEGIN PGP SIGNATURE-----\n--s--\n",
       "signed, with an attachment", "Name Unknown <anna@example.pl>",
       "Zaz\xF3lc gesla jazn.\r\nTo jest l\xF3" "dz.\r\n"},
      {"From yuki@example.jp Mon Dec 21 10:00:00 1998",
       "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <yuki@example.jp>\n"
       "Subject: =?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?= (hello)\nMIME-Version: 1.0\n"
       "Content-Type: text/plain; charset=ISO-2022-JP\nContent-Transfer-Encoding: 7bit\n",
       "\x1B$B$3$s$K$A$O\x1B(B, Yuki\n", "????? (hello)", "?? <yuki@example.jp>", "?????, Yuki\r\n\r\n"},
      {"From ivan@example.ru Tue Dec 22 10:00:00 1998",
       "From: ivan@example.ru\nSubject: koi8\nContent-Type: text/plain; charset=koi8-r\n"
       "Content-Transfer-Encoding: 8bit\n",
       "\xF0\xD2\xC9\xD7\xC5\xD4 - Ivan\n", "koi8", "Name Unknown <ivan@example.ru>", "?????? - Ivan\r\n\r\n"},
      {"From eve@example.fr Wed Dec 23 10:00:00 1998",
       "From: eve@example.fr\nSubject: latin9\nContent-Type: text/plain; charset=ISO-8859-15\n"
       "Content-Transfer-Encoding: 8bit\n",
       "\xA4 5, \xBDuvre\n", "latin9", "Name Unknown <eve@example.fr>", "\x80 5, \x9Cuvre\r\n\r\n"},
      {"From tom@example.com Thu Dec 24 10:00:00 1998",
       "From: tom@example.com\nSubject: eight bit\nContent-Transfer-Encoding: 8bit\n",
       "x =\ny =3D z\n", "eight bit", "Name Unknown <tom@example.com>", "x =\r\ny =3D z\r\n\r\n"},
  };
  std::string mbox;
  // Each mail gets the next day, 18 to 24 December for the seven cases, so the order of the dates
  // is the order of the array and the whole result can be compared as one list.
  int date = 18;
  for (const Case& c : cases)
    mbox += c.separator + "\nTo: owner@example.com\nDate: " + std::to_string(date++) + " Dec 1998 10:00 +0000\n" +
            c.header + "\n" + c.body + "\n";
  addMailDatabase("Owner Mail", "owner@example.com");
  importFile("Unix Mail", mbox);
  // One mail per case: the message enclosed in the delivery report and the attachment of the
  // signed mail must not be counted as mails of their own.
  EXPECT_EQ(ProgressNew, std::size(cases));
  EXPECT_EQ(problems(), std::vector<std::string>{});
  Open files(database("Owner Mail"));
  std::vector<std::string> want;
  for (const Case& c : cases) want.push_back(c.subject + " | " + c.from + " | Owner Mail <owner@example.com> | " + c.text);
  EXPECT_EQ(mails(), want);
}

// A word with an accent in a UTF-8 body is indexed as the word it is and
// found by the professional search; the same word without its accent is
// another.
TEST_F(StoredImport, AWordWithAnAccentIsFoundByTheProfessionalSearch) {
  // Both mails share these lines and add their own subject and date. The first writes its words
  // with accents in UTF-8, the second writes them plain and names no charset.
  const std::string head = "From a@example.org Mon Feb  1 10:00:00 1999\nFrom: a@example.org\nTo: owner@example.com\n";
  const std::string mbox =
      head + "Subject: one\nDate: 1 Feb 1999 10:00\nContent-Type: text/plain; charset=utf-8\n\n"
             "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\n\n" +
      head + "Subject: two\nDate: 2 Feb 1999 10:00\n\nGruesse aus Koln\n";
  addMailDatabase("Owner Mail", "owner@example.com");
  importFile("Unix Mail", mbox);
  ASSERT_EQ(ProgressNew, 2u);
  const uint32_t dir = database("Owner Mail");
  // The indexer and the search are started here without the program's windows, so the current
  // database is set in Mem by hand. FOR.ID is read right after database() has looked the database
  // up, and the type 2 is the same value that the indexer and the search are given below.
  Mem.ForumNumber = FOR.ID;
  Mem.ForumType = 2;
  Mem.Dirnamn = "F" + std::to_string(dir);
  DefaultWordRules();
  indextest::Host indexHost;
  vm::words::WordIndexer indexer(indexHost, vm::words::IndexFull, {}, 2);
  ASSERT_TRUE(indexer.start());
  indexer.open();
  // The indexer advances through tick(). The first thousand or so calls follow each other at once,
  // later ones pause for a millisecond so that waiting does not keep the processor busy. The
  // deadline ends the loop after a minute if the run never finishes, and the test does not hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (int i = 0; !indexer.ended() && std::chrono::steady_clock::now() < deadline; ++i) {
    indexer.tick();
    if (i > 1000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(indexer.result(), 1);

  Open files(dir);
  // The word list and the index file are opened in addition to the files that Open holds. The
  // OP_CLOSE at the end of the test is the counterpart of this call and has to name the same
  // files.
  OP_CLOSE(OpOpenShared, FnWordList, FnMasIdx);
  // Looks the word up in the word list, puts its id and count into a search with one AND entry and
  // no OR entries, and returns the subject of each hit followed by a blank. "no word" means the
  // index does not hold the word at all, and "? " stands for a hit whose mail cannot be read, so
  // each kind of failure shows in the comparison.
  auto find = [&](const std::string& word) {
    SearchListQ andQ, orQ;
    WOR.THEWORD = word;
    if (WordList.get(WOR_by_theWord) != 0) return std::string("no word");
    SearchListEntry e;
    e.THEWORD = word;
    e.WORDCOUNT = WOR.WORDCOUNT;
    e.WORDID = WOR.WORDID;
    andQ.push_back(e);
    SearchResultQ results;
    HitWordQ hits;
    PhraseWordQ phrase;
    ProSearchState state;
    EXPECT_TRUE(vm::ProfessionalSearch(results, hits, phrase, 2, state, andQ, orQ, 10000).run());
    std::string subjects;
    for (const SearchResultEntry& r : results) {
      // A hit carries the id of its mail in SYSID. The key field has to be filled before the read
      // by MAI_IdKey, which then brings the subject into MAI.
      MAI.MAILID = r.SYSID;
      subjects += Mail.get(MAI_IdKey) == 0 ? MAI.SUBJECT.clip() + " " : "? ";
    }
    return subjects;
  };
  // Words are looked up in capitals, so the stored F6 of the first mail is searched as D6. Each
  // search must return exactly one subject: an index that dropped accents would give both mails
  // for KOLN.
  EXPECT_EQ(find("K\xD6LN"), "one ");
  EXPECT_EQ(find("KOLN"), "two ");
  OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
}

TEST_F(StoredImport, AForumCaptureMakesItsForumWithSectionsThreadsAndPersons) {
  // The name and kind stand for the user's choice in the import wizard. Kind 1 is used for forums
  // in these tests, kind 2 for mail.
  ImportTargetName = "Printer Forum";
  ImportTargetKind = 1;
  importFile("TAPCIS 6.x", fixtureText("capture/tapcis6_forum.txt"));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 4u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  {
    Open files(database("Printer Forum"));
    std::vector<Row> got = forumRows();
    // The rows are read by index below, so the count has to be right before the first of them is
    // touched.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].number, 12345u);
    EXPECT_EQ(got[1].number, 12350u);
    EXPECT_EQ(got[1].reply, 12345u);
    EXPECT_EQ(got[0].thread, "Printer drivers");
    EXPECT_EQ(got[1].thread, "Printer drivers");
    EXPECT_EQ(got[0].section, "3 General Help");
    EXPECT_EQ(got[3].section, "7 Off Topic");
    EXPECT_EQ(got[0].from, "John Smith <76543,210>");
    EXPECT_EQ(got[1].from, "Jane Doe <12345,678>");
    EXPECT_EQ(got[1].to, "John Smith <76543,210>");
    EXPECT_EQ(got[0].date, day(1996, 2, 14));
    // This subject opens with the number of an earlier message, yet it is not taken as a reply.
    // The message keeps the whole subject, number included, as the name of a thread of its own and
    // does not join "Printer drivers".
    EXPECT_EQ(got[2].thread, "12345-not a reply: too far back");
    EXPECT_EQ(got[3].thread, "last one");
    // The blanks at the end of the second line and the empty line after it are part of the stored
    // text; the import must not trim them.
    EXPECT_EQ(text(12345), "Does anybody have a driver for the Laserjet?\r\nGr\xFC\xDF" "e aus M\xFCnchen   \r\n\r\n");
    EXPECT_EQ(text(50002), "short\r\n");
    Threads.set();
    int threads = 0;
    while (Threads.next() == 0) ++threads;
    // Four messages make three threads, because 12350 replies to 12345 and shares its thread.
    EXPECT_EQ(threads, 3);
  }
  // The same capture again: every message was imported before.
  ProgressSkipped = 0;
  importFile("TAPCIS 6.x", fixtureText("capture/tapcis6_forum.txt"));
  EXPECT_EQ(ProgressNew, 0u);
  // The count starts from the reset above. Six is more than the four stored messages: two further
  // entries of the capture are skipped as well and never appear among the rows.
  EXPECT_EQ(ProgressSkipped, 6u);
}

// The other capture readers: each forum named in the file, or the wizard's,
// gets its sections, threads and persons.
TEST_F(StoredImport, GoldenCompassAndNavCisCapturesMakeTheirForums) {
  // A row is written as number, number replied to, thread, section, sender and recipient, where a
  // reply number of 0 starts a thread. The NavCIS capture fills two forums, and its message 1241
  // still refers to 1240 of the other forum and keeps that thread's name.
  struct Case {
    const char* type;
    const char* fixture;
    std::vector<std::pair<std::string, std::vector<std::string>>> forums;  // name, its messages by number
  } cases[] = {
      {"GoldenCompass", "capture/goldencompass_forum.msg",
       {{"Printer Forum",
         {"2345 0 | Printer drivers | 4 Help Desk | Ann Other <71234,567> | All <>",
          "2350 2345 | Printer drivers | 4 Help Desk | Bob <76543,210> | Ann Other <71234,567>",
          "2400 0 | last one | 7 Off Topic | Carl <70000,100> | All <>"}}}},
      {"NavCIS Save format", "capture/navcis_forum.sav",
       {{"PRINTERS",
         {"1234 0 | Printer drivers | 3 General Help | John Smith <76543,210> | All <>",
          "1240 1234 | Printer drivers | 3 General Help | Jane Doe <12345,678> | John Smith <76543,210>"}},
        {"WINAPP", {"1241 1240 | Printer drivers | 12 Win-OS/2 Apps | Kurt Meyer <100123,4567> | Jane Doe <12345,678>"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ImportTargetName = "Printer Forum";
    ImportTargetKind = 1;
    // Each capture has one message to be skipped. Without this reset the first capture's count
    // could carry over into the check for the second.
    ProgressSkipped = 0;
    importFile(c.type, fixtureText(c.fixture));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ProgressSkipped, 1u);
    EXPECT_EQ(problems(), std::vector<std::string>{});
    for (const auto& [name, want] : c.forums) {
      // The database is closed again at the end of each turn, before the next forum is opened or
      // the next capture is imported.
      Open files(database(name));
      std::vector<std::string> got;
      for (const Row& r : forumRows())
        got.push_back(std::to_string(r.number) + " " + std::to_string(r.reply) + " | " + r.thread + " | " +
                      r.section + " | " + r.from + " | " + r.to);
      EXPECT_EQ(got, want) << name;
    }
  }
}

TEST_F(StoredImport, AMailCaptureStoresSentAndReceivedMail) {
  // The third argument is a second address of the owner. The NavCIS mail "From home" was sent from
  // it and must be stored as the owner's own, shown under the main address.
  addMailDatabase("Owner Mail", "owner@example.com", "me@home.example");
  ImportTargetName = "Owner Mail";
  ImportTargetKind = 2;
  struct Case {
    const char* type;
    const char* fixture;
    std::vector<std::string> mails;  // by date
  } cases[] = {
      {"OzCIS", "capture/ozcis_mail.txt",
       {"Meeting | Jane Doe <12345,678> | Owner Mail <owner@example.com> | See you at n\xFCmber 5.\r\n\r\n",
        "Re: Meeting | Owner Mail <owner@example.com> | Joe Bloggs <joe@bloggs.example> | Fine.\r\n",
        "Digest | Name Unknown <list@lists.example> | Owner Mail <owner@example.com> | Hello list\r\n\r\n"}},
      {"NavCIS Save format", "capture/navcis_mail.sav",
       {"Lunch | Alice Archer <alice@example.org> | Owner Mail <owner@example.com> | Shall we meet at noon?\r\n\r\n",
        "Re: Lunch | Owner Mail <owner@example.com> | Alice Archer <alice@example.org> | Yes.\r\n",
        "From home | Owner Mail <owner@example.com> | Bob <76543,210> | sent from the other address\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    importFile(c.type, fixtureText(c.fixture));
    EXPECT_EQ(ProgressNew, c.mails.size());
    EXPECT_EQ(problems(), std::vector<std::string>{});
    Open files(database("Owner Mail"));
    const std::vector<std::string> got = mails();
    // Both captures go into the same database, so after the second one it holds six mails, and its
    // own are the last three by date. This relies on the dates of the second fixture being later
    // than those of the first. The minimum keeps the start inside the list when fewer mails were
    // stored than expected, so the comparison fails instead of reading out of bounds.
    std::vector<std::string> mine(got.end() - static_cast<std::ptrdiff_t>(std::min(got.size(), c.mails.size())),
                                  got.end());
    EXPECT_EQ(mine, c.mails);
  }
}

TEST_F(StoredImport, ANavCisTableFillsItsForumsAndTheMailDatabase) {
  addMailDatabase("Owner Mail", "owner@example.com", "me@home.example");
  importTable("NavCIS 1.6x", "navcis16", ".dbt");
  EXPECT_EQ(result, 1);
  // The mail database below shows two of the four new messages; the other two belong to the forums
  // of the table.
  EXPECT_EQ(ProgressNew, 4u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  {
    Open files(database("PRINTERS"));
    // The record is emptied and its key field set before the read, so that nothing left from an
    // earlier message takes part in the lookup.
    MsgNmbr.clear();
    MSG.MSGNUMBER = 12345;
    ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
    const MsgNmbrRecord m = MSG;
    EXPECT_EQ(person(m.FROMID), "John Smith <76543,210>");
    EXPECT_EQ(uint32_t{m.REFNUMBER}, 12300u);
    EXPECT_EQ(int32_t{m.DATE}, day(1996, 2, 14));
    // Texts from a table's memo file are stored without a closing line end, unlike the texts of
    // captures, which end in CRLF.
    EXPECT_EQ(text(12345), "Line one\r\nLine two");
    Sections.clear();
    // A message points to its section by an internal id, not by the number the user sees; the
    // section record has to be read to get number 3 and its name.
    SEC.SECSYSID = m.SECSYSID;
    ASSERT_EQ(Sections.get(SEC_SysIdKey), 0);
    EXPECT_EQ(int{SEC.SECTIONNUMBER}, 3);
    EXPECT_EQ(SEC.DESCRIPTION.clip(), "General Help");
  }
  {
    Open files(database("Owner Mail"));
    EXPECT_EQ(mails(), (std::vector<std::string>{
                            "Lunch | Alice Archer <alice@example.org> | Owner Mail <owner@example.com> | Hi\r\nsee you",
                            "Re: Lunch | Owner Mail <owner@example.com> | Alice Archer <alice@example.org> | Fine.",
                        }));
  }
  EXPECT_NE(database("MODEMS"), 0u);  // the other forum of the table
  // The same table again: the forum messages were imported before.
  importTable("NavCIS 1.6x", "navcis16", ".dbt");
  // Zero new messages covers the two mails too: they are not stored a second time.
  EXPECT_EQ(ProgressNew, 0u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
}

TEST_F(StoredImport, AnOuiTableFillsItsNewsgroupWithReplyLinks) {
  addMailDatabase("Owner Mail", "owner@example.com");
  importTable("OUI", "oui", ".fpt");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 3u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  Open files(database("comp.lang.c"));
  std::vector<MsgNmbrRecord> msgs;
  MsgNmbr.set(&MSG_IdKey);
  while (MsgNmbr.next() == 0) msgs.push_back(MSG);
  ASSERT_EQ(msgs.size(), 2u);
  // The key order of the two articles is not relied on. The one without a reference, which is the
  // start of the thread, is moved to the front so that the checks below can tell question and
  // reply apart.
  if (msgs[0].REFNUMBER != 0) std::swap(msgs[0], msgs[1]);
  // The reply leads to the article it references.
  EXPECT_EQ(uint32_t{msgs[1].REFNUMBER}, uint32_t{msgs[0].MSGNUMBER});
  EXPECT_EQ(uint32_t{msgs[0].REFNUMBER}, 0u);
  EXPECT_EQ(text(msgs[0].MSGNUMBER), "Read the FAQ.\r\n");
  EXPECT_EQ(person(msgs[0].FROMID), "Ann Berg <ann.berg@example.com>");
  EXPECT_EQ(text(msgs[1].MSGNUMBER), "Thanks.");
}

TEST_F(StoredImport, CabinetFilesMakeMailAndAForumWithItsThread) {
  addMailDatabase("Owner Mail", "owner@example.com", "me@home.example");
  cabinet::CimMail received;
  received.subject = "Lunch";
  received.from = {"\"Jane Doe\"", "INTERNET:jane@doe.example"};
  received.to = {{"Owner Mail", "owner@example.com"}};
  received.cc = {{"Joe", "joe@bloggs.example"}};
  // "@b" before the line end marks a line break in cabinet text. The mark and the blank before it
  // are dropped, so "See you @b" and "at noon." become two stored lines joined by CRLF.
  received.text = "See you @b\nat noon.";
  cabinet::CimMail sent;
  // The "Copy of: " in front of the subject of a sent mail is removed, leaving "Re: Lunch".
  sent.subject = "Copy of: Re: Lunch";
  sent.day = 13;
  sent.from = {"Me", "me@home.example"};
  sent.to = {{"Jane Doe", "INTERNET:jane@doe.example"}};
  // A sent mail is stored once for each of these recipients, so Joe gets a mail record of his own
  // with the same subject and text. The Joe in the received mail's cc is stored as a copy entry
  // instead.
  sent.bc2 = {{"Joe", "joe@bloggs.example"}};
  sent.text = "Fine.";
  cabinet::CimForum question;
  question.number = 500;
  question.subject = "Driver";
  // The service prefix is no part of the forum's name: the database is found as "PRINTF".
  question.forum = "CIS:PRINTF";
  question.from = {"John Smith", "76543,210"};
  question.text = "Where is the driver?";
  cabinet::CimThread thread;
  thread.subject = "Driver";
  for (uint32_t n : {501u, 502u}) {
    cabinet::CimThreadMessage m;
    m.number = n;
    // 501 answers 500, the single message from the other file, and 502 answers 501. Messages of
    // both files must end up in the one thread "Driver".
    m.reply = n - 1;
    m.from = {"Jane Doe", "12345,678"};
    m.to = {"John Smith", "76543,210"};
    m.text = "Answer " + std::to_string(n);
    thread.messages.push_back(m);
  }
  importFiles("WinCIM", {{"a.msg", cabinet::cimMail(received)},
                         {"b.msg", cabinet::cimMail(sent)},
                         {"c.msg", cabinet::cimForum(question)},
                         {"d.thd", cabinet::cimThread(thread)}});
  EXPECT_EQ(result, 1);
  // Six from four files: the received mail, two mails for the two recipients of the sent one, the
  // single forum message and the two messages of the thread.
  EXPECT_EQ(ProgressNew, 6u);
  EXPECT_EQ(problems(), std::vector<std::string>{});

  {
    Open files(database("Owner Mail"));
    EXPECT_EQ(mails(), (std::vector<std::string>{
                           "Lunch | Jane Doe <jane@doe.example> | Owner Mail <owner@example.com> | See you\r\nat noon.",
                           "Re: Lunch | Owner Mail <owner@example.com> | Jane Doe <jane@doe.example> | Fine.",
                           "Re: Lunch | Owner Mail <owner@example.com> | Joe <joe@bloggs.example> | Fine.",
                       }));
    EXPECT_EQ(copies(), std::vector<std::string>{"Joe <joe@bloggs.example> CC"});
  }
  Open files(database("PRINTF"));
  std::vector<std::string> got;
  for (const Row& r : forumRows())
    got.push_back(std::to_string(r.number) + " " + r.thread + " " + r.section + " | " + r.from + " | " + text(r.number));
  EXPECT_EQ(got, (std::vector<std::string>{"500 Driver 7 Printers | John Smith <76543,210> | Where is the driver?",
                                           "501 Driver 7 Printers | Jane Doe <12345,678> | Answer 501",
                                           "502 Driver 7 Printers | Jane Doe <12345,678> | Answer 502"}));
}

TEST_F(StoredImport, ACompuServe3CabinetMakesMailAndForumMessages) {
  addMailDatabase("Owner Mail", "owner@example.com");
  std::vector<std::string> objects;
  for (uint32_t n : {700u, 701u}) {
    cabinet::Cs3Object o;
    o.number = n;
    // 700 begins the thread and 701 replies to it.
    o.reply = n == 700 ? 0 : 700;
    o.subject = "Scanner";
    o.forum = "SCANFORUM";
    o.text = "Message " + std::to_string(n);
    objects.push_back(cabinet::cs3Object(o));
  }
  cabinet::Cs3Object mail;
  // The type decides what an object becomes: the two above keep the writer's default and are
  // stored as forum messages, this one is stored as mail.
  mail.type = 9;
  mail.subject = "Hello";
  mail.from = {"Jane Doe", "INTERNET:jane@doe.example"};
  // The owner is the recipient of the stored mail, and the second recipient becomes a CC entry of
  // that mail, not a mail of its own. That is why the three objects give three new messages.
  mail.recipients = {{"Owner Mail", "owner@example.com"}, {"Joe", "joe@bloggs.example"}};
  mail.text = "Hi @b\nthere";
  objects.push_back(cabinet::cs3Object(mail));
  importFile("CompuServe 3.x", cabinet::cs3Cabinet(objects));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 3u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  {
    Open files(database("Owner Mail"));
    EXPECT_EQ(mails(),
              std::vector<std::string>{"Hello | Jane Doe <jane@doe.example> | Owner Mail <owner@example.com> | Hi\r\nthere"});
    EXPECT_EQ(copies(), std::vector<std::string>{"Joe <joe@bloggs.example> CC"});
  }
  Open files(database("SCANFORUM"));
  EXPECT_EQ(text(701), "Message 701");
  EXPECT_EQ(MsgNmbr.records(), 2);
}

}  // namespace

// Every mail store type, from its file to the stored mails: a received mail
// with encoded words and a mail sent from the owner's other address (in a
// Eudora mailbox: one without a "Date:" line, sent on its separator's date).
TEST_F(StoredImport, EveryMailStoreTypeStoresItsMails) {
  addMailDatabase("Owner Mail", "owner@example.com", "me@home.example");
  struct Case {
    // The label goes into both subjects, because all the types are imported into one database and
    // their mails could not be told apart otherwise.
    std::string type, label;
  } cases[] = {
      {"IE Mail", "IE"}, {"Outlook Express Mail", "OE"}, {"Netscape Mail", "Netscape"},
      {"Pegasus", "Pegasus"}, {"Eudora", "Eudora"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    importFile(c.type, importtest::mailStoreBytes(c.type, c.label));
    EXPECT_EQ(ProgressNew, 2u);
    EXPECT_EQ(problems(), std::vector<std::string>{});
    // The import has to go through without asking the user anything.
    EXPECT_TRUE(shownBoxes().empty());
    Open files(database("Owner Mail"));
    const std::vector<std::string> got = mails();
    // The mails of the types imported before are still in the database, so each expected mail is
    // searched for in the list and the list is not compared as a whole.
    for (const std::string& want :
         {"caf\xE9 " + c.label + " | Andr\xE9 <andre@example.org> | Owner Mail <owner@example.com> | hello\r\n",
          c.label + " sent | Owner Mail <owner@example.com> | Zoe <zoe@example.org> | bye\r\n"})
      EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want;
  }
}

// Mail at the edges of its layout, from each type's file to the stored
// mails: a header not ended by an empty line, a boundary and a charset
// written as RFC 2231 writes parameters, a header line longer than all the
// entries a message keeps, and (where a message may begin with its text) a
// message without a header.
TEST_F(StoredImport, MailAtTheEdgesOfItsLayoutIsStoredWhole) {
  // The last header is left open, and each message below completes it with its sender's address.
  const std::string head = "To: owner@example.com\nFrom: ";
  // In the first message the header ends at the first line that is not a header line, and that
  // line must be kept as text. In the second, the pieces "ab" and "c" join to the boundary "abc",
  // and the charset is what follows the two quotes, iso-8859-1. In the third, the long line
  // exceeds by at least 100 characters what a message can hold, yet the body after it must
  // survive.
  const std::vector<std::string> edges = {
      head + "b@example.org\nSubject: no empty line\nDate: 2 Feb 1999 10:00\nThe text\nright after.\n",
      head + "c@example.org\nSubject: parameters\nDate: 3 Feb 1999 10:00\nContent-Type: multipart/alternative;"
             " boundary*0=\"ab\";\n boundary*1=\"c\"\n\n--abc\nContent-Type: text/plain;"
             " charset*=us-ascii''iso-8859-1\n\ncaf\xE9\n--abc\nContent-Type: text/html\n\n<p>html\n--abc--\n",
      head + "d@example.org\nSubject: huge\nDate: 4 Feb 1999 10:00\nX-Long: " +
          std::string(kMaxMessageEntries * kTqLineWidth + 100, 'h') + "\n\nthe body\n",
  };
  const std::string noHeader = "Hello,\nno header here.\n", noHeaderText = "Hello,\r\nno header here.\r\n";
  struct Case {
    std::string type;
    bool noHeader;  // whether a message may begin with its text
  } cases[] = {
      {"Unix Mail", true}, {"Pegasus", true}, {"Eudora", true}, {"Netscape Mail", false}, {"Outlook Express Mail", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each type gets a database of its own, so the stored mails can be compared as a complete
    // list.
    const std::string name = "Mail of " + c.type;
    addMailDatabase(name, "owner@example.com");
    const std::string owner = name + " <owner@example.com>";
    std::vector<std::string> messages = edges;
    std::vector<std::string> want = {
        "no empty line | Name Unknown <b@example.org> | " + owner + " | The text\r\nright after.\r\n",
        "parameters | Name Unknown <c@example.org> | " + owner + " | caf\xE9\r\n",
        "huge | Name Unknown <d@example.org> | " + owner + " | the body\r\n",
    };
    // The message without a header stands second in the file but is expected first among the
    // stored mails, ahead of the one of 2 February. Its subject is empty and the other party is
    // unknown, which is shown as "Name Unknown <>".
    if (c.noHeader) {
      messages.insert(messages.begin() + 1, noHeader);  // a Pegasus folder's first message begins with its header
      // Without a "Date:" line a Eudora mail was sent, on its separator's date.
      want.insert(want.begin(), c.type == "Eudora" ? " | " + owner + " | Name Unknown <> | " + noHeaderText
                                                   : " | Name Unknown <> | " + owner + " | " + noHeaderText);
    }
    importFile(c.type, importtest::mailFileOf(c.type, messages));
    EXPECT_EQ(ProgressNew, messages.size());
    // The one dropped line is the overlong header. The count is 1 for every type without a reset
    // here, so it starts anew with each import.
    EXPECT_EQ(ProgressLinesDropped, 1u);
    EXPECT_EQ(problems(), std::vector<std::string>{});
    Open files(database(name));
    EXPECT_EQ(mails(), want);
  }
}
