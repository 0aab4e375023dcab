// Times the list engine on a file of a million records: the first page,
// Page Down, End, a seek by key values, a thumb drag and a refresh, by a
// numeric key, a date-and-time key and a text key without case.
//
//   listengine_bench [directory]
//
// With a directory the file is kept there and used again by the next run;
// without one it is made in a temporary directory and removed afterwards.
// Each operation should take well under 100 ms.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "runtime/records/recordfile.h"
#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "runtime/ui/listengine.h"
#include "runtime/ui/listkeys.h"

namespace {

// The count also decides whether a kept file is used again, as main compares it with records(). A
// change to setMessage alone leaves the count as it was, so a kept file must then be deleted by
// hand.
constexpr uint32_t kRecords = 1000000;
constexpr int kPage = 30;
constexpr int kRepeats = 20;

#pragma pack(push, 1)
// This is the record as the file stores it: recordSize is sizeof(Msg), and packing to one byte
// keeps padding out from between the fields.
struct Msg {
  uint32_t ID;
  rt::Str<10> NAME;
  int32_t DATE;
  int32_t TIME;
  uint8_t MARK;
};
#pragma pack(pop)

rt::FileDecl msgDecl() {
  rt::FileDecl d;
  d.label = "Msg";
  d.prefix = "MSG";
  d.recordSize = sizeof(Msg);
  d.fields = {RT_NUM(Msg, ID), RT_TEXT(Msg, NAME), RT_NUM(Msg, DATE), RT_NUM(Msg, TIME),
              RT_NUM(Msg, MARK)};
  // Key parts name their fields by position in d.fields, so {2, true}, {3, true} is DATE, then
  // TIME. Reordering the fields without these numbers would change what the keys sort by.
  d.keys = {{"IdKey", {{0, true}}, true, false},
            {"DateKey", {{2, true}, {3, true}}, false, false},
            {"NameKey", {{1, false}, {0, true}}, false, true}};
  return d;
}

// Values depend on the id alone, so each build gives the same data. Id 125 gets the name
// "Fisher125" (125 % 12 = 5), DATE 70002 and MARK 2. Fifty neighbouring ids share a date, and
// names recur after 12 * 997 = 11964 ids, so both keys hold many equal values.
void setMessage(Msg& m, uint32_t id) {
  static const char* const names[] = {"Adams", "baker", "Clark", "davis", "Evans", "Fisher",
                                      "green", "Hill", "Irwin", "jones", "King", "Lewis"};
  char name[11];
  std::snprintf(name, sizeof name, "%s%u", names[id % 12], static_cast<unsigned>(id % 997));
  m.ID = id;
  m.NAME = name;
  m.DATE = 70000 + static_cast<int32_t>(id / 50);
  m.TIME = static_cast<int32_t>((id * 7919u) % static_cast<uint32_t>(rt::kHundredthsPerDay));
  m.MARK = static_cast<uint8_t>(id % 3);
}

// Returns the first error, or 0. Here m must be the buffer the file was constructed with, since
// append() is given no record. The keys are built in one pass after the stream has ended.
int build(rt::RecordFile& file, Msg& m) {
  if (int e = file.create()) return e;
  if (int e = file.open()) return e;
  if (int e = file.stream()) return e;
  for (uint32_t id = 1; id <= kRecords; ++id) {
    file.clear();
    setMessage(m, id);
    if (int e = file.append()) return e;
  }
  if (int e = file.endStream()) return e;
  return file.buildKeys();
}

// Gives the mean time of a call. The calls run back to back on the same state, so twenty of Page
// Down go through successive pages.
double millis(const std::function<void()>& f, int repeats = 1) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) f();
  std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
  return d.count() / repeats;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::string dir;
  bool temporary = argc < 2;
  if (temporary) {
    // mkdtemp writes the final name over the X's, so dir is taken from tmpl only afterwards.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vmbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    dir = tmpl;
  } else {
    dir = argv[1];
    std::filesystem::create_directories(dir);
  }

  Msg m;
  rt::RecordFile file(msgDecl(), &m);
  file.setName(dir + "/MSG001.TPS");
  if (file.open() != 0 || file.records() != kRecords) {
    double t = millis([&] {
      if (build(file, m) != 0) {
        std::fprintf(stderr, "build: %s\n", rt::errorText().c_str());
        std::exit(1);
      }
    });
    std::printf("built %u records in %.0f ms\n", kRecords, t);
  }

  rt::ui::ListEngine engine;
  engine.setColumns({{"Id", 30, rt::ui::Picture::number(7)}, {"Name", 60, rt::ui::Picture::text(10)},
                     {"Date", 40, rt::ui::Picture::date("yyyy-mm-dd")},
                     {"Time", 20, rt::ui::Picture::time("hh:mm")}});
  engine.setPageSize(kPage);

  struct View {
    const char* name;
    int key;
    std::function<void()> seek;  // sets the record buffer's key values
  } views[] = {
      {"IdKey (number, descending)", 0, [&] { m.ID = kRecords / 3; }},
      {"DateKey (date and time, descending)", 1,
       [&] {
         // This is 80000, the date of ids 500000 to 500049, halfway through the file.
         m.DATE = 70000 + static_cast<int32_t>(kRecords / 100);
         rt::ui::setKeyBound(file.key(1).decl(), file.decl(), file.buffer(), 1, true);
       }},
      {"NameKey (text without case)", 2,
       [&] {
         // Stored names such as id 3993's are spelled "jones5"; the key's disregard of case lets
         // the capitals find them.
         m.NAME = "JONES5";
         rt::ui::setKeyBound(file.key(2).decl(), file.decl(), file.buffer(), 1, true);
       }},
  };
  bool slow = false;
  for (const View& v : views) {
    rt::ui::ListSource s;
    s.file = &file;
    s.key = &file.key(v.key);
    s.fill = [&](rt::ui::ListRow& row) {
      // The cells follow the order of setColumns.
      row.cells = {int64_t(m.ID), m.NAME.clip(), int64_t(m.DATE), int64_t(m.TIME)};
      return rt::ui::Fill::Take;
    };
    engine.setSource(s);
    // The order matters: Page Down starts from the first page, and Page Up from the last one that
    // End leaves.
    struct Op {
      const char* name;
      std::function<void()> run;
      int repeats;
    } ops[] = {
        {"first page", [&] { engine.fillFirst(); }, kRepeats},
        {"Page Down", [&] { engine.pageDown(); }, kRepeats},
        {"End", [&] { engine.fillLast(); }, kRepeats},
        {"Page Up", [&] { engine.pageUp(); }, kRepeats},
        {"seek by key values",
         [&] {
           // Filling a page leaves a record's values in the buffer, so they are cleared before the
           // view sets its own.
           file.clear();
           v.seek();
           engine.fillFromBuffer();
         },
         kRepeats},
        {"thumb to the middle", [&] { engine.scrollTo(0.5); }, kRepeats},
        {"scroll position", [&] { (void)engine.position(); }, kRepeats},
        {"refresh", [&] { engine.refresh(); }, kRepeats},
    };
    std::printf("%s\n", v.name);
    engine.fillFirst();
    for (const Op& op : ops) {
      double t = millis(op.run, op.repeats);
      // The limit applies to the mean: one call of 1500 ms among nineteen instant ones gives 75 ms
      // and passes.
      slow = slow || t >= 100;
      std::printf("  %-22s %8.2f ms%s\n", op.name, t, t >= 100 ? "  (slow)" : "");
    }
    // A page left short after the last operation also makes the exit code 1.
    if (engine.rows() != kPage) {
      std::fprintf(stderr, "  the page holds %d rows\n", engine.rows());
      slow = true;
    }
  }
  file.close();
  if (temporary) std::filesystem::remove_all(dir);
  return slow ? 1 : 0;
}
