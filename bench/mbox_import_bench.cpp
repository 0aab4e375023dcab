// Times the import of a text mailbox from its file to the stored records:
// a generated mailbox of realistic mail (separator lines, Received chains,
// quoted replies, signatures, some quoted-printable and multipart mail, a
// few hundred correspondents, LF line ends) goes through the import engine
// with the mailbox reader and the storing pass into a mail database, one
// timer tick after the other as the import window would run it.
//
//   mbox_import_bench [--messages N] [--dir DIR] [--mbox FILE]
//                     [--capture | --golden | --table | --eudora | --pegasus | --outlook | --netscape] [--window]
//
// With --mbox the mailbox FILE (such as gen_mbox.py's, "gen_mbox.py 100000
// FILE 7") is imported as "Unix Mail" instead of a generated one; its
// owner's address is owner@example.net, as gen_mbox.py writes it.
// With --window the import runs in the real import window ImportIt
// (offscreen), ticked by its own timer in the event loop as a user would
// wait for it, and the longest tick is printed too.
// With --capture the file is a forum capture of the "TAPCIS 6.x" type
// instead (threads of replies in a dozen sections, code page 850 text),
// imported into a new forum; with --golden the same messages in the
// "GoldenCompass" layout (one-digit days and hours, the line codes "@b" and
// "@l" and bare line feeds in the text), read as bytes. With --table it is
// a message table of the "NavCIS 1.7x-" type (a FoxPro table with its memo
// file): forum messages of three forums, threads of replies in a dozen
// sections, and one mail in five, with LF line ends. --eudora, --pegasus,
// --outlook and --netscape write the same mail in the framing of a Eudora
// mailbox with its table of contents (CR LF line ends; sent mail without
// its Date line), a Pegasus folder (its own data first, a Ctrl-Z after
// every message, CR LF), an Outlook Express message store (records that
// begin with 7F 00 7F, NUL padding, CR LF) and a Netscape mailbox ("From - "
// lines, LF), imported as "Eudora", "Pegasus", "Outlook Express Mail" and
// "Netscape Mail".
// Prints the mailbox's size, the seconds and messages per second of the
// conversion and of the whole import, and the peak resident size (VmHWM).
// DIR (a fresh temporary directory by default, then removed) is the
// program directory; the mailbox is written into it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/import_bench.h"

namespace {

using bench::kFirst;
using bench::kLast;
using bench::kMonths;
using bench::paragraph;
using bench::Rng;
using bench::sentence;

const char* const kDomains[] = {"example.com", "example.org", "mail.example.net", "uni.example.edu", "isp.example.de"};
const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

struct Person {
  std::string name, address;
};

// How the mail of writeMailbox is framed.
enum class Framing { Unix, Eudora, Pegasus, Outlook, Netscape };

struct FramingRow {
  Framing framing;
  const char* option;
  const char* type;
  const char* what;
};
const FramingRow kFramings[] = {
    {Framing::Unix, "", "Unix Mail", "mailbox"},
    {Framing::Eudora, "--eudora", "Eudora", "Eudora mailbox"},
    {Framing::Pegasus, "--pegasus", "Pegasus", "Pegasus folder"},
    {Framing::Outlook, "--outlook", "Outlook Express Mail", "Outlook Express store"},
    {Framing::Netscape, "--netscape", "Netscape Mail", "Netscape mailbox"},
};

std::string withCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 30);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string le32(uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return b;
}

// One message of the Unix mailbox (its separator line first) in the framing;
// `offset` is where it begins in the file, and `toc` takes a Eudora table's
// entry.
std::string framed(const std::string& m, Framing framing, bool sent, uint64_t offset, std::string& toc) {
  const std::string rest = m.substr(m.find('\n') + 1);
  switch (framing) {
    case Framing::Unix: return m;
    case Framing::Eudora: {
      std::string text = rest;
      if (sent) {
        const std::size_t date = text.find("\nDate: ") + 1;
        text.erase(date, text.find('\n', date) + 1 - date);
      }
      std::string entry = std::string(10, '\x01') + std::string(6, '\xFF') + std::string(32, '\0') +
                          le32(static_cast<uint32_t>(offset));
      entry.resize(218, '\0');
      toc += entry;
      return withCrLf("From ???@??? Thu Oct 03 14:31:00 1996\n" + text);
    }
    case Framing::Pegasus: return withCrLf(rest) + "\x1A";
    case Framing::Outlook: {
      const std::string text = withCrLf(rest);
      std::string rec = std::string("\x7F\x00\x7F\x00", 4) + le32(static_cast<uint32_t>(offset)) +
                        le32(static_cast<uint32_t>(text.size() + 16)) + le32(static_cast<uint32_t>(text.size())) + text;
      rec.resize((rec.size() + 15) / 16 * 16, '\0');
      return rec;
    }
    case Framing::Netscape: return "From - Thu Oct 03 14:31:00 1996\nX-Mozilla-Status: 0001\n" + rest;
  }
  return m;
}

