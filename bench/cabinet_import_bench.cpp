// Times the import of a large filing cabinet from its file to the stored
// records: a generated cabinet of CompuServe 3.x (forum messages in
// threads of replies across a dozen forums and their sections, a quarter
// of mail, received with carbon copies and sent, texts with line codes)
// goes through the import engine with the cabinet reader and the storing
// pass, one timer tick after the other as the import window runs it.
//
//   cabinet_import_bench [--messages N] [--dir DIR] [--wincim]
//
// With --wincim the same messages are WinCIM files instead: a thread file
// of up to a dozen messages per thread and one file per mail, in one
// directory imported whole (whose list of names holds some 4,000 files:
// about 10,000 messages).
// Prints the source's size, the seconds and messages per second of the
// conversion and of the whole import, and the peak resident size (VmHWM).
// DIR (a fresh temporary directory by default, then removed) is the
// program directory; the sources are written into it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/import_bench.h"
#include "tests/vmfil32/import/cabinet_writer.h"

namespace {

using bench::Rng;

std::string person(Rng& r) {
  return std::string(bench::kFirst[r.below(std::size(bench::kFirst))]) + " " +
         bench::kLast[r.below(std::size(bench::kLast))];
}
std::string userId(Rng& r) { return std::to_string(70000 + r.below(400)) + "," + std::to_string(100 + r.below(900)); }

// A text of wrapped lines; cabinet texts end their lines with "@b" and a
// line feed or with a bare line feed.
std::string text(Rng& r) {
  std::string t;
  bench::paragraph(r, t, 6 + static_cast<int>(r.below(14)));
  if (r.below(2) == 0) {
    std::string coded;
    for (char c : t) coded += c == '\n' ? std::string("@b\n") : std::string(1, c);
    t = coded;
  }
  return t;
}

struct Sources {
  uint64_t bytes = 0;
  uint32_t files = 0;
  std::ofstream cabinet;  // CompuServe 3.x: every object goes here
  std::string dir;        // WinCIM: one file per thread or mail
  bool wincim = false;

