// Timing program for the record layer: adds with key update in transactions,
// keyed walks, gets by key, and a bulk append under buffered writing followed
// by a key build. Prints one line per measurement: records, seconds, records
// per second, the peak resident size (VmHWM) and the resident size (VmRSS)
// before and after, which shows whether memory stays flat during a walk.
//
//   records_bench [DIR] [--records N] [--append N] [--gets N] [--per-transaction N] [--keep]
//
// DIR defaults to a fresh temporary directory, removed at the end unless
// --keep is given. A given DIR is kept; its files are re-created.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/text/datetime.h"
#include "runtime/text/str.h"

namespace {

// ---- record layouts -----------------------------------------------------------

#pragma pack(push, 1)
// A message header as an archive keeps it: 60 bytes.
struct MsgRecord {
  uint32_t ID;
  uint32_t SECTION;
  uint32_t REF;
  uint32_t THREAD;
  rt::Str<10> THREADALPHA;
  uint32_t FROMID;
  rt::Str<10> FROMALPHA;
  uint32_t TOID;
  rt::Str<10> TOALPHA;
  int32_t DATE;
  uint8_t MARK;
  uint8_t SPARE;
};
// One entry of a word index: a word occurs in a message.
struct WordRecord {
  uint32_t SYSID;
  uint32_t WORDID;
};
#pragma pack(pop)
// Four 4-byte numbers (16), three 10-byte texts (30), FROMID, TOID and DATE (12) and two single
// bytes make 60. The sum holds only under pack(1), since default alignment would put padding after
// the texts.
static_assert(sizeof(MsgRecord) == 60);
static_assert(sizeof(WordRecord) == 8);

// These values are positions in the fields list of msgDecl, which the key parts refer to, so both
// must keep the same order.
enum MsgField { fID, fSECTION, fREF, fTHREAD, fTHREADALPHA, fFROMID, fFROMALPHA, fTOID,
                fTOALPHA, fDATE, fMARK, fSPARE };
// Positions in the keys list of msgDecl, passed to file.key(). walk and getById pick their key
// this way.
enum MsgKey { kId, kThread, kFrom, kTo, kDate, kMark };

// IdKey and DateKey descend, so a forward walk meets the highest id or the latest date first.
// walk's order check relies on these directions and must change with them.
rt::FileDecl msgDecl() {
  rt::FileDecl d;
  d.label = "BenchMsg";
  d.prefix = "BMS";
  d.recordSize = sizeof(MsgRecord);
  d.fields = {RT_NUM(MsgRecord, ID),        RT_NUM(MsgRecord, SECTION),
              RT_NUM(MsgRecord, REF),       RT_NUM(MsgRecord, THREAD),
              RT_TEXT(MsgRecord, THREADALPHA), RT_NUM(MsgRecord, FROMID),
              RT_TEXT(MsgRecord, FROMALPHA), RT_NUM(MsgRecord, TOID),
              RT_TEXT(MsgRecord, TOALPHA),  RT_NUM(MsgRecord, DATE),
              RT_NUM(MsgRecord, MARK),      RT_NUM(MsgRecord, SPARE)};
  // {name, parts {field, descending}, unique, noCase}
  d.keys = {
      {"IdKey", {{fID, true}}, true, true},
      {"ThreadKey", {{fTHREADALPHA, false}, {fTHREAD, false}, {fID, false}}, false, true},
      {"FromKey", {{fFROMALPHA, false}, {fFROMID, false}, {fID, true}}, false, true},
      {"ToKey", {{fTOALPHA, false}, {fTOID, false}, {fID, true}}, false, true},
      {"DateKey", {{fDATE, true}, {fID, true}}, false, false},
      {"MarkKey", {{fMARK, false}}, false, false},
  };
  return d;
}

// Field 0 is SYSID and 1 is WORDID, so the two keys hold the same pair in both orders. Neither is
// unique, because appendWords can draw one word twice for the same message.
rt::FileDecl wordDecl() {
  rt::FileDecl d;
  d.label = "BenchWord";
  d.prefix = "BWD";
  d.recordSize = sizeof(WordRecord);
  d.fields = {RT_NUM(WordRecord, SYSID), RT_NUM(WordRecord, WORDID)};
  d.keys = {{"SysKey", {{0, false}, {1, false}}, false, false},
            {"WordKey", {{1, false}, {0, false}}, false, false}};
  return d;
}

// ---- measuring ----------------------------------------------------------------

// A "Vm...:" line of /proc/self/status in megabytes; -1 when it cannot be read.
double procStatusMb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The colon must follow the name directly, so a longer field name with the same beginning does
  // not match. The values are in kB, hence the division by 1024.
  size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
  return -1;
}
double rssMb() { return procStatusMb("VmRSS"); }
double peakMb() { return procStatusMb("VmHWM"); }