// What a file of the framing begins with; a Eudora mailbox's table of
// contents goes beside it.
std::string fileStart(Framing framing) {
  if (framing == Framing::Pegasus) return "Owner's folder" + std::string(114, '\0');
  if (framing == Framing::Outlook) return "JMF6" + std::string(0x50 - 4, '\0');
  return {};
}

void writeMailbox(const std::string& path, uint32_t messages, uint64_t& bytes, Framing framing) {
  Rng r;
  std::vector<Person> people;
  for (int i = 0; i < 400; ++i) {
    Person p;
    const char* first = kFirst[i % std::size(kFirst)];
    const char* last = kLast[(i / std::size(kFirst) + i) % std::size(kLast)];
    p.name = std::string(first) + " " + last;
    p.address = std::string(first) + "." + last + std::to_string(i) + "@" + kDomains[i % std::size(kDomains)];
    for (char& c : p.address) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    people.push_back(p);
  }
  const Person owner{"Owner Mail", "owner@example.com"};
  std::ofstream out(path, std::ios::binary);
  std::string m, toc = "Version 1" + std::string(95, '\0');
  out << fileStart(framing);
  bytes += fileStart(framing).size();
  for (uint32_t n = 0; n < messages; ++n) {
    m.clear();
    const Person& other = people[r.below(static_cast<uint32_t>(people.size()))];
    const bool sent = r.below(4) == 0;
    const Person& from = sent ? owner : other;
    const Person& to = sent ? other : owner;
    const int dayOf = static_cast<int>(1 + r.below(28)), month = static_cast<int>(r.below(12));
    const int year = 1996 + static_cast<int>(r.below(8));
    char date[64];
    std::snprintf(date, sizeof date, "%s, %d %s %d %02u:%02u:%02u +0100", kDays[r.below(7)], dayOf, kMonths[month],
                  year, r.below(24), r.below(60), r.below(60));
    const std::string subject = (r.below(3) == 0 ? "Re: " : "") + sentence(r, 3 + r.below(4));
    m += "From " + from.address + " " + kDays[r.below(7)] + " " + kMonths[month] + " " + std::to_string(dayOf) +
         " 10:00:00 " + std::to_string(year) + "\n";
    m += "Return-Path: <" + from.address + ">\n";
    for (int hop = 0; hop < 2; ++hop)
      m += "Received: from relay" + std::to_string(hop) + ".example.net (relay" + std::to_string(hop) +
           ".example.net [192.0.2." + std::to_string(r.below(250)) + "])\n\tby mx.example.com (8.8.5/8.8.5) with ESMTP id " +
           std::to_string(r.next()) + "\n\tfor <" + to.address + ">; " + date + "\n";
    m += "Message-ID: <" + std::to_string(n) + "." + std::to_string(r.next()) + "@" +
         from.address.substr(from.address.find('@') + 1) + ">\n";
    m += "From: \"" + from.name + "\" <" + from.address + ">\n";
    m += "To: " + to.name + " <" + to.address + ">\n";
    m += "Subject: " + subject + "\n";
    m += "Date: " + std::string(date) + "\n";
    m += "MIME-Version: 1.0\n";
    m += "X-Mailer: Example Mail 4.0\n";
    const uint32_t shape = r.below(10);
    if (shape == 0) {
      m += "Content-Type: multipart/alternative; boundary=\"b" + std::to_string(n) + "\"\n\n";
      m += "This is a multi-part message in MIME format.\n\n--b" + std::to_string(n) + "\n";
      m += "Content-Type: text/plain; charset=us-ascii\n\n";
      paragraph(r, m, 8);
      m += "\n--b" + std::to_string(n) + "\nContent-Type: text/html; charset=us-ascii\n\n<html><body><p>";
      paragraph(r, m, 8);
      m += "</p></body></html>\n--b" + std::to_string(n) + "--\n\n";
    } else if (shape == 1) {
      m += "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n";
      for (int i = 0; i < 10; ++i) m += sentence(r, 8) + " Gr=FC=DFe aus M=FCnchen, caf=E9 =3D ok and a long li=\nne.\n";
      m += "\n";
    } else {
      m += "Content-Type: text/plain; charset=us-ascii\n\n";
      m += "Hello " + other.name.substr(0, other.name.find(' ')) + ",\n\n";
      paragraph(r, m, 6 + static_cast<int>(r.below(10)));
      m += "\n";
      if (r.below(2) == 0) {
        m += "On " + std::string(date) + ", " + other.name + " wrote:\n";
        paragraph(r, m, 5 + static_cast<int>(r.below(8)), "> ");
        m += "\n";
      }
      paragraph(r, m, 2 + static_cast<int>(r.below(4)));
      m += "\n-- \n" + from.name + "\nPhone +49 89 " + std::to_string(1000000 + r.below(8999999)) + "\n\n";
    }
    const std::string f = framed(m, framing, sent, bytes, toc);
    out << f;
    bytes += f.size();
  }
  if (framing == Framing::Eudora) std::ofstream(path.substr(0, path.size() - 3) + "toc", std::ios::binary) << toc;
}