  void write(const std::string& name, const std::string& bytes_) {
    bytes += bytes_.size();
    if (wincim) {
      std::ofstream(dir + "/" + name, std::ios::binary) << bytes_;
      ++files;
    } else {
      cabinet << bytes_;
    }
  }
};

void writeMail(Rng& r, Sources& out, uint32_t n) {
  const bool sent = r.below(4) == 0;
  const cabinet::Party owner{"Owner Mail", "owner@example.com"};
  const cabinet::Party other{person(r), r.below(2) ? userId(r) : "INTERNET:user" + std::to_string(r.below(400)) + "@example.org"};
  std::vector<cabinet::Party> recipients{sent ? other : owner};
  for (uint32_t k = r.below(3); k > 0; --k) recipients.push_back({person(r), userId(r)});
  const int dayOf = static_cast<int>(1 + r.below(28)), month = static_cast<int>(1 + r.below(12));
  const int year = 1994 + static_cast<int>(r.below(6));
  const std::string subject = bench::sentence(r, 2 + r.below(4));
  if (out.wincim) {
    cabinet::CimMail m;
    m.day = dayOf, m.month = month, m.year = year;
    m.subject = subject;
    m.from = sent ? owner : other;
    m.to = {recipients.front()};
    m.cc.assign(recipients.begin() + 1, recipients.end());
    m.text = text(r);
    out.write(std::to_string(n).append(".msg"), cabinet::cimMail(m));
  } else {
    cabinet::Cs3Object o;
    o.type = 9;
    o.day = dayOf, o.month = month, o.year = year;
    o.subject = subject;
    o.from = sent ? owner : other;
    o.recipients = recipients;
    o.entries = {"part"};
    o.text = text(r);
    out.write("", cabinet::cs3Object(o));
  }
}

// A thread of up to a dozen forum messages; `number` is the forum's numbering.
uint32_t writeThread(Rng& r, Sources& out, uint32_t& number, uint32_t left) {
  const uint32_t forum = r.below(12), section = 1 + r.below(12);
  const std::string forumName = "FORUM" + std::to_string(forum), subject = bench::sentence(r, 2 + r.below(4));
  const uint32_t count = std::min<uint32_t>(1 + r.below(12), left);
  cabinet::CimThread thread;
  thread.forum = forumName;
  thread.section = static_cast<uint8_t>(section);
  thread.sectionName = "Section " + std::to_string(section);
  thread.subject = subject;
  const uint32_t first = number;
  for (uint32_t k = 0; k < count; ++k, ++number) {
    const int dayOf = static_cast<int>(1 + r.below(28)), month = static_cast<int>(1 + r.below(12));
    const cabinet::Party from{person(r), userId(r)}, to{k ? person(r) : "All", k ? userId(r) : ""};
    if (out.wincim) {
      cabinet::CimThreadMessage m;
      m.number = number;
      m.reply = k ? first : 0;
      m.day = dayOf, m.month = month;
      m.from = from, m.to = to;
      m.text = text(r);
      thread.messages.push_back(m);
    } else {
      cabinet::Cs3Object o;
      o.number = number;
      o.reply = k ? first : 0;
      o.day = dayOf, o.month = month;
      o.subject = subject;
      o.from = from, o.to = to;
      o.forum = forumName;
      o.section = static_cast<uint8_t>(section);
      o.sectionName = thread.sectionName;
      o.text = text(r);
      out.write("", cabinet::cs3Object(o));
    }
  }
  if (out.wincim) out.write(std::to_string(first).append(".thd"), cabinet::cimThread(thread));
  return count;
}

void writeSources(Sources& out, uint32_t messages) {
  Rng r;
  if (!out.wincim) {
    const std::string head = cabinet::cs3Cabinet({});
    out.cabinet << head;
    out.bytes += head.size();
  }
  uint32_t number = 100000;
  for (uint32_t n = 0; n < messages;) {
    if (r.below(4) == 0) {
      writeMail(r, out, n);
      ++n;
    } else {
      n += writeThread(r, out, number, messages - n);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t messages = 100000;
  bool wincim = false;
  std::string home;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--messages") == 0 && i + 1 < argc) messages = static_cast<uint32_t>(std::atol(argv[++i]));
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) home = std::filesystem::absolute(argv[++i]).string();
    else if (std::strcmp(argv[i], "--wincim") == 0) wincim = true;
  }
  bool temporary = false;
  home = bench::programHome(home, temporary);
  QApplication app(argc, argv);
  if (InitProgram() == InitAbort) bench::fail("program directory");

  Sources out;
  out.wincim = wincim;
  out.dir = home + "/src";
  if (!wincim) out.cabinet.open(out.dir + "/FCABINET.DAT", std::ios::binary);
  const auto t0 = std::chrono::steady_clock::now();
  writeSources(out, messages);
  out.cabinet.close();
  const double written = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%s of %u messages, %.1f MB%s, written in %.1f s\n", wincim ? "WinCIM files" : "CompuServe 3.x cabinet",
              messages, out.bytes / 1e6, wincim ? (", " + std::to_string(out.files) + " files").c_str() : "", written);

  bench::ownerMailDatabase();
  vm::import::clearImportRequest();
  ImportTypeName = wincim ? "WinCIM" : "CompuServe 3.x";
  ImportForumMsg = ImportMailMsg = 1;
  ImportDirectory = out.dir;
  if (wincim) {
    ImportMethod = SelectDirectory;
    ImportMasks = "*.THD;*.MSG";
  } else {
    ImportMethod = SelectFiles;
    ImportFileNames = "FCABINET.DAT";
  }
  const bench::ImportRun run = bench::runImport();
  bench::report(run, out.bytes);
  const uint32_t stored = ProgressNew;  // a sent mail is stored once per recipient
  if (temporary) std::filesystem::remove_all(home);
  return stored >= messages ? 0 : 1;
}