double fileMb(const std::string& path) {
  // With an error code a missing file gives -1 instead of an exception.
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? -1 : double(size) / (1024.0 * 1024.0);
}

using Clock = std::chrono::steady_clock;

// The clock starts when the object is made and is never stopped: each call of seconds() reads the
// time anew. start is declared first, so the reading of /proc for rssBefore falls inside the
// measured time.
struct Span {
  Clock::time_point start = Clock::now();
  double rssBefore = rssMb();
  double seconds() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
};

// One line per measurement.
void report(const char* what, long long records, const Span& span, const std::string& extra = {}) {
  // Read once, so that the printed seconds and the rate belong together.
  double s = span.seconds();
  double rate = s > 0 ? double(records) / s : 0;
  std::printf("%-34s records %10lld  seconds %8.3f  %11.0f rec/s  VmHWM %7.1f MB"
              "  VmRSS %7.1f -> %7.1f MB%s%s\n",
              what, records, s, rate, peakMb(), span.rssBefore, rssMb(),
              extra.empty() ? "" : "  ", extra.c_str());
  // Shows each line as soon as its measurement ends, also when the output goes to a pipe or a
  // file.
  std::fflush(stdout);
}

std::string targetNote(double rate, double target) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(target >= %.0f/s: %s)", target, rate >= target ? "met" : "MISSED");
  return buf;
}

// std::exit does not return to main, so the closing steps there, the removal of a temporary
// directory among them, do not run after an error.
[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "records_bench: %s: error %d: %s\n", what, rt::errorCode(),
               rt::errorText().c_str());
  std::exit(1);
}
void check(int rc, const char* what) {
  if (rc) die(what);
}

// ---- data -----------------------------------------------------------------------

// A few thousand names of up to 10 characters in mixed case, some with
// Windows-1252 letters, so that the case-insensitive keys have work to do.
std::vector<std::string> makeNames(std::mt19937& rng, size_t count) {
  // A hex escape takes in every hex digit that follows it. The letters after these four (l, s, r,
  // n) are none, so each escape ends where it should; a syllable such as e-acute plus "d" would
  // have to be split into two literals.
  static const char* const syllables[] = {
      "an", "ber", "cal", "dor", "el", "fin", "gar", "hel", "is", "jon", "kar", "lin",
      "mar", "nor", "ol", "per", "quin", "ros", "sel", "tor", "ul", "ven", "wil", "xan",
      "yor", "zel", "ma", "ri", "to", "sa", "ke", "lo", "\xe9l", "\xe5s", "\xf6r", "\xfcn"};
  constexpr size_t nsyl = sizeof syllables / sizeof syllables[0];
  std::set<std::string> seen;
  std::vector<std::string> names;
  std::uniform_int_distribution<size_t> syl(0, nsyl - 1);
  std::uniform_int_distribution<int> parts(2, 4), style(0, 9);
  // Runs until enough different names exist, so count must stay well below what the syllables can
  // form. Names differ by their exact bytes: "Anber" and "ANBER" may both appear, and are equal to
  // a case-insensitive key.
  while (names.size() < count) {
    std::string s;
    for (int i = parts(rng); i > 0; --i) s += syllables[syl(rng)];
    // Four syllables can reach 16 characters. The cut to the width of the name fields comes before
    // the duplicate check, so the names are still distinct as stored.
    if (s.size() > 10) s.resize(10);
    // Of ten styles, 0 gives all capitals, 1 leaves the name in lower case, and 2 to 9 capitalise
    // the first letter.
    int st = style(rng);
    if (st == 0) {
      // The cast is needed because the Windows-1252 letters are negative where char is signed, and
      // toupper is undefined for such values.
      for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    } else if (st > 1) {
      s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    }
    if (seen.insert(s).second) names.push_back(s);
  }
  return names;
}

