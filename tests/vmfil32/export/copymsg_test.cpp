// The export writer over a small database of each kind: the layouts and
// their files, the scopes, the date filter, appending, the clipboard quote,
// a file that cannot be written, and exported files read back by the
// mailbox and capture readers.
#include "vmfil32/export/copymsg.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/text/cp1252.h"
#include "runtime/text/datetime.h"
#include "tests/peer/peer_process.h"
#include "tests/vmfil32/import/reader_fixture.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/outputnames.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace {

using importtest::Converted;

int32_t day(int y, int m, int d) { return rt::dayNumber(y, m, d); }

// The files of the database being exported (directory F1).
constexpr FileNumber kFiles[] = {FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads,
                                 FnSIndex, FnMail, FnCCR, FnMasIdx, FnSearch};

const std::string kLongLine = std::string(120, 'x');
const std::string kMailText = "Hi,\r\nshall we meet at the caf\xE9 (5 \x80)?   \r\n";
const std::string kSentText = "Yes.\r\n" + kLongLine + "\r\nsee you";

class CopyMsgTest : public importtest::ReaderRun {
 protected:
  void SetUp() override {
    ReaderRun::SetUp();
    std::filesystem::create_directories(root + "/src");
    Mem.Dirnamn = "F1";
    for (int f : kFiles) OP_CLOSE(OpOpenShared, f);
    addPerson(1, "Owner", "Olga", "owner@example.com");
    addPerson(2, "Archer", "Alice", "alice@example.org");
    addPerson(3, "Smith", "John", "76543,210");
    addPerson(4, "Doe", "", "12345,678");
    setExport(CfgMailExport, 0);
    setExport(CfgForumExport, 0);
    setExport(CfgNewsExport, 0);
    setLines(78, 0);
  }
  void TearDown() override {
    CopyMsg(0, 0, PhaseClose, 0);
    ReaderRun::TearDown();
  }

