// Times the import of a news file from its file to the stored records: a
// generated file of newsgroup articles (twenty groups, some crossposted;
// threads in which a third of the articles reply to an earlier one, some
// naming it in other letter case; bodies of quoted and plain lines, some
// quoted-printable) goes through the import engine with the reader of the
// type and the storing pass into newsgroup databases, one timer tick after
// the other as the import window would run it.
//
//   news_import_bench [--articles N] [--type TYPE] [--dir DIR]
//
// TYPE is one of "Agent News" (the default), "Unix News", "VirtualAccess",
// "IE News", "Outlook Express News", "Netscape News" and "Gravity"; the
// file has the layout of that type (separator lines, index records with
// NUL filler, or the articles alone). Every type in turn:
//   for t in "Agent News" "Unix News" VirtualAccess "IE News" "Outlook Express News" "Netscape News" Gravity;
//   do build/release/bench/news_import_bench --type "$t"; done
// Prints the file's size, the seconds and articles per second of the
// conversion and of the whole import, and the peak resident size (VmHWM).
// DIR (a fresh temporary directory by default, then removed) is the
// program directory; the file is written into it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/import_bench.h"
#include "tests/vmfil32/import/news_fixture.h"

namespace {

using bench::kFirst;
using bench::kLast;
using bench::paragraph;
using bench::Rng;
using bench::sentence;

const char* const kGroups[] = {"comp.lang.c",      "comp.lang.c++",  "comp.os.linux.misc", "comp.databases",
                               "alt.test",         "alt.folklore",   "rec.arts.books",     "rec.food.cooking",
                               "sci.physics",      "sci.math",       "news.answers",       "misc.kids",
                               "de.comp.misc",     "de.rec.buecher", "uk.people",          "fr.comp.os",
                               "comp.sys.mac",     "comp.unix.shell", "rec.music.misc",    "soc.history"};

std::string idOf(uint32_t n) { return "<" + std::to_string(n) + ".news@host" + std::to_string(n % 97) + ".example>"; }

// One article of the stream: a third reply to an earlier article of the
// same group, one in ten crossposted, one in eight quoted-printable.
newstest::Article article(Rng& r, uint32_t n) {
  newstest::Article a;
  const uint32_t group = r.below(std::size(kGroups));
  a.group = kGroups[group];
  if (r.below(10) == 0) a.group += std::string(",") + kGroups[(group + 1) % std::size(kGroups)];
  a.id = idOf(n);
  const bool reply = n > 20 && r.below(3) == 0;
  if (reply) {
    std::string parent = idOf(n - 1 - r.below(std::min<uint32_t>(n - 1, 2000)));
    if (r.below(5) == 0)
      for (char& c : parent) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    a.references = idOf(n / 2) + " " + parent;
  }
  a.subject = (reply ? "Re: " : "") + sentence(r, 2 + r.below(4));
  const std::string first = kFirst[r.below(std::size(kFirst))], last = kLast[r.below(std::size(kLast))];
  a.from = first + " " + last + " <" + first + "." + last + "@example.net>";
  if (reply) paragraph(r, a.body, 2 + static_cast<int>(r.below(4)), "> ");
  paragraph(r, a.body, 4 + static_cast<int>(r.below(12)));
  if (r.below(8) == 0) a.body += "Caf=E9 and Gr=FC=DFe, a soft=\nbreak.\n";
  a.body += "-- \n" + first + "\n";
  return a;
}

void writeNews(const std::string& path, const std::string& type, uint32_t articles, uint64_t& bytes) {
  Rng r;
  std::ofstream out(path, std::ios::binary);
  for (uint32_t n = 1; n <= articles; ++n) {
    const std::string text = newstest::newsFile(type, {article(r, n)});
    out << text;
    bytes += text.size();
  }
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t articles = 100000;
  std::string home, type = "Agent News";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--articles") == 0 && i + 1 < argc) articles = static_cast<uint32_t>(std::atol(argv[++i]));
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) home = std::filesystem::absolute(argv[++i]).string();
    else if (std::strcmp(argv[i], "--type") == 0 && i + 1 < argc) type = argv[++i];
  }
  bool temporary = false;
  home = bench::programHome(home, temporary);
  QApplication app(argc, argv);
  if (InitProgram() == InitAbort) bench::fail("program directory");

  uint64_t bytes = 0;
  const auto t0 = std::chrono::steady_clock::now();
  writeNews(home + "/src/news.txt", type, articles, bytes);
  const double written = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%s file of %u articles, %.1f MB, written in %.1f s\n", type.c_str(), articles, bytes / 1e6, written);

  bench::ownerMailDatabase();
  vm::import::clearImportRequest();
  ImportTypeName = type;
  ImportNewsgroupMsg = 1;
  ImportMethod = SelectFiles;
  ImportDirectory = home + "/src";
  ImportFileNames = "news.txt";

  const bench::ImportRun run = bench::runImport();
  bench::report(run, bytes);
  const uint32_t stored = ProgressNew;
  if (temporary) std::filesystem::remove_all(home);
  return stored == articles ? 0 : 1;
}
