// Capture texts, mailboxes, message tables and filing cabinets imported
// from their files to the stored records: the headers, texts, dates,
// persons, threads and sections that the browses show.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/vmfil32/import/cabinet_writer.h"
#include "tests/vmfil32/import/reader_fixture.h"  // the fixture files
#include "tests/vmfil32/import/storing_fixture.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/import/storing.h"

namespace {

using importtest::fixtureText;

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

class StoredImport : public importtest::StoringTest {
 protected:
  // One import of the file's bytes as the type, from the start to the closed window.
  void importFile(const std::string& type, const std::string& bytes) { importFiles(type, {{"a.txt", bytes}}); }
  // The same for several files, each a name and its bytes.
  void importFiles(const std::string& type, const std::vector<std::pair<std::string, std::string>>& files) {
    std::string names;
    for (const auto& [name, bytes] : files) {
      file("src/" + name);
      std::ofstream(root + "/src/" + name, std::ios::binary) << bytes;
      names += (names.empty() ? "" : ";") + name;
    }
    ImportFileNames = names;
    run(type);
  }
  // The same for a message table of the fixtures and its memo file.
  void importTable(const std::string& type, const std::string& table, const std::string& memoExt) {
    for (const std::string& ext : {std::string(".dbf"), memoExt})
      std::ofstream(root + "/src/a" + ext, std::ios::binary) << fixtureText("tables/" + table + ext);
    ImportFileNames = "a.dbf";
    run(type);
  }
  void run(const std::string& type) {
    ImportTypeName = type;
    host = importtest::QuietHost{};
    vm::import::ImportEngine engine(host, vm::import::sourceReaders());
    engine.setStoring(std::make_unique<vm::import::StoringPass>());
    engine.open();
    engine.start();
    for (int i = 0; i < 5000 && engine.state() != vm::import::StateIdle; ++i) engine.tick();
    result = engine.result();
    engine.close();
  }

  // A person as the browse names it: first and last name, and the address.
  std::string person(uint32_t id) {
    Person.clear();
    PER.PERSONID = id;
    if (Person.get(PER_PersonKey) != 0) return "?";
    std::string name = PER.FIRSTNAME.clip();
    if (!name.empty() && !PER.LASTNAME.blank()) name += ' ';
    return name + PER.LASTNAME.clip() + " <" + PER.ADDRESS.clip() + ">";
  }
  std::string text(uint32_t id) {
    MsgText.clear();
    TXT.MSGNUMBER = id;
    return MsgText.get(TXT_IdKey) == 0 ? TXT_MsgText : "?";
  }
  // The mails of the open mail database, oldest first: subject | sender | receiver | text.
  std::vector<std::string> mails() {
    std::vector<std::string> out;
    Mail.set(&MAI_DateKey);
    while (Mail.previous() == 0) {
      const MailRecord m = MAI;
      out.push_back(m.SUBJECT.clip() + " | " + person(m.FROMID) + " | " + person(m.TOID) + " | " + text(m.MAILID));
    }
    return out;
  }

  // A forum message as the browse shows it.
  struct Row {
    uint32_t number, reply;
    std::string thread, section, from, to;
    int32_t date;
  };
  // The messages of the open forum database by number.
  std::vector<Row> forumRows() {
    std::vector<Row> got;
    MsgNmbr.set(&MSG_IdKey);
    while (MsgNmbr.previous() == 0) {
      const MsgNmbrRecord m = MSG;
      Threads.clear();
      THR.THREADNUMBER = m.THREADNUMBER;
      std::string thread = Threads.get(THR_ThreadKey) == 0 ? rt::clip(THR.HEADING()) : "?";
      Sections.clear();
      SEC.SECSYSID = m.SECSYSID;
      std::string section = Sections.get(SEC_SysIdKey) == 0
                                ? std::to_string(SEC.SECTIONNUMBER) + " " + SEC.DESCRIPTION.clip()
                                : "?";
      got.push_back({m.MSGNUMBER, m.REFNUMBER, thread, section, person(m.FROMID), person(m.TOID), m.DATE});
    }
    return got;
  }
  // The CCR rows of the open mail database: name <address> type.
  std::vector<std::string> copies() {
    std::vector<std::string> out;
    CCRFile.set();
    while (CCRFile.next() == 0)
      out.push_back(CCR.R_NAME.clip() + " <" + CCR.R_CISADRESS.clip() + "> " + CCR.RECIPTYPE.clip());
    return out;
  }
};

struct StoredMail {
  std::string subject, from, to, partner;
  int32_t date, time;
  std::string text;
};

TEST_F(StoredImport, AMailboxBecomesTheMailsOfItsDatabase) {
  addMailDatabase("Owner Mail", "owner@example.com", "me@home.example");
  importFile("Unix Mail", fixtureText("mbox/unix.mbx"));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 6u);
  EXPECT_EQ(problems(), std::vector<std::string>{});