  static void addPerson(uint32_t id, const char* last, const char* first, const char* address) {
    Person.clear();
    PER.PERSONID = id;
    PER.LASTNAME = last;
    PER.FIRSTNAME = first;
    PER.ADDRESS = address;
    PER.PERSONSTRING = std::string(last) + " " + address;
    ASSERT_EQ(Person.add(), 0);
  }
  static void addText(uint32_t id, const std::string& text) {
    MsgText.clear();
    TXT.MSGNUMBER = id;
    TXT_MsgText = text;
    ASSERT_EQ(MsgText.add(), 0);
  }
  static void addMail(uint32_t id, int32_t date, int32_t time, const char* subject, uint32_t from,
                      const char* fromAlpha, uint32_t to, const char* toAlpha, const std::string& text) {
    Mail.clear();
    MAI.MAILID = id;
    MAI.DATE = date;
    MAI.TIME = time;
    MAI.SUBJECT = subject;
    MAI.FROMID = from;
    MAI.FROMALPHA = fromAlpha;
    MAI.TOID = to;
    MAI.TOALPHA = toAlpha;
    MAI.PAIRID = from == 1 ? to : from;
    MAI.PAIRALPHA = from == 1 ? toAlpha : fromAlpha;
    ASSERT_EQ(Mail.add(), 0);
    addText(id, text);
  }
  static void addMessage(uint32_t id, uint32_t ref, uint32_t thread, uint32_t from, const char* fromAlpha,
                         uint32_t to, const char* toAlpha, int32_t date, const std::string& text) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = id;
    MSG.SECSYSID = 500;
    MSG.REFNUMBER = ref;
    MSG.THREADNUMBER = thread;
    MSG.THREADALPHA = "Printer dr";
    MSG.FROMID = from;
    MSG.FROMALPHA = fromAlpha;
    MSG.TOID = to;
    MSG.TOALPHA = toAlpha;
    MSG.DATE = date;
    ASSERT_EQ(MsgNmbr.add(), 0);
    addText(id, text);
  }
  static void setExport(uint8_t item, int32_t format) {
    std::string unused;
    Konfig(KonfigSet3, item, format, unused);
  }
  static void setLines(int32_t wrap, int32_t hard) {
    std::string unused;
    Konfig(KonfigSet2, CfgWrapColumn, wrap, unused);
    Konfig(KonfigSet2, CfgHardCR, hard, unused);
  }

  // The mail database: a mail received with a carbon copy and one sent by its owner.
  void mailDatabase() {
    Mem.ForumType = KindMail;
    Mem.Description = "Owner Mail";
    Mem.PersonID = 1;
    addMail(101, day(1996, 7, 7), rt::clockTime(14, 30, 0), "Lunch", 2, "Archer", 1, "Owner", kMailText);
    CCRFile.clear();
    CCR.MAILID = 101;
    CCR.R_NAME = "Carol";
    CCR.R_CISADRESS = "carol@example.net";
    CCR.RECIPTYPE = "CC";
    ASSERT_EQ(CCRFile.add(), 0);
    MAI.MAILID = 101;
    ASSERT_EQ(Mail.get(MAI_IdKey), 0);
    MAI.CCR = 1;
    ASSERT_EQ(Mail.put(), 0);
    addMail(102, day(1996, 7, 8), rt::clockTime(9, 5, 0), "Re: Lunch", 1, "Owner", 2, "Archer", kSentText);
  }
  // The forum database: section 3 "General Help" with the thread "Printer
  // drivers" of a message and its reply, and a message of another thread.
  void forumDatabase(uint8_t kind = KindForum) {
    Mem.ForumType = kind;
    Mem.Description = kind == KindForum ? "Printer Forum" : "comp.printers";
    Sections.clear();
    SEC.SECTIONNUMBER = 3;
    SEC.SECSYSID = 500;
    SEC.DESCRIPTION = "General Help";
    ASSERT_EQ(Sections.add(), 0);
    for (uint32_t thread : {600u, 601u}) {
      Threads.clear();
      THR.THREADNUMBER = thread;
      THR.SECSYSID = 500;
      THR.setHEADING(thread == 600 ? "Printer drivers" : "Other things");
      ASSERT_EQ(Threads.add(), 0);
    }
    addMessage(1234, 0, 600, 3, "Smith", 4, "Doe", day(1996, 2, 14), "Does anybody have a driver?\r\n");
    addMessage(1240, 1234, 600, 4, "Doe", 3, "Smith", day(1996, 2, 15), "Gr\xFC\xDF" "e aus M\xFCnchen\r\n");
    addMessage(1300, 0, 601, 3, "Smith", 4, "Doe", day(1996, 3, 1), "elsewhere\r\n");
    MSG.MSGNUMBER = 1300;
    ASSERT_EQ(MsgNmbr.get(MSG_IdKey), 0);
    MSG.THREADALPHA = "Other thin";
    ASSERT_EQ(MsgNmbr.put(), 0);
  }

  // Runs a set export to its end; the result of phase 1 is 0.
  static void exportSet(uint8_t mode, uint8_t scope, uint32_t current, uint8_t filter = 0, int32_t from = 0,
                        int32_t to = 0, std::string out = "", std::string in = "") {
    ASSERT_EQ(CopyMsg(mode, scope, PhaseOpen, current, to, from, filter, out, in), 0);
    for (int n = 0; n < 100; ++n)
      if (CopyMsg(mode, scope, PhaseNext, current) == 1) return;
    FAIL() << "the run does not end";
  }
  std::string temp(const std::string& name) const { return root + "/TEMP/" + name; }
  std::string read(const std::string& name) const {
    std::ifstream in(temp(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(temp(name)); }
  std::vector<std::string> tempFiles() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root + "/TEMP"))
      if (e.path().extension() != ".db" && e.path().filename().string().find("vellamor") == std::string::npos)
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The four layouts of a mail database: which files, and the whole of what
// Eudora and TAPCIS write (TAPCIS in code page 850, with hard line ends).
TEST_F(CopyMsgTest, MailLayoutsAndTheirFiles) {
  mailDatabase();
  const std::string eudoraIn =
      "From ???@??? Sun Jul  7 14:30:00 1996\r\nDate: Sun,  7 Jul 1996 14:30:00\r\n"
      "From: Alice Archer <alice@example.org>\r\nTo: Olga Owner <owner@example.com>\r\nSubject: Lunch\r\n\r\n"
      "Hi,\r\nshall we meet at the caf\xE9 (5 \x80)?   \r\n";
  const std::string eudoraOut =
      "From ???@??? Mon Jul 08  9:05:00 1996\r\nTo: Alice Archer <alice@example.org>\r\n"
      "From: Olga Owner <owner@example.com>\r\nSubject: Re: Lunch\r\n\r\nYes.\r\n" + kLongLine +
      "\r\nsee you\r\n";
  struct Case {
    int32_t format;
    std::vector<std::string> files;
    std::string firstLineIn, firstLineOut;
  };
  const std::vector<Case> cases = {
      {1, {"SaveMail.Txt"}, "#: 101 S0/CompuServe Mail  [MAIL]", ""},
      {2, {"InBox.Mbx", "OutBox.Mbx"}, "From ???@??? Sun Jul  7 14:30:00 1996", "From ???@??? Mon Jul 08  9:05:00 1996"},
      {3, {"InBox.Mbx", "OutBox.Mbx"}, "From: Alice Archer <alice@example.org>", "From: Olga Owner <owner@example.com>"},
      {4, {"InBox.Mbx", "OutBox.Mbx"}, "Date:  07-Jul-96 14:30:00  MsgID:             ToID: owner@example.com",
       "Date:  08-Jul-96 09:05:00  MsgID: OUTBOX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    for (const std::string& f : tempFiles()) std::filesystem::remove(temp(f));
    setExport(CfgMailExport, c.format);
    setLines(78, c.format == 1 ? 1 : 0);
    exportSet(ExportCreate, ScopeDatabase, 101);
    EXPECT_EQ(tempFiles(), c.files);
    EXPECT_EQ(CopyMsgCount(), 2);
    EXPECT_FALSE(CopyMsgFailed());
    const std::string in = read(c.files[0]);
    EXPECT_EQ(in.substr(0, in.find("\r\n")), c.firstLineIn);
    if (c.files.size() == 2) {
      const std::string out = read(c.files[1]);
      EXPECT_EQ(out.substr(0, out.find("\r\n")), c.firstLineOut);
    }
    if (c.format == 2) {
      EXPECT_EQ(in + "|" + read("OutBox.Mbx"), eudoraIn + "|" + eudoraOut);
    }
    if (c.format == 4) {
      EXPECT_NE(in.find("From:  Alice Archer\xB3" ">INTERNET:alice@example.org\r\nSubj:  Lunch\r\n"),
                std::string::npos);
      EXPECT_NE(read("OutBox.Mbx").find("MgTo:  Alice Archer >INTERNET:alice@example.org\r\n"),
                std::string::npos);
    }
    if (c.format != 1) continue;
    EXPECT_EQ(in,
                "#: 101 S0/CompuServe Mail  [MAIL]\r\n    07-Jul-96  14:30:00\r\nSb: Lunch\r\n"
                "Fm: Alice Archer > INTERNET:alice@example.org\r\nTo: Olga Owner > INTERNET:owner@example.com\r\n"
                "\r\nHi,\r\nshall we meet at the caf\x82 (5 \x0E)?   \r\n"
                "#: 102 S0/CompuServe Mail  [MAIL]\r\n    08-Jul-96  09:05:00\r\nSb: Re: Lunch\r\n"
                "Fm: Olga Owner > INTERNET:owner@example.com\r\nTo: Alice Archer > INTERNET:alice@example.org\r\n"
                "\r\nYes.\r\n" + std::string(76, 'x') + "\r\n" + std::string(44, 'x') + "\r\nsee you\r\n");
  }
  EXPECT_TRUE(boxes.shown.empty());
}

// Scopes of a forum: the thread of the current message in TAPCIS (a reply
// names the message it replies to), the sender in OzWin II, the section
// and the whole database; the date filter; names given by the caller.
TEST_F(CopyMsgTest, ForumScopesAndTheDateFilter) {
  forumDatabase();
  auto numbers = [this](const std::string& name) {
    std::string got;
    std::istringstream in(read(name));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("#: ", 0) == 0) got += line.substr(3, line.find(' ', 3) - 3) + " ";
    return got;
  };
  exportSet(ExportCreate, ScopeThread, 1240);
  EXPECT_EQ(numbers("SaveMsg.Txt"), "1234 1240 ");
  EXPECT_TRUE(read("SaveMsg.Txt").ends_with("#: 1240 S3/General Help  [Printer Forum]\r\n    15-Feb-96 00:00:00\r\n"
                                           "Sb: #1234-Printer drivers\r\nFm: Doe 12345,678\r\n"
                                           "To: John Smith 76543,210\r\n\r\nGr\x81\xE1" "e aus M\x81nchen\r\n"));
  setExport(CfgForumExport, 4);
  exportSet(ExportCreate, ScopeSender, 1234, 0, 0, 0, "", "Smith.Sav");
  EXPECT_EQ(numbers("Smith.Sav"), "1300 1234 ") << "highest message number first";
  EXPECT_NE(read("Smith.Sav").find("Par:" + std::string(11, ' ') + "Chd:"), std::string::npos);
  setExport(CfgForumExport, 1);
  exportSet(ExportCreate, ScopeSection, 1234);
  EXPECT_EQ(numbers("SaveMsg.Txt"), "1300 1234 1240 ") << "by thread head, thread, number";
  exportSet(ExportCreate, ScopeDatabase, 1234, 1, day(1996, 2, 15), day(1996, 3, 1));
  EXPECT_EQ(numbers("SaveMsg.Txt"), "1240 1300 ");
  EXPECT_EQ(CopyMsgCount(), 2);
  // The current message outside the range: nothing written, no file made,
  // an existing one left as it was.
  const std::string before = read("SaveMsg.Txt");
  EXPECT_EQ(CopyMsg(ExportCreate, ScopeMessage, PhaseOpen, 1234, day(1996, 3, 1), day(1996, 2, 15), 1), 1);
  EXPECT_EQ(read("SaveMsg.Txt"), before);
  EXPECT_EQ(CopyMsg(ExportCreate, ScopeMessage, PhaseOpen, 1234, day(1996, 3, 1), day(1996, 2, 15), 1, "",
                    "New.Txt"),
            1);
  EXPECT_FALSE(exists("New.Txt"));
  // A current message that cannot be read ends the run at once.
  EXPECT_EQ(CopyMsg(ExportCreate, ScopeThread, PhaseOpen, 9999, std::nullopt, std::nullopt, std::nullopt, "",
                    "Gone.Txt"),
            1);
  EXPECT_FALSE(exists("Gone.Txt"));
  EXPECT_TRUE(boxes.shown.empty());
}