// A forum capture: threads of a first message and its replies; `golden`
// writes the GoldenCompass layout.
void writeCapture(const std::string& path, uint32_t messages, uint64_t& bytes, bool golden) {
  Rng r;
  std::ofstream out(path, std::ios::binary);
  std::string m, subject;
  uint32_t threadStart = 0;
  for (uint32_t n = 0; n < messages; ++n) {
    m.clear();
    const uint32_t number = 100000 + n;
    const bool reply = n > 0 && r.below(5) != 0;
    if (!reply) {
      threadStart = number;
      subject = sentence(r, 2 + r.below(4));
    }
    char date[32];
    std::snprintf(date, sizeof date, golden ? "    %2u-%s-%02u  %u:%02u" : "    %02u-%s-%02u  %02u:%02u:%02u",
                  1 + r.below(28), kMonths[r.below(12)], 90 + r.below(9), r.below(24), r.below(60), r.below(60));
    const std::string code = golden ? "@b" : "";
    const uint32_t section = 1 + threadStart % 12;
    m += "#: " + std::to_string(number) + " S" + std::to_string(section) + "/Section " + std::to_string(section) +
         code + "\r\n";
    m += std::string(date) + "\r\n";
    m += "Sb: ";
    if (reply) m.append("#").append(std::to_string(threadStart)).append("-");
    m += subject + code + "\r\n";
    m += "Fm: " + std::string(kFirst[r.below(std::size(kFirst))]) + " " + kLast[r.below(std::size(kLast))] + " " +
         std::to_string(70000 + r.below(400)) + "," + std::to_string(100 + r.below(900)) + code + "\r\n";
    m += std::string("To: ") + (reply ? "Someone 71234,567" : "All") + code + "\r\n\r\n";
    std::string text;
    paragraph(r, text, 6 + static_cast<int>(r.below(14)));
    if (golden) {
      // Paragraphs as one source line each: its lines joined by "@b" LF.
      m += "@l";
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        m += text.substr(at, end - at);
        at = end + 1;
        m += at < text.size() ? (r.below(2) ? "@b\n" : "\n") : "@b\r\n";
      }
    } else {
      for (char c : text) {
        if (c == '\n') m += '\r';
        m += c;
      }
    }
    m += "Gr\x81\xe1" "e\r\n\r\n";
    out << m;
    bytes += m.size();
  }
}

