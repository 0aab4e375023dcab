// Exports read back: the messages of a database that imports filled,
// written by the export writer in each layout that a reader reads, imported
// again through that reader into a database of their own, give every field
// and text back byte for byte; merged back into the database they came
// from, they are all known there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vmfil32/import/merge_fixture.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/export/export_layouts.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/settings.h"

namespace {

using importtest::fixtureText;
using namespace vm::exporting;

std::string crLfLines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A mailbox of the owner owner@example.com: received and sent mail, a time
// with seconds, a mail without a date, a text with an empty line, an equals
// sign and a long line, a subject that was a reply.
std::string ownerMailbox() {
  const std::initializer_list<std::string> lines = {
      "From alice@example.org Sun Jul  7 14:30:27 1996",
      "From: Alice Archer <alice@example.org>",
      "To: Olga Owner <owner@example.com>",
      "Date: Sun, 7 Jul 1996 14:30:27 +0200",
      "Subject: Lunch",
      "",
      "Hi,",
      "shall we meet at the caf\xE9 on Stra\xDF" "e 5?",
      "",
      "From owner@example.com Mon Jul  8 09:05:00 1996",
      "From: Olga Owner <owner@example.com>",
      "To: Alice Archer <alice@example.org>",
      "Date: Mon, 8 Jul 1996 09:05:00 +0200",
      "Subject: Re: Lunch",
      "",
      "Yes.",
      "",
      "1 + 1 = 2, 100% sure",
      std::string(120, 'x'),
      "see you",
      "",
      "From bob@example.net Tue Jul  9 10:00:00 1996",
      "From: Bob <bob@example.net>",
      "To: owner@example.com",
      "Subject: no date",
      "",
      "undated",
  };
  return crLfLines(lines);
}

// A forum capture in TAPCIS's layout (code page 850): a reply, a message
// without a text, texts with and without an empty line after them.
std::string forumCapture() {
  return crLfLines({
      "#: 12345 S3/General Help", "    14-Feb-96  10:22:33", "Sb: Printer drivers", "Fm: John Smith 76543,210",
      "To: All", "", "Does anybody have a driver for the Laserjet?", "Gr\x81\xE1" "e aus M\x81nchen", "",
      "#: 12350 S3/General Help", "    15-Feb-96  08:01:00", "Sb: #12345-Printer drivers", "Fm: Jane Doe 12345,678",
      "To: John Smith 76543,210", "", "Try the vendor's site.",
      "#: 12360 S7/Off Topic", "    01-Mar-96  00:00:00", "Sb: nothing to say", "Fm: Kurt Meyer [100123,4567]",
      "To: All", "",
      "#: 12370 S7/Off Topic", "    02-Mar-96  00:00:00", "Sb: last one", "Fm: Ann Other 71234,567", "To: All", "",
      "short"});
}

// A layout of the export and the import type whose reader reads it.
struct Layout {
  int32_t format;
  const char* reader;
};

class RoundTrip : public importtest::MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    for (uint8_t item : {CfgMailExport, CfgForumExport, CfgNewsExport}) setting(KonfigSet3, item, 0);
    setting(KonfigSet2, CfgHardCR, 0);
  }
  void TearDown() override {
    CopyMsg(0, 0, PhaseClose, 0);
    MergeTest::TearDown();
  }
  static void setting(uint8_t op, uint8_t item, int32_t value) {
    std::string unused;
    Konfig(op, item, value, unused);
  }

  // The files of the temporary directory that are no files of the record layer's.
  static std::vector<std::filesystem::path> exportFiles() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(Mem.TempDir.clip()))
      if (e.path().filename().string().rfind("vellamor.", 0) != 0) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Every message of the database written in the layout of the kind's
  // setting item; the files written, by name.
  std::vector<std::pair<std::string, std::string>> exportAll(const std::string& name, uint8_t item,
                                                             int32_t format) {
    setting(KonfigSet3, item, format);
    for (const auto& f : exportFiles()) std::filesystem::remove(f);
    Open files(database(name));
    Mem.ForumType = FOR.TYPE;
    Mem.Description = FOR.DESCRIPTION;
    Mem.ForumNumber = FOR.ID;
    Mem.PersonID = FOR.PERSONID;
    const bool mail = FOR.TYPE == KindMail;
    rt::RecordFile& headers = mail ? static_cast<rt::RecordFile&>(Mail) : MsgNmbr;
    headers.set();
    EXPECT_EQ(headers.next(), 0);
    const uint32_t current = mail ? MAI.MAILID : MSG.MSGNUMBER;
    uint8_t done = CopyMsg(ExportCreate, ScopeDatabase, PhaseOpen, current);
    for (int n = 0; n < 1000 && !done; ++n) done = CopyMsg(ExportCreate, ScopeDatabase, PhaseNext, current);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(CopyMsgFailed());
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : exportFiles()) {
      std::ifstream in(f, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      out.emplace_back(f.filename().string(), bytes.str());
    }
    return out;
  }

  // The mails of a database, oldest first, each as its fields: subject,
  // date, time, sender, receiver (the owner as "owner") and text.
  std::vector<std::string> mailFields(const std::string& name) {
    Open files(database(name));
    const uint32_t owner = FOR.PERSONID;
    auto who = [&](uint32_t id) { return id == owner ? std::string("owner") : person(id); };
    std::vector<std::string> out;
    Mail.set(&MAI_DateKey);
    while (Mail.previous() == 0) {
      const MailRecord m = MAI;
      out.push_back(m.SUBJECT.clip() + " | " + std::to_string(m.DATE) + " " + std::to_string(m.TIME) + " | " +
                    who(m.FROMID) + " | " + who(m.TOID) + " | " + text(m.MAILID));
    }
    return out;
  }

  // The forum messages or articles of a database by number: its fields and
  // text. An article is named by its Message-ID and its parent's, which an
  // import numbers anew.
  std::vector<std::string> forumFields(const std::string& name) {
    Open files(database(name));
    const bool news = FOR.TYPE == KindNews;
    auto named = [news](uint32_t number) {
      if (!news || number == 0) return std::to_string(number);
      MsgString.clear();
      MST.MSGNUMBER = number;
      return MsgString.get(MST_IDKey) == 0 ? MST.IDSTRING.clip() : std::string("?");
    };
    std::vector<std::string> out;
    for (const Row& r : forumRows())
      out.push_back(named(r.number) + " " + named(r.reply) + " | " + r.thread + " | " + r.section + " | " +
                    r.from + " | " + r.to + " | " + std::to_string(r.date) + " | " + text(r.number));
    if (news) std::sort(out.begin(), out.end());
    return out;
  }

  // Gives the database another name, so that an import of what it holds
  // makes a database of its own.
  void rename(const std::string& from, const std::string& to) {
    database(from);
    FOR.DESCRIPTION = to;
    ASSERT_EQ(Forums.put(), 0);
  }

  // Merges the copy into the database it came from: nothing new.
  void mergeBack(const std::string& copy, const std::string& original, std::size_t messages) {
    ProgressNew = ProgressSkipped = 0;
    merge(copy, original);
    EXPECT_EQ(ProgressNew, 0u);
    EXPECT_EQ(ProgressSkipped, messages);
  }
};