// Key word, topic and search result name their messages by id; a link to a
// message that is gone is passed over.
TEST_F(CopyMsgTest, LinkedScopesPassOverMissingMessages) {
  mailDatabase();
  setExport(CfgMailExport, 1);
  for (uint32_t id : {102u, 101u, 777u}) {
    MasIdx.clear();
    MAS.SYSID = id;
    MAS.WORDID = 9;
    ASSERT_EQ(MasIdx.add(), 0);
    SIndex.clear();
    SIN.ID = 5;
    SIN.MSGNUMBER = id;
    ASSERT_EQ(SIndex.add(), 0);
    Search.clear();
    SEA.ID = id;
    ASSERT_EQ(Search.add(), 0);
  }
  MailContextGroup ctx;
  ctx.XSINDEXID = 9;
  ctx.XTOPICSID = 5;
  MailContext(ContextStore, ctx);
  for (uint8_t scope : {ScopeKeyWord, ScopeTopic, ScopeSearch}) {
    SCOPED_TRACE(scope);
    exportSet(ExportCreate, scope, 101);
    EXPECT_EQ(CopyMsgCount(), 2);
  }
  const std::string text = read("SaveMail.Txt");
  EXPECT_LT(text.find("#: 102 "), text.find("#: 101 ")) << "the search result from its highest id";
}