// A NavCIS message table: a FoxPro table (.dbf) with its memo file (.fpt).
struct DbfColumn {
  const char* name;
  char type;
  int length;
};
const DbfColumn kNavCisColumns[] = {
    {"IS_MAIL", 'C', 1},    {"FORUM_NAME", 'C', 20}, {"INTERNAL", 'N', 8},   {"SEC_NUMBER", 'N', 3},
    {"SEC_NAME", 'C', 20},  {"SUBJECT", 'C', 60},    {"SEND_ID", 'C', 60},   {"FROMNET", 'N', 2},
    {"SEND_NAME", 'C', 40}, {"RECV_ID", 'C', 60},    {"RECV_NAME", 'C', 40}, {"MSG_NUMBER", 'N', 8},
    {"MSG_PARENT", 'N', 8}, {"RECEIVED", 'C', 1},    {"IS_PRIVATE", 'C', 1}, {"REPLIED", 'C', 1},
    {"SAVED", 'C', 1},      {"REPLIES", 'C', 1},     {"RECEIPT", 'C', 1},    {"BINARY", 'C', 1},
    {"DL", 'C', 1},         {"BFILENAME", 'C', 128}, {"KEEP", 'C', 1},       {"IS_DELETE", 'C', 1},
    {"MSG_DATE", 'C', 10},  {"MSG_TIME", 'C', 10},   {"TIME_ZONE", 'C', 5},  {"MSG_TEXT", 'M', 10},
    {"IS_NAVCIS", 'C', 1},  {"NAV_CODES", 'M', 10},  {"SESSION", 'N', 8},    {"REC_DATE", 'C', 8},
    {"REC_TIME", 'C', 8},   {"GROUP_CNT", 'N', 4},   {"GROUP_LIST", 'M', 10},
};