// Messages of an archive: ids in order, dates spread over twelve years,
// threads that run for a while, senders and addressees from a few thousand
// people (some far busier than others), a few marked messages.
class MessageSource {
 public:
  // The fixed seed makes each run work on the same data. total is the number of messages the date
  // range is spread over.
  explicit MessageSource(long long total)
      : rng_(20240611), names_(makeNames(rng_, 4000)), total_(total) {
    firstDay_ = rt::dayNumber(2012, 1, 1);
    days_ = rt::dayNumber(2024, 1, 1) - firstDay_;
  }

  // Sets every field of r. Ids start at 1 and are expected in rising order. All choices come from
  // one random sequence, so an added or removed draw changes every record after it.
  void fill(MsgRecord& r, uint32_t id) {
    r.ID = id;
    r.SECTION = 1 + uint32_t(rng_() % 40);
    // About three messages in ten open a new thread; the first always does, as there is none to
    // join yet.
    if (liveThreads_.empty() || rng_() % 10 < 3) {
      uint32_t t = ++lastThread_;
      // At most 5000 threads stay open to replies. Beyond that a new thread takes the place of a
      // random one, which then receives no more messages.
      if (liveThreads_.size() < 5000) liveThreads_.push_back(t);
      else liveThreads_[rng_() % liveThreads_.size()] = t;
      r.THREAD = t;
      r.REF = 0;
    } else {
      r.THREAD = liveThreads_[rng_() % liveThreads_.size()];
      // Any earlier id, whatever its thread: id 10 gives 1 to 9. The test for id 1 avoids a
      // remainder by zero.
      r.REF = id > 1 ? 1 + uint32_t(rng_() % (id - 1)) : 0;
    }
    // Computed from the thread number alone, so all messages of a thread carry the same name and
    // stay together in ThreadKey. The product wraps at 32 bits: with 4000 names thread 1 gets
    // index 3761 and thread 2 index 226.
    r.THREADALPHA = names_[(r.THREAD * 2654435761u) % names_.size()];
    uint32_t from = person();
    // Person ids are the name index plus one, which leaves 0 free for the addressee "All".
    r.FROMID = from + 1;
    r.FROMALPHA = names_[from];
    if (rng_() % 4 == 0) {
      r.TOID = 0;
      r.TOALPHA = "All";
    } else {
      uint32_t to = person();
      r.TOID = to + 1;
      r.TOALPHA = names_[to];
    }
    long long i = id - 1;
    // With a million messages over 4383 days, id 500001 falls on day 500000 * 4383 / 1000000 =
    // 2191, plus 0 to 2. The added days let a later id have an earlier date, so DateKey does not
    // simply follow the ids.
    r.DATE = firstDay_ + int32_t(i * days_ / (total_ > 0 ? total_ : 1)) + int32_t(rng_() % 3);
    uint32_t m = rng_() % 100;
    // Of 100 values, 0 to 93 give mark 0, 94 to 98 give 1, and 99 gives 2.
    r.MARK = m < 94 ? 0 : m < 99 ? 1 : 2;
    r.SPARE = 0;
  }

 private:
  // Log-uniform over the people: a few write much, most write little.
  uint32_t person() {
    // With 4000 names, u = 0.5 gives exp(4.147) = 63.2, so index 62: half of the draws fall on the
    // first 63 people. The exponential is at least 1, so subtracting 1 cannot wrap, and the last
    // line guards against rounding at the upper end.
    double u = std::uniform_real_distribution<double>(0, 1)(rng_);
    auto p = uint32_t(std::exp(u * std::log(double(names_.size())))) - 1;
    return p < names_.size() ? p : uint32_t(names_.size() - 1);
  }

  // Must stay declared before names_: members are initialised in this order, and makeNames draws
  // from rng_.
  std::mt19937 rng_;
  std::vector<std::string> names_;
  long long total_;
  int32_t firstDay_, days_;
  uint32_t lastThread_ = 0;
  std::vector<uint32_t> liveThreads_;
};

// ---- measurements ------------------------------------------------------------