// Appending keeps what the files hold and starts on a line of its own; equal
// in-box and out-box names are refused.
TEST_F(CopyMsgTest, AppendKeepsTheFileAndEqualNamesAreRefused) {
  mailDatabase();
  setExport(CfgMailExport, 3);
  std::ofstream(temp("InBox.Mbx"), std::ios::binary) << "From: old@example.org\r\nSubject: kept";
  EXPECT_EQ(CopyMsg(ExportAppend, ScopeMessage, PhaseOpen, 101), 1);
  const std::string in = read("InBox.Mbx");
  EXPECT_EQ(in.rfind("From: old@example.org\r\nSubject: kept\r\nFrom: Alice Archer", 0), 0u) << in;
  EXPECT_EQ(read("OutBox.Mbx"), "") << "made ready beside the in-box";
  EXPECT_EQ(CopyMsg(ExportAppend, ScopeMessage, PhaseOpen, 101), 1);
  EXPECT_EQ(read("InBox.Mbx").size(), in.size() + (in.size() - std::string("From: old@example.org\r\nSubject: kept\r\n").size()));
  EXPECT_TRUE(boxes.shown.empty());

  EXPECT_EQ(CopyMsg(ExportCreate, ScopeDatabase, PhaseOpen, 101, std::nullopt, std::nullopt, std::nullopt,
                    "Same.Mbx", "Same.Mbx"),
            1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(lastBox(), storetest::Box("File name conflict", "Inbox and Outbox files cannot have the same name."));
  EXPECT_FALSE(exists("Same.Mbx"));
}

// Every file under the program directory with its size and a hash of its
// bytes: what a refused export must leave as it was.
std::map<std::string, std::pair<std::size_t, std::size_t>> filesUnder(const std::string& dir) {
  std::map<std::string, std::pair<std::size_t, std::size_t>> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out[e.path().string()] = {bytes.str().size(), std::hash<std::string>{}(bytes.str())};
  }
  return out;
}