void putLe(std::string& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
void putBe32(std::string& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}

void writeNavCisTable(const std::string& path, uint32_t messages, uint64_t& bytes) {
  constexpr uint32_t kBlock = 64;
  Rng r;
  std::string head(32, '\0');
  int recordLength = 1;
  for (const DbfColumn& c : kNavCisColumns) {
    std::string d(32, '\0');
    std::memcpy(d.data(), c.name, std::strlen(c.name));
    d[11] = c.type;
    d[16] = static_cast<char>(c.length);
    head += d;
    recordLength += c.length;
  }
  head += '\x0D';
  head[0] = '\xF5';
  putLe(head, 4, messages, 4);
  putLe(head, 8, static_cast<uint32_t>(head.size()), 2);
  putLe(head, 10, static_cast<uint32_t>(recordLength), 2);
  std::ofstream table(path + ".dbf", std::ios::binary), memo(path + ".fpt", std::ios::binary);
  table << head;
  std::string memoHead(512, '\0');
  memo << memoHead;
  uint32_t nextBlock = 512 / kBlock;
  const char* const forums[] = {"Printers", "Modems", "Graphics"};
  std::string record, text, subject;
  uint32_t threadStart = 0;
  for (uint32_t n = 0; n < messages; ++n) {
    const bool mail = r.below(5) == 0;
    const uint32_t number = 100000 + n;
    const bool reply = !mail && n > 0 && r.below(5) != 0;
    if (!mail && !reply) {
      threadStart = number;
      subject = sentence(r, 2 + r.below(4));
    }
    text.clear();
    paragraph(r, text, 6 + static_cast<int>(r.below(14)));
    std::string block(8, '\0');
    putBe32(block, 0, 1);
    putBe32(block, 4, static_cast<uint32_t>(text.size()));
    block += text;
    block.resize((block.size() + kBlock - 1) / kBlock * kBlock, '\0');
    memo << block;
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%02u-%s-%02u", 1 + r.below(28), kMonths[r.below(12)], 90 + r.below(9));
    std::snprintf(time, sizeof time, "%02u:%02u", r.below(24), r.below(60));
    const std::string person = std::string(kFirst[r.below(std::size(kFirst))]) + " " + kLast[r.below(std::size(kLast))];
    const std::string id = std::to_string(70000 + r.below(400)) + "," + std::to_string(100 + r.below(900));
    const uint32_t section = 1 + threadStart % 12;
    auto field = [](const std::string& v, int length) {
      std::string f = v.substr(0, static_cast<std::size_t>(length));
      return f + std::string(static_cast<std::size_t>(length) - f.size(), ' ');
    };
    auto numberField = [](uint32_t v, int length) {
      std::string f = std::to_string(v);
      return std::string(static_cast<std::size_t>(length) - f.size(), ' ') + f;
    };
    record = " ";
    for (const DbfColumn& c : kNavCisColumns) {
      const std::string name = c.name;
      std::string v;
      if (name == "IS_MAIL") v = mail ? "T" : "F";
      else if (name == "FORUM_NAME" && !mail) v = forums[threadStart % 3];
      else if (name == "INTERNAL") v = numberField(mail ? 0 : 1 + threadStart % 3, c.length);
      else if (name == "SEC_NUMBER") v = numberField(mail ? 0 : section, c.length);
      else if (name == "SEC_NAME" && !mail) v = "Section " + std::to_string(section);
      else if (name == "SUBJECT") v = mail ? sentence(r, 3) : subject;
      else if (name == "SEND_ID") v = mail ? "INTERNET:" + person.substr(0, person.find(' ')) + "@example.net" : id;
      else if (name == "SEND_NAME") v = person;
      else if (name == "RECV_ID") v = mail ? "owner@example.com" : reply ? "71234,567" : "All";
      else if (name == "RECV_NAME") v = mail ? "Owner Mail" : reply ? "Someone" : "All";
      else if (name == "MSG_NUMBER") v = numberField(mail ? 0 : number, c.length);
      else if (name == "MSG_PARENT") v = numberField(reply ? threadStart : 0, c.length);
      else if (name == "MSG_DATE") v = date;
      else if (name == "MSG_TIME") v = time;
      else if (name == "MSG_TEXT") v = numberField(nextBlock, c.length);
      else if (name == "KEEP" || name == "IS_DELETE") v = "F";
      record += field(v, c.length);
    }
    nextBlock += static_cast<uint32_t>(block.size() / kBlock);
    table << record;
    bytes += record.size() + block.size();
  }
  table << '\x1A';
  memo.seekp(0);
  std::string next(8, '\0');
  putBe32(next, 0, nextBlock);
  next[6] = 0;
  next[7] = static_cast<char>(kBlock);
  memo << next;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t messages = 100000;
  bool capture = false, golden = false, table = false, inWindow = false;
  const FramingRow* framing = &kFramings[0];
  std::string home, given;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--messages") == 0 && i + 1 < argc) messages = static_cast<uint32_t>(std::atol(argv[++i]));
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) home = std::filesystem::absolute(argv[++i]).string();
    else if (std::strcmp(argv[i], "--capture") == 0) capture = true;
    else if (std::strcmp(argv[i], "--golden") == 0) capture = golden = true;
    else if (std::strcmp(argv[i], "--table") == 0) table = true;
    else if (std::strcmp(argv[i], "--window") == 0) inWindow = true;
    else if (std::strcmp(argv[i], "--mbox") == 0 && i + 1 < argc) given = std::filesystem::absolute(argv[++i]).string();
    else
      for (const FramingRow& f : kFramings)
        if (*f.option && std::strcmp(argv[i], f.option) == 0) framing = &f;
  }
  bool temporary = false;
  home = bench::programHome(home, temporary);
  QApplication app(argc, argv);
  if (InitProgram() == InitAbort) bench::fail("program directory");

  uint64_t bytes = 0;
  auto t0 = std::chrono::steady_clock::now();
  if (!given.empty()) {
    bytes = std::filesystem::file_size(given);
    messages = 0;
    std::ifstream in(given, std::ios::binary);
    for (std::string line; std::getline(in, line);) messages += line.rfind("From ", 0) == 0 ? 1 : 0;
  } else if (table) {
    writeNavCisTable(home + "/src/hrecv", messages, bytes);
  } else if (capture) {
    writeCapture(home + "/src/inbox.mbx", messages, bytes, golden);
  } else {
    writeMailbox(home + "/src/inbox.mbx", messages, bytes, framing->framing);
  }
  const double written = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (given.empty())
    std::printf("%s of %u messages, %.1f MB, written in %.1f s\n",
                table ? "NavCIS table" : golden ? "GoldenCompass capture" : capture ? "forum capture" : framing->what,
                messages, bytes / 1e6, written);
  else
    std::printf("mailbox %s of %u messages, %.1f MB\n", given.c_str(), messages, bytes / 1e6);

  bench::ownerMailDatabase(given.empty() ? "owner@example.com" : "owner@example.net");
  vm::import::clearImportRequest();
  ImportTypeName = table ? "NavCIS 1.7x-" : golden ? "GoldenCompass" : capture ? "TAPCIS 6.x" : framing->type;
  ImportTargetName = "Benchmark Forum";
  ImportTargetKind = 1;
  ImportForumMsg = 1;
  ImportMethod = SelectFiles;
  ImportDirectory = given.empty() ? home + "/src" : std::filesystem::path(given).parent_path().string();
  ImportFileNames = table ? "hrecv.dbf" : given.empty() ? "inbox.mbx" : std::filesystem::path(given).filename().string();
  ImportMailMsg = 1;

  const bench::ImportRun run = inWindow ? bench::runImportWindow() : bench::runImport();
  bench::report(run, bytes);
  const uint32_t stored = ProgressNew;
  if (temporary) std::filesystem::remove_all(home);
  return stored == messages ? 0 : 1;
}