  Open files(database("Owner Mail"));
  std::vector<StoredMail> got;
  Mail.set(&MAI_DateKey);
  while (Mail.previous() == 0) {
    const MailRecord m = MAI;
    got.push_back({m.SUBJECT.clip(), person(m.FROMID), person(m.TOID), person(m.PAIRID), m.DATE, m.TIME,
                   text(m.MAILID)});
  }
  const std::string owner = "Owner Mail <owner@example.com>";
  const std::vector<StoredMail> want = {
      {"Lunch on Friday", "Alice Archer <alice@example.org>", owner, "Alice Archer <alice@example.org>",
       day(1998, 1, 5), rt::clockTime(10, 0, 0), "Hi,\r\nshall we meet at noon?\r\n\r\n"},
      {"Lunch on Friday", owner, "Alice Archer <alice@example.org>", "Alice Archer <alice@example.org>",
       day(1998, 1, 5), rt::clockTime(11, 30, 0), ""},
      {"Gr\xFC\xDF" "e", "Bob <bob@example.net>", owner, "Bob <bob@example.net>", day(1998, 1, 6),
       rt::clockTime(9, 0, 0), ""},
      {"forwarded", "Dave <dave@example.net>", owner, "Dave <dave@example.net>", day(1998, 1, 7),
       rt::clockTime(12, 0, 0), "Dave's words.\r\n"},
      {"alternatives", "Eve <eve@example.com>", owner, "Eve <eve@example.com>", day(1998, 1, 8),
       rt::clockTime(8, 0, 0), "plain part\r\n"},
      {"last", "Frank <frank@example.com>", owner, "Frank <frank@example.com>", day(1998, 1, 9),
       rt::clockTime(8, 0, 0), "bye\r\nok\r\n"},
  };
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].subject, want[i].subject);
    EXPECT_EQ(got[i].from, want[i].from);
    EXPECT_EQ(got[i].to, want[i].to);
    EXPECT_EQ(got[i].partner, want[i].partner);
    EXPECT_EQ(got[i].date, want[i].date);
    EXPECT_EQ(got[i].time, want[i].time);
    if (!want[i].text.empty()) {
      EXPECT_EQ(got[i].text, want[i].text);
    }
  }
  EXPECT_NE(got[1].text.find("caf\xE9. This line goes on after a soft break.\r\n"), std::string::npos);
  EXPECT_NE(got[2].text.find("\r\nFrom: Carol <carol@example.net>\r\n"), std::string::npos);
}

TEST_F(StoredImport, AForumCaptureMakesItsForumWithSectionsThreadsAndPersons) {
  ImportTargetName = "Printer Forum";
  ImportTargetKind = 1;
  importFile("TAPCIS 6.x", fixtureText("capture/tapcis6_forum.txt"));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 4u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  {
    Open files(database("Printer Forum"));
    std::vector<Row> got = forumRows();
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
    EXPECT_EQ(got[2].thread, "12345-not a reply: too far back");
    EXPECT_EQ(got[3].thread, "last one");
    EXPECT_EQ(text(12345), "Does anybody have a driver for the Laserjet?\r\nGr\xFC\xDF" "e aus M\xFCnchen   \r\n\r\n");
    EXPECT_EQ(text(50002), "short\r\n");
    Threads.set();
    int threads = 0;
    while (Threads.next() == 0) ++threads;
    EXPECT_EQ(threads, 3);
  }
  // The same capture again: every message was imported before.
  ProgressSkipped = 0;
  importFile("TAPCIS 6.x", fixtureText("capture/tapcis6_forum.txt"));
  EXPECT_EQ(ProgressNew, 0u);
  EXPECT_EQ(ProgressSkipped, 6u);
}

// The other capture readers: each forum named in the file, or the wizard's,
// gets its sections, threads and persons.
TEST_F(StoredImport, GoldenCompassAndNavCisCapturesMakeTheirForums) {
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
    ProgressSkipped = 0;
    importFile(c.type, fixtureText(c.fixture));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ProgressSkipped, 1u);
    EXPECT_EQ(problems(), std::vector<std::string>{});
    for (const auto& [name, want] : c.forums) {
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
    std::vector<std::string> mine(got.end() - static_cast<std::ptrdiff_t>(std::min(got.size(), c.mails.size())),
                                  got.end());
    EXPECT_EQ(mine, c.mails);
  }
}

TEST_F(StoredImport, ANavCisTableFillsItsForumsAndTheMailDatabase) {
  addMailDatabase("Owner Mail", "owner@example.com", "me@home.example");
  importTable("NavCIS 1.6x", "navcis16", ".dbt");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProgressNew, 4u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  {
    Open files(database("PRINTERS"));
    MsgNmbr.clear();
    MSG.MSGNUMBER = 12345;
    ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
    const MsgNmbrRecord m = MSG;
    EXPECT_EQ(person(m.FROMID), "John Smith <76543,210>");
    EXPECT_EQ(uint32_t{m.REFNUMBER}, 12300u);
    EXPECT_EQ(int32_t{m.DATE}, day(1996, 2, 14));
    EXPECT_EQ(text(12345), "Line one\r\nLine two");
    Sections.clear();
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
  received.text = "See you @b\nat noon.";
  cabinet::CimMail sent;
  sent.subject = "Copy of: Re: Lunch";
  sent.day = 13;
  sent.from = {"Me", "me@home.example"};
  sent.to = {{"Jane Doe", "INTERNET:jane@doe.example"}};
  sent.bc2 = {{"Joe", "joe@bloggs.example"}};
  sent.text = "Fine.";
  cabinet::CimForum question;
  question.number = 500;
  question.subject = "Driver";
  question.forum = "CIS:PRINTF";
  question.from = {"John Smith", "76543,210"};
  question.text = "Where is the driver?";
  cabinet::CimThread thread;
  thread.subject = "Driver";
  for (uint32_t n : {501u, 502u}) {
    cabinet::CimThreadMessage m;
    m.number = n;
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
    o.reply = n == 700 ? 0 : 700;
    o.subject = "Scanner";
    o.forum = "SCANFORUM";
    o.text = "Message " + std::to_string(n);
    objects.push_back(cabinet::cs3Object(o));
  }
  cabinet::Cs3Object mail;
  mail.type = 9;
  mail.subject = "Hello";
  mail.from = {"Jane Doe", "INTERNET:jane@doe.example"};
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