// A typed name that is not a plain file name of the temporary directory,
// as the in-box or the out-box: refused with a box that says why, nothing
// written, every store as it was. A plain name, odd as it may look, is a
// file of the temporary directory.
TEST_F(CopyMsgTest, TypedNamesArePlainFileNamesOfTheTemporaryDirectory) {
  mailDatabase();
  setExport(CfgMailExport, 3);
  const std::string path = vm::kPathRefusedText;
  const std::string own =
      "Names beginning with \"vellamor.\" are kept for the program's own files: choose another filename!";
  const std::pair<std::string, std::string> refused[] = {
      {"../data/F1/vellamor.db", path}, {"../../x.txt", path},  {root + "/abs.txt", path},
      {"sub/InBox.Mbx", path},          {"..\\data\\F1\\vellamor.db", path},
      {"..", path},                     {".", path},            {"C:InBox.Mbx", path},
      {"vellamor.db", own},             {"VELLAMOR.LCK", own},  {"vellamor.db-journal  ", own},
  };
  const auto before = filesUnder(root);
  for (const auto& [name, why] : refused) {
    for (bool inBox : {true, false}) {
      SCOPED_TRACE(name + (inBox ? " as the in-box" : " as the out-box"));
      boxes.shown.clear();
      EXPECT_EQ(CopyMsg(ExportCreate, ScopeDatabase, PhaseOpen, 101, std::nullopt, std::nullopt, std::nullopt,
                        inBox ? "" : name, inBox ? name : ""),
                1);
      EXPECT_TRUE(CopyMsgFailed());
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(lastBox(), storetest::Box("Filename error", why));
      EXPECT_EQ(filesUnder(root), before);
    }
  }
  for (const char* name : {"..Mbx", "In Box.Mbx", ".hidden", "vellamor"}) {
    SCOPED_TRACE(name);
    std::ofstream(temp(name), std::ios::binary) << "replaced";
    EXPECT_EQ(CopyMsg(ExportCreate, ScopeMessage, PhaseOpen, 101, std::nullopt, std::nullopt, std::nullopt, "",
                      name),
              1);
    EXPECT_FALSE(CopyMsgFailed());
    EXPECT_EQ(read(name).rfind("From: Alice Archer", 0), 0u);
  }
}