TEST_F(RoundTrip, MailInEveryLayout) {
  addMailDatabase("Owner Mail", "owner@example.com");
  importFile("Unix Mail", ownerMailbox());
  const std::vector<std::string> original = mailFields("Owner Mail");
  ASSERT_EQ(original.size(), 3u);
  for (const Layout& l : {Layout{FormatTapcis, "TAPCIS 6.x"}, Layout{FormatEudora, "Eudora"},
                          Layout{FormatUnix, "Unix Mail"}, Layout{FormatOzWin, "OzWin II"}}) {
    SCOPED_TRACE(l.reader);
    const auto files = exportAll("Owner Mail", CfgMailExport, l.format);
    const std::string copy = "Copy " + std::to_string(l.format);
    addMailDatabase(copy, "owner@example.com");
    ImportTargetName = copy;
    ImportTargetKind = KindMail;
    importFiles(l.reader, files);
    EXPECT_EQ(mailFields(copy), original);
    mergeBack(copy, "Owner Mail", original.size());
  }
}

TEST_F(RoundTrip, ForumMessagesInEveryLayout) {
  ImportTargetName = "Printer Forum";
  ImportTargetKind = KindForum;
  importFile("TAPCIS 6.x", forumCapture());
  const std::vector<std::string> original = forumFields("Printer Forum");
  ASSERT_EQ(original.size(), 4u);
  for (const Layout& l : {Layout{FormatTapcis, "TAPCIS 6.x"}, Layout{FormatOzWin, "OzWin II"}}) {
    SCOPED_TRACE(l.reader);
    const auto files = exportAll("Printer Forum", CfgForumExport, l.format);
    // The files name the forum: its copy takes the name.
    rename("Printer Forum", "Original");
    importFiles(l.reader, files);
    EXPECT_EQ(forumFields("Printer Forum"), original);
    mergeBack("Printer Forum", "Original", original.size());
    rename("Printer Forum", "Copy " + std::to_string(l.format));
    rename("Original", "Printer Forum");
  }
}

TEST_F(RoundTrip, NewsgroupArticles) {
  importFile("Agent News", fixtureText("news/agent.txt"));
  const std::vector<std::string> original = forumFields("comp.lang.c");
  ASSERT_FALSE(original.empty());
  const auto files = exportAll("comp.lang.c", CfgNewsExport, FormatUnix);
  rename("comp.lang.c", "Original");
  importFiles("Unix News", files);
  EXPECT_EQ(forumFields("comp.lang.c"), original);
  mergeBack("comp.lang.c", "Original", original.size());
}

}  // namespace
