// Mail written by other programs (tests/fixtures/corpora) imported end to
// end: every message stored once, whole and readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vmfil32/import/stored_import.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/header_lines.h"

namespace {

using importtest::fixtureText;

struct Stored {
  std::string subject, from, text;
};

// What makes a stored text unreadable: MIME part headers, base64 blocks,
// UTF-8 bytes read as Windows-1252, a separator line left in it.
std::vector<std::string> unreadable(const std::string& text) {
  std::vector<std::string> out;
  auto isBase64Line = [](std::string_view l) {
    return l.size() >= 60 && l.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
                                 std::string_view::npos;
  };
  int base64Lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find("\r\n", start), text.size());
    const std::string_view line = std::string_view(text).substr(start, end - start);
    const std::string up = rt::toUpper(line.substr(0, std::min<std::size_t>(line.size(), 30)));
    if (up.starts_with("CONTENT-TYPE:") || up.starts_with("CONTENT-TRANSFER-ENCODING:"))
      out.push_back("part header: " + std::string(line));
    base64Lines = isBase64Line(line) ? base64Lines + 1 : 0;
    if (base64Lines == 3) out.push_back("base64: " + std::string(line));
    if (IsMboxSeparator(line)) out.push_back("separator: " + std::string(line));
    start = end + 2;
  }
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]), d = static_cast<unsigned char>(text[i + 1]);
    if ((c == 0xC3 && d >= 0x80 && d <= 0xBF) || (c == 0xC2 && d >= 0xA0) || (c == 0xE2 && d == 0x80)) {
      out.push_back("UTF-8 bytes: " + text.substr(i >= 20 ? i - 20 : 0, 40));
      break;
    }
  }
  return out;
}

class Corpora : public importtest::StoredImport {
 protected:
  void SetUp() override {
    StoredImport::SetUp();
    addMailDatabase("Owner Mail", "owner@example.com");
  }

  // The stored mails in the order they were imported.
  std::vector<Stored> stored() {
    Open files(database("Owner Mail"));
    std::vector<Stored> out;
    Mail.set(&MAI_IdKey);
    while (Mail.previous() == 0) {
      const MailRecord m = MAI;
      out.push_back({m.SUBJECT.clip(), person(m.FROMID), text(m.MAILID)});
    }
    return out;
  }

  // Every stored mail readable, with its subject decoded.
  void expectReadable(const std::vector<Stored>& mails) {
    for (const Stored& m : mails) {
      SCOPED_TRACE(m.subject);
      EXPECT_EQ(unreadable(m.text), std::vector<std::string>{});
      EXPECT_EQ(m.subject.find("=?"), std::string::npos);
      EXPECT_EQ(m.from.find("=?"), std::string::npos);
    }
  }
};

// The files of a maildir folder tree, one message each, in path order.
std::vector<std::filesystem::path> messageFiles(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(VM_FIXTURES) + "/" + folder))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Messages written into one mailbox as a mail program does: a separator
// line before each, "From " at a body line's start quoted with ">".
std::string asMailbox(const std::vector<std::filesystem::path>& files) {
  std::string mbox;
  for (const auto& f : files) {
    const std::string text = fixtureText(std::filesystem::relative(f, VM_FIXTURES).string());
    mbox += "From corpus@example.org Mon Jan  1 00:00:00 2001\n";
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
      if (text.compare(start, 5, "From ") == 0) mbox += '>';
      mbox += text.substr(start, end - start);
      start = end;
    }
    if (!mbox.ends_with('\n')) mbox += '\n';
    mbox += '\n';
  }
  return mbox;
}

const Stored* withSubject(const std::vector<Stored>& mails, const std::string& subject) {
  for (const Stored& m : mails)
    if (m.subject == subject) return &m;
  return nullptr;
}