void addMessages(rt::RecordFile& file, MsgRecord& rec, long long total, long long perTransaction) {
  // Made before the span, so that inventing the names is not timed; the filling of each record is.
  MessageSource source(total);
  Span span;
  // Only the inner loop advances id, so perTransaction must be at least 1. Ten messages at four a
  // transaction are committed as 4, 4 and 2.
  for (long long id = 1; id <= total;) {
    check(rt::beginTransaction({&file}, 5), "begin transaction");
    for (long long i = 0; i < perTransaction && id <= total; ++i, ++id) {
      // Has to come before fill, which writes into rec, the buffer this file was opened on.
      file.clear();
      source.fill(rec, uint32_t(id));
      check(file.add(), "add");
    }
    check(rt::commitTransaction(), "commit");
  }
  double s = span.seconds();
  std::string what = "add (6 keys, " + std::to_string(perTransaction) + " per transaction)";
  report(what.c_str(), total, span, targetNote(s > 0 ? double(total) / s : 0, 30000));
}

// Walks a key from one end to the other and checks the order as it goes.
void walk(rt::RecordFile& file, MsgRecord& rec, int key, bool forward, long long expected) {
  const rt::Key& k = file.key(key);
  Span span;
  check(file.set(&k), "set");
  long long n = 0;
  uint32_t lastId = 0;
  int32_t lastDate = 0;
  bool ordered = true;
  while ((forward ? file.next() : file.previous()) == 0) {
    uint32_t id = rec.ID;
    int32_t date = rec.DATE;
    if (n > 0) {
      // Forward on IdKey (-ID): ids fall; on DateKey (-DATE,-ID): dates fall, then ids.
      bool after = key == kId ? id < lastId
                              : (date < lastDate || (date == lastDate && id < lastId));
      // "after" tells whether this record belongs later in a forward walk, so going backward it
      // must be false. Ids are unique, so there are no ties to allow for.
      if (after != forward) ordered = false;
    }
    lastId = id;
    lastDate = date;
    ++n;
  }
  // The loop stops on any error; only running out of records is the normal end.
  if (rt::errorCode() != rt::ErrRecordNotAvailable) die("walk");
  double s = span.seconds();
  std::string what = std::string("walk ") + k.decl().name + (forward ? " forward" : " backward");
  std::string extra = targetNote(s > 0 ? double(n) / s : 0, 1000000);
  // A wrong count or order is noted on the report line and does not stop the run.
  if (n != expected) extra += "  WRONG COUNT (expected " + std::to_string(expected) + ")";
  if (!ordered) extra += "  WRONG ORDER";
  report(what.c_str(), n, span, extra);
}

// Needs total of at least 1 and the ids 1 to total all present, as addMessages leaves them; a get
// that fails ends the program.
void getById(rt::RecordFile& file, MsgRecord& rec, long long total, long long gets) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<long long> pick(1, total);
  long long wrong = 0;
  Span span;
  for (long long i = 0; i < gets; ++i) {
    auto id = uint32_t(pick(rng));
    rec.ID = id;
    if (file.get(file.key(kId))) die("get");
    if (rec.ID != id) ++wrong;
  }
  double s = span.seconds();
  char extra[96];
  std::snprintf(extra, sizeof extra, "per get %.2f us%s", gets ? s * 1e6 / double(gets) : 0.0,
                wrong ? "  WRONG RECORDS" : "");
  report("get IdKey (random ids)", gets, span, extra);
}

// A word index: each message has a few to a few dozen words, word numbers
// log-uniform over a large vocabulary (common words are common).
void appendWords(const std::string& dir, long long total) {
  WordRecord rec{};
  rt::RecordFile file(wordDecl(), &rec);
  file.setName(dir + "/IDX201.TPS");
  check(file.create(), "create word file");
  check(file.open(), "open word file");
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> unit(0, 1);
  const double logVocabulary = std::log(300000.0);
  uint32_t sysid = 1;
  int left = 0;

  // Covers both the appending and the key build, for the target of the two together; span and
  // build time them singly.
  Span total_span;
  Span span;
  check(file.stream(), "stream");
  for (long long i = 1; i <= total; ++i) {
    // Each message gets 3 to 30 words. left starts at 0, so the first entry already moves sysid on
    // and the ids begin at 2.
    if (left == 0) {
      ++sysid;
      left = 3 + int(rng() % 28);
    }
    --left;
    rec.SYSID = sysid;
    // Gives 1 to just under 300000, and half of the entries fall on word numbers up to 547, the
    // square root of the vocabulary.
    rec.WORDID = uint32_t(std::exp(unit(rng) * logVocabulary));
    check(file.append(), "append");
    if (i % 100000 == 0) check(file.flush(), "flush");
  }
  // Buffered writing has to end before the keys are built from the appended records.
  check(file.endStream(), "end stream");
  report("append (2 keys pending)", total, span);

  Span build;
  check(file.buildKeys(), "build keys");
  report("build keys (2 keys)", total, build);

  double s = total_span.seconds();
  char extra[96];
  std::snprintf(extra, sizeof extra, "(target < 60 s: %s)  store %.1f MB", s < 60 ? "met" : "MISSED",
                fileMb(dir + "/vellamor.db"));
  report("append + build keys", total, total_span, extra);
  int64_t n = file.records();
  if (n != total)
    std::printf("WRONG COUNT: the word file holds %lld records\n", static_cast<long long>(n));
  file.close();
}