// A file that cannot be made is reported and ends the run as failed.
TEST_F(CopyMsgTest, AFileThatCannotBeWrittenIsReported) {
  mailDatabase();
  std::filesystem::create_directories(temp("SaveMail.Txt"));  // a directory in the file's place
  ASSERT_EQ(CopyMsg(ExportCreate, ScopeDatabase, PhaseOpen, 101), 0);
  EXPECT_EQ(CopyMsg(ExportCreate, ScopeDatabase, PhaseNext, 101), 1);
  EXPECT_TRUE(CopyMsgFailed());
  EXPECT_EQ(CopyMsgCount(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Export Error!");
  EXPECT_EQ(boxes.shown[0].text.rfind("The export file cannot be written:|" + temp("SaveMail.Txt") + "|", 0), 0u);
  // Appending to it fails the same way and never replaces it.
  EXPECT_EQ(CopyMsg(ExportAppend, ScopeMessage, PhaseOpen, 101), 1);
  EXPECT_TRUE(CopyMsgFailed());
  EXPECT_TRUE(std::filesystem::is_directory(temp("SaveMail.Txt")));
}

// The quote of the current message on the clipboard, for a mail and a
// forum message, with hard line ends and without.
TEST_F(CopyMsgTest, CurrentMessageToTheClipboard) {
  mailDatabase();
  setExport(CfgMailExport, 3);
  const std::string rule(64, '-');
  EXPECT_EQ(CopyMsg(0, ScopeClipboard, PhaseOpen, 102, std::nullopt, std::nullopt, std::nullopt, "", ""), 1);
  EXPECT_EQ(rt::fromQt(QGuiApplication::clipboard()->text()),
            rule + "\r\n         Mail retrieved by Vellamor Message Archiver            \r\n" + rule +
                "\r\nFrom: Olga Owner <owner@example.com>\r\nDate: Mon,  8 Jul 1996  9:05:00\r\n"
                "Subject: Re: Lunch\r\nTo: Alice Archer <alice@example.org>\r\n" + rule + "\r\n" + kSentText +
                "\r\n" + rule + "\r\n                            End Of Quote                        \r\n\r\n");
  EXPECT_FALSE(exists("InBox.Mbx"));
  setLines(78, 1);
  EXPECT_EQ(CopyMsg(0, ScopeClipboard, PhaseOpen, 102), 1);
  EXPECT_NE(rt::fromQt(QGuiApplication::clipboard()->text())
                .find("Yes.\r\n" + std::string(76, 'x') + "\r\n" + std::string(44, 'x') + "\r\nsee you\r\n" + rule),
            std::string::npos);
}

// A newsgroup article in its own layout with its message-ID strings.
TEST_F(CopyMsgTest, NewsgroupLayout) {
  forumDatabase(KindNews);
  OP_CLOSE(OpOpenShared, FnMsgString);
  for (auto [id, text] : {std::pair{1234u, "<a1@news>"}, std::pair{1240u, "<a2@news>"}}) {
    MsgString.clear();
    MST.MSGNUMBER = id;
    MST.IDSTRING = text;
    ASSERT_EQ(MsgString.add(), 0);
  }
  const int32_t opens = vm::fileOpenCount(FnMsgString);
  setExport(CfgNewsExport, 1);  // the newsgroup layout whatever the format
  EXPECT_EQ(CopyMsg(ExportCreate, ScopeMessage, PhaseOpen, 1240), 1);
  EXPECT_EQ(read("SaveMsg.Txt"),
            "From ???@??? Thu Feb 15 00:00:00 1996\r\nFrom: Doe <12345,678@compuserve.com>\r\n"
            "Newsgroups: comp.printers\r\nDate: 15-Feb-1996 00:00:00\r\nSubject: Printer drivers\r\n"
            "Message-ID: <a2@news>\r\nReferences: <a1@news>\r\n\r\nGr\xFC\xDF" "e aus M\xFCnchen\r\n");
  EXPECT_EQ(vm::fileOpenCount(FnMsgString), opens);
  EXPECT_EQ(CopyMsg(0, ScopeClipboard, PhaseOpen, 1234), 1);
  EXPECT_NE(rt::fromQt(QGuiApplication::clipboard()->text())
                .find(" From: John Smith <76543,210@compuserve.com>\r\n Newsgroups: comp.printers\r\n"
                      " Date: 14-Feb-1996 00:00:00\r\n Subject: Printer drivers\r\n Message-ID: <a1@news>\r\n---"),
            std::string::npos);
}

// Another program holds the message-ID strings and the user goes on
// without them: the export ends failed and writes nothing.
TEST_F(CopyMsgTest, ANewsgroupExportWhoseMessageIdsAreHeldElsewhereWritesNothing) {
  forumDatabase(KindNews);
  setExport(CfgNewsExport, 1);
  rt::ui::noteUserAction();
  {
    testpeer::PeerProcess other(VM_IDS_PEER, {"exclusive", root, std::to_string(FnMsgString), Mem.FileDir.clip(),
                                              MasIdxPath.clip(), Mem.Dirnamn.clip()});
    ASSERT_EQ(other.line(), "open");
    EXPECT_EQ(CopyMsg(ExportCreate, ScopeMessage, PhaseOpen, 1240), 1);
  }
  EXPECT_TRUE(CopyMsgFailed());
  EXPECT_EQ(CopyMsgCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(temp("SaveMsg.Txt")));
  EXPECT_EQ(vm::fileOpenCount(FnMsgString), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Database Busy");
}

TEST_F(CopyMsgTest, ForumMessageToTheClipboard) {
  forumDatabase();
  EXPECT_EQ(CopyMsg(0, ScopeClipboard, PhaseOpen, 1240), 1);
  const std::string text = rt::fromQt(QGuiApplication::clipboard()->text());
  EXPECT_NE(text.find("         Message retrieved by Vellamor Message Archiver         \r\n"), std::string::npos);
  EXPECT_NE(text.find("Subject: Printer drivers\r\nFrom: Doe 12345,678\r\nTo: John Smith 76543,210\r\n"
                      "Date: 15-Feb-96\r\nForum: Printer Forum/03 General Help\r\nMsgNo: 1240 (reply to 1234)\r\n"),
            std::string::npos)
      << text;
}

// An export in the Unix layout read back by the mailbox reader, and one in
// the TAPCIS layout by the capture reader: every field comes back.
TEST_F(CopyMsgTest, UnixExportReadsBackInTheMailboxReader) {
  mailDatabase();
  setExport(CfgMailExport, 3);
  exportSet(ExportCreate, ScopeDatabase, 101);
  source("box.mbx", read("InBox.Mbx") + read("OutBox.Mbx"));
  std::vector<Converted> mails = convert("Unix Mail", "box.mbx");
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].heading, "Lunch");
  EXPECT_EQ(mails[0].senderAddress, "alice@example.org");
  EXPECT_EQ(mails[0].senderName, "Alice Archer");
  EXPECT_EQ(mails[0].receiverAddress, "owner@example.com");
  EXPECT_EQ(mails[0].date, day(1996, 7, 7));
  EXPECT_EQ(mails[0].time, rt::clockTime(14, 30, 0));
  EXPECT_EQ(mails[0].mailType, 1);
  EXPECT_EQ(mails[0].text, kMailText) << "the lines as they stand, nothing added";
  EXPECT_EQ(mails[1].heading, "Lunch") << "the reader drops the Re: of a reply";
  EXPECT_EQ(mails[1].senderAddress, "owner@example.com");
  EXPECT_EQ(mails[1].receiverName, "Alice Archer");
  EXPECT_EQ(mails[1].time, rt::clockTime(9, 5, 0));
  EXPECT_EQ(mails[1].mailType, 2);
  EXPECT_EQ(mails[1].text, kSentText + "\r\n") << "its last line ended";
}

// Forum exports in TAPCIS and OzWin II read back by the capture reader.
TEST_F(CopyMsgTest, ForumExportsReadBackInTheCaptureReader) {
  forumDatabase();
  exportSet(ExportCreate, ScopeThread, 1234);
  setExport(CfgForumExport, 4);
  exportSet(ExportCreate, ScopeThread, 1234, 0, 0, 0, "", "Printer.Sav");
  source("tapcis.txt", read("SaveMsg.Txt"));
  source("ozwin.txt", read("Printer.Sav"));
  struct Case {
    const char* type;
    const char* file;
  };
  // The database named behind the section ("  [Printer Forum]" in TAPCIS,
  // "  (CIS:Printer Forum)" in OzWin II) is no part of the section's name.
  for (const Case& c : {Case{"TAPCIS 6.x", "tapcis.txt"}, Case{"OzWin II", "ozwin.txt"}}) {
    SCOPED_TRACE(c.type);
    ImportTargetName = "Printer Forum";
    ImportTargetKind = 1;
    std::vector<Converted> msgs = convert(c.type, c.file);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[1].forum, "Printer Forum");
    EXPECT_EQ(msgs[1].msgNumber, 1240u);
    EXPECT_EQ(msgs[1].refNumber, 1234u);
    EXPECT_EQ(msgs[1].section, 3);
    EXPECT_EQ(msgs[1].sectionName, "General Help");
    EXPECT_EQ(msgs[1].heading, "Printer drivers");
    EXPECT_EQ(msgs[1].senderAddress, "12345,678");
    EXPECT_EQ(msgs[1].senderName, "Doe");
    EXPECT_EQ(msgs[1].receiverAddress, "76543,210");
    EXPECT_EQ(msgs[1].receiverName, "John Smith");
    EXPECT_EQ(msgs[1].date, day(1996, 2, 15));
    EXPECT_EQ(msgs[1].text, "Gr\xFC\xDF" "e aus M\xFCnchen\r\n");
    EXPECT_EQ(msgs[0].msgNumber, 1234u);
    EXPECT_EQ(msgs[0].refNumber, 0u);
    EXPECT_EQ(msgs[0].text, "Does anybody have a driver?\r\n");
    engine.reset();
  }
}

}  // namespace