TEST_F(Corpora, NotmuchMailIsStoredWholeAndReadable) {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"corpora/notmuch/default", "corpora/notmuch/broken", "corpora/notmuch/html",
                             "corpora/notmuch/attachment"}) {
    const auto more = messageFiles(folder);
    files.insert(files.end(), more.begin(), more.end());
  }
  ASSERT_EQ(files.size(), 61u);
  importFile("Unix Mail", asMailbox(files));
  EXPECT_EQ(result, 1);
  // One message of the default corpus stands in two files: stored once.
  EXPECT_EQ(ProgressNew, files.size() - 1);
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  const std::vector<Stored> mails = stored();
  ASSERT_EQ(mails.size(), files.size() - 1);
  expectReadable(mails);
  for (const Stored& m : mails) EXPECT_FALSE(m.text.empty()) << m.subject;

  const Stored* accents = withSubject(mails, "Essai accentu\xE9");
  ASSERT_TRUE(accents);
  EXPECT_TRUE(accents->text.starts_with("Du texte accentu\xE9 pour \xE7" "a ...\r\n\r\n\xE0 la bonne heure !\r\n-- \r\n"));
  const Stored* latin1 = withSubject(mails, "[aur-general] Guidelines: cp, mkdir vs install");
  ASSERT_TRUE(latin1);
  EXPECT_EQ(latin1->from, "Fran\xE7ois Boulogne <boulogne.f@gmail.com>");
  EXPECT_TRUE(latin1->text.starts_with("Le 29/12/2011 11:13, Allan McRae a \xE9" "crit :\r\n"));
  const Stored* html = withSubject(mails, "Tack alla trafikanter och fotg\xE4ngare!");
  ASSERT_TRUE(html);
  EXPECT_EQ(html->from.substr(0, 9), "malmoborg");
  const Stored* bounce = withSubject(mails, "Post to freebsd-hackers@FreeBSD.org denied: Re: rc");
  ASSERT_TRUE(bounce);
  EXPECT_TRUE(bounce->text.starts_with("Hi, this is the Mlmmj program managing the"));
}

// 29 messages of an old mail program ("From - " marks, Content-Length,
// nested attached messages); forwarded headers inside them stay text.
TEST_F(Corpora, MimeKitContentLengthMailboxGivesItsMessages) {
  importFile("Unix Mail", fixtureText("corpora/MimeKit/content-length.mbox.txt"));
  EXPECT_EQ(ProgressNew, 29u);
  EXPECT_EQ(problems(), std::vector<std::string>{});
  const std::string summary = fixtureText("corpora/MimeKit/content-length-summary.txt");
  std::vector<std::string> subjects;
  for (std::size_t at = summary.find("\nSubject: "); at != std::string::npos; at = summary.find("\nSubject: ", at + 1)) {
    const std::size_t end = summary.find('\n', at + 1);
    subjects.push_back(StripRe(summary.substr(at + 10, end - at - 10)).substr(0, 50));
  }
  ASSERT_EQ(subjects.size(), 29u);
  const std::vector<Stored> mails = stored();
  ASSERT_EQ(mails.size(), 29u);
  for (std::size_t i = 0; i < mails.size(); ++i) EXPECT_EQ(mails[i].subject, rt::clip(subjects[i])) << i;
  expectReadable(mails);
}

// Body lines that begin with "From " but carry no date stay text, and a
// byte order mark before the first separator loses nothing.
TEST_F(Corpora, UnmungedFromLinesStayText) {
  importFile("Unix Mail", fixtureText("corpora/MimeKit/unmunged.mbox.txt"));
  const std::vector<Stored> mails = stored();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].subject, "This is a test message with an unmunged From line");
  EXPECT_EQ(mails[0].text, "This is my favourite James Bond movie:\r\n\r\nFrom Russia with love\r\n\r\n"
                           "What does Thunderbird do?\r\n\r\n");
  EXPECT_EQ(mails[1].text, "This is my favourite James Bond movie:\r\n\r\nFrom Russia with love\r\nYear: 1963\r\n"
                           "\r\nWhat did Thunderbird do this time?\r\n");
}

// Multiparts three deep, with boundaries that begin alike, one boundary for
// every level, and an empty one.
TEST_F(Corpora, GMimeNestedMultipartsGiveTheirText) {
  importFile("Unix Mail", fixtureText("corpora/gmime/substring.mbox"));
  const std::vector<Stored> mails = stored();
  ASSERT_EQ(mails.size(), 3u);
  EXPECT_EQ(mails[0].subject, "this'll probably break a lot of mime parsers");
  for (const Stored& m : mails) {
    SCOPED_TRACE(m.subject);
    EXPECT_NE(m.text.find("Hello world.\r\n"), std::string::npos);
    EXPECT_EQ(m.from, "Name Unknown <fejj@gnome.org>");
  }
  EXPECT_EQ(mails[0].text.find("Content-Type"), std::string::npos);
  EXPECT_EQ(mails[1].text.find("Content-Type"), std::string::npos);
}

}  // namespace