// ---- options --------------------------------------------------------------------

struct Options {
  // The usage text repeats these defaults and must be changed with them.
  std::string dir;
  long long records = 1000000;
  long long append = 10000000;
  long long gets = 100000;
  long long perTransaction = 400;
  bool keep = false;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: records_bench [DIR] [--records N] [--append N] [--gets N]"
               " [--per-transaction N] [--keep]\n"
               "  DIR        where the store files go (default: a fresh temporary directory)\n"
               "  --records  messages to add, walk and get from (default 1000000)\n"
               "  --append   word entries to append (default 10000000)\n"
               "  --gets     gets by key (default 100000)\n"
               "  --per-transaction  adds in one transaction (default 400)\n"
               "  --keep     keep the temporary directory\n");
  // Status 2 sets a wrong command line apart from a failed measurement, which exits with 1.
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read it again as an
    // option. Trailing characters ("10k") and negative numbers lead to usage().
    auto number = [&]() {
      if (i + 1 >= argc) usage();
      char* end = nullptr;
      long long v = std::strtoll(argv[++i], &end, 10);
      if (!end || *end || v < 0) usage();
      return v;
    };
    if (a == "--records") o.records = number();
    else if (a == "--append") o.append = number();
    else if (a == "--gets") o.gets = number();
    else if (a == "--per-transaction") o.perTransaction = number();
    else if (a == "--keep") o.keep = true;
    else if (a == "-h" || a == "--help") usage();
    else if (!a.empty() && a[0] == '-') usage();
    else if (o.dir.empty()) o.dir = a;
    else usage();
  }
  // Message ids are 32-bit, and a transaction of no records would keep addMessages looping
  // forever.
  if (o.records > 0xFFFFFFFFll || o.perTransaction < 1) usage();
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt = parse(argc, argv);
  bool temporary = opt.dir.empty();
  if (temporary) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "records_bench.XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so it needs the string's own
    // buffer.
    if (!::mkdtemp(tmpl.data())) {
      std::perror("records_bench: mkdtemp");
      return 1;
    }
    opt.dir = tmpl;
  } else {
    std::filesystem::create_directories(opt.dir);
  }
  // Separate directories give each part its own vellamor.db, so that each store's size is measured
  // alone.
  std::string msgDir = opt.dir + "/msg", wordDir = opt.dir + "/words";
  std::filesystem::create_directories(msgDir);
  std::filesystem::create_directories(wordDir);
  std::printf("records_bench: directory %s, %lld records, %lld gets, %lld appends\n",
              opt.dir.c_str(), opt.records, opt.gets, opt.append);

  {
    // Declared before the file that uses it as its buffer, so it is destroyed after it.
    MsgRecord rec;
    rt::RecordFile file(msgDecl(), &rec);
    file.setName(msgDir + "/IDX101.TPS");
    check(file.create(), "create message file");
    check(file.open(), "open message file");
    // With no records there is nothing to walk, and getById would have no id to pick.
    if (opt.records > 0) {
      addMessages(file, rec, opt.records, opt.perTransaction);
      std::printf("  message store %.1f MB\n", fileMb(msgDir + "/vellamor.db"));
      walk(file, rec, kDate, true, opt.records);
      walk(file, rec, kDate, false, opt.records);
      walk(file, rec, kId, true, opt.records);
      walk(file, rec, kId, false, opt.records);
      getById(file, rec, opt.records, opt.gets);
    }
    file.close();
  }
  if (opt.append > 0) appendWords(wordDir, opt.append);

  // Comes before the removal of the directory, so that the record layer is done with its files
  // when they are deleted.
  rt::shutdownRecords();
  if (temporary && !opt.keep) {
    std::error_code ec;
    std::filesystem::remove_all(opt.dir, ec);
  }
  return 0;
}
