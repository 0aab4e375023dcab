// Fuzz target of a whole import: the first byte of each input picks the
// type (its low seven bits modulo the table below: text mailboxes, mail and
// news stores, news files, forum captures, message tables and cabinets),
// whether the file is imported twice (the same bits divided by the table's
// length, odd), whether every database that then holds messages is merged
// into a new one (divided by twice the length, odd) and the kind chosen in
// the wizard for the captures and tables that do not tell (its top bit:
// mail, else forum messages); the rest is one file (a table with its memo
// file, an Eudora mailbox with its table of contents), imported through the
// import engine with the real readers and the storing pass, one batch a
// tick as the import window runs it, from the opening to the close: mail
// into the database "Owner Mail", forum messages and articles into the
// databases their forum or newsgroup names, which the import creates.
// Afterwards every database must be sound by the store checker of the tests
// (each header with its text and each text with its header, the persons,
// thread and section a header names and a mail database's owner present, no
// carbon copy or alias that leads nowhere, every stored count equal to a
// recount), and the databases must hold as many messages more as the import
// counted new (at most as many when forum messages or articles were stored:
// one stored again is counted too); imported again, every message is one
// stored (a duplicate mail, a forum message imported before, an article of
// a Message-ID stored), so nothing is added; merged into a new database,
// the source stays as it was and the new one holds every message of it (but
// mails skipped as duplicates). The databases the import or the merges
// created go after each input; every 64 inputs the messages and persons
// (all but the owner) of "Owner Mail" go too. A finding is a crash, a read
// outside a buffer, undefined behaviour, a halt of the record layer, an
// import or a merge that has not ended after 100,000 ticks or stopped with
// a box, or a database that the checker or the count finds wrong (each
// problem and the input's boxes are printed first).
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target whole_import_fuzz
//   mkdir -p build/fuzz/import-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/whole_import_fuzz build/fuzz/import-corpus -max_total_time=600 -max_len=20000
// The first run writes its seeds (mail to and from the owner, carbon
// copies, a mail imported twice, encoded names and subjects, articles with
// a reply, a small file of each mail and news store type (Eudora's also
// with the Eudora reader's seeds), the captures of tests/fixtures/capture,
// the tables of tests/fixtures/tables and the cabinet readers' seeds, each
// merged as well) into the empty corpus directory; the corpora of
// unix_mbox_fuzz, news_text_fuzz, capture_fuzz, table_fuzz and the cabinet
// readers' targets serve as well, given a first byte of this table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench/fuzz/cabinet_fuzz.h"
#include "bench/fuzz/reader_seeds.h"
#include "bench/import_bench.h"
#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "tests/vmfil32/import/mail_store_fixture.h"
#include "tests/vmfil32/import/news_fixture.h"
#include "tests/vmfil32/import/store_invariants.h"
#include "vmfil32/import/engine.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/merge.h"
#include "vmfil32/import/mergedef.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/storing.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/topic_files.h"

namespace {

// The types, each with a seed file of tests/fixtures/capture read as mail
// or as forum messages (nullptr: the seeds are written below). The input
// of a message table carries the table and its memo file (fuzz_files.h's
// two files), its seed the files of tests/fixtures/tables of that name; an
// Eudora input carries the mailbox's table of contents and the mailbox.
struct Type {
  const char* name;
  const char* seed = nullptr;
  bool mail = false;
  const char* table = nullptr;  // the seed's table, beside its memo file
  const char* memo = nullptr;
  bool toc = false;
};
const Type kTypes[] = {
    {"Unix Mail"}, {"Becky Mail"}, {"Agent Mail"}, {"Unix News"}, {"Agent News"}, {"VirtualAccess"},
    {"TAPCIS 6.x", "tapcis6_forum.txt"}, {"OzWin II", "ozwin2_forum.txt"},
    {"NavCIS Save format", "navcis_forum.sav"}, {"GoldenCompass", "goldencompass_forum.msg"},
    {.name = "Eudora", .toc = true}, {"IE Mail"}, {"Outlook Express Mail"}, {"Netscape Mail"}, {"Pegasus"},
    {"IE News"}, {"Outlook Express News"}, {"Netscape News"}, {"Gravity"},
    {"TAPCIS 5.x", "tapcis5_mail.txt", true}, {"OzCIS", "ozcis_mail.txt", true},
    {"AUTOSIG", "tapcis6_forum.txt"}, {"OzWin I", "ozwin2_forum.txt"},
    {"NavCIS 1.6x", nullptr, false, "navcis16.dbf", "navcis16.dbt"},
    {"NavCIS 1.7x-", nullptr, false, "navcis17.dbf", "navcis17.fpt"},
    {"CISCOMM", nullptr, true, "ciscomm_mail.dbf", "ciscomm_mail.dbt"},
    {"OUI", nullptr, true, "oui.dbf", "oui.fpt"},
    {"WinCIM"}, {"CompuServe 3.x"},
};
constexpr std::size_t kTypeCount = std::size(kTypes);
constexpr uint8_t kMailKind = 0x80;  // the top bit of the first byte
constexpr int kTicks = 100000;
constexpr int kInputsPerDatabase = 64;

// The mail database of the imports; fuzz::setup() holds the program directory and the boxes.
struct Database {
  uint32_t id = 0, dirNumber = 0, owner = 0;
  int inputs = 0;
};

Database& database() {
  static Database d;
  return d;
}

// The boxes of the input are printed first.
[[noreturn]] void fail(const std::string& what) {
  if (fuzz::setup().boxes)
    for (const rt::ui::MessageBox& box : fuzz::setup().boxes->shown)
      std::fprintf(stderr, "box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// The first byte of a seed of type `index`, imported twice or once.
std::string first(std::size_t index, bool twice, bool mail = false) {
  return std::string(1, static_cast<char>((index + (twice ? kTypeCount : 0)) | (mail ? kMailKind : 0)));
}

// The index of the type named `name`.
std::size_t index(std::string_view name) {
  for (std::size_t i = 0; i < kTypeCount; ++i)
    if (kTypes[i].name == name) return i;
  fail("no type " + std::string(name));
}

std::vector<std::string> seeds() {
  const std::string from = "From ann@example.org Wed Jan  7 09:30:00 1998\n";
  const std::string in = "From: Ann Smith <ann@example.org>\nTo: Owner <owner@example.com>\n"
                         "Cc: Bob <bob@example.net>, \"Dave, D.\" <d@example.org>, owner@example.com\n"
                         "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=\nDate: Wed, 7 Jan 1998 09:30:00 +0100\n\nHello,\nAnn\n";
  const std::string out = "From: Owner <owner@example.com>\nTo: =?utf-8?B?S8O2bG4=?= <k@example.de>\n"
                          "Subject: Re: notes\nDate: 8 Jan 1998 10:00 GMT\nMIME-Version: 1.0\n"
                          "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
                          "A soft=\n break, caf=E9.\n";
  const std::string bare = "Subject: no sender\n\ntext\n";
  const std::string article = "Newsgroups: comp.lang.c\nFrom: Dave <dave@example.org>\nSubject: Pointers\n"
                              "Date: Wed, 7 Jan 1998 09:30:00 +0000\nMessage-ID: <p1@example.org>\n\nHow?\n";
  const std::string reply = "Newsgroups: comp.lang.c,alt.test\nFrom: eve@example.com\nSubject: Re: Pointers\n"
                            "References: <p1@example.org>\nMessage-ID: <p2@example.org>\n\nLike this.\n";
  std::vector<std::string> all = {first(0, true) + from + in + from + out + from + in,
                                   first(0, false) + from + bare + from + "From: a@b\nTo: a@b\nSubject: self\n\n",
                                   first(1, false) + in + "\n" + out, first(2, true) + out + "\n" + in,
                                   first(3, true) + from + article + from + reply,
                                   first(4, false) + "========\n" + reply + "========\n" + article + "========\n"};
  const auto table = [](const std::string& name, const std::string& memo) {
    return fuzz::twoFiles(fuzz::fixtureText("tables/" + name), fuzz::fixtureText("tables/" + memo));
  };
  for (std::size_t i = 0; i < kTypeCount; ++i) {
    if (kTypes[i].seed)
      all.push_back(first(i, i % 2 == 0, kTypes[i].mail) +
                    fuzz::fixtureText(std::string("capture/") + kTypes[i].seed));
    if (kTypes[i].table) all.push_back(first(i, true, kTypes[i].mail) + table(kTypes[i].table, kTypes[i].memo));
  }
  all.push_back(first(index("CISCOMM"), false) + table("ciscomm_forum.dbf", "ciscomm_forum.dbt"));
  for (const std::string& input : fuzz::eudoraSeeds()) all.push_back(first(index("Eudora"), true) + input);
  all.push_back(first(index("Eudora"), true) + fuzz::twoFiles("", importtest::mailStoreBytes("Eudora", "fuzz")));
  for (const char* type : {"IE Mail", "Outlook Express Mail", "Netscape Mail", "Pegasus"})
    all.push_back(first(index(type), true) + importtest::mailStoreBytes(type, "fuzz"));
  const std::vector<newstest::Article> thread = {
      {"<a1@example.org>", "", "comp.test", "First", "Ann <ann@example.org>", "one\ntwo\n"},
      {"<b1@example.org>", "<x@example.org> <a1@example.org>", "comp.test,alt.test", "Re: First",
       "Bob <bob@example.org>", "> one\nthree\n"}};
  for (const char* type : {"IE News", "Outlook Express News", "Netscape News", "Gravity"})
    all.push_back(first(index(type), true) + newstest::newsFile(type, thread));
  for (const std::string& cabinet : fuzz::cimCabinetSeeds()) all.push_back(first(index("WinCIM"), true) + cabinet);
  for (const std::string& cabinet : fuzz::cs3CabinetSeeds())
    all.push_back(first(index("CompuServe 3.x"), true) + cabinet);
  all.push_back(first(index("NavCIS Save format"), true, true) + fuzz::fixtureText("capture/navcis_mail.sav"));
  for (std::size_t i = 0, n = all.size(); i < n; ++i) {  // each merged too
    all.push_back(all[i]);
    all.back()[0] = static_cast<char>(all[i][0] + 2 * kTypeCount);
  }
  return all;
}

// The program directory (fuzz::programDirectory) with the mail database
// "Owner Mail".
void prepare() {
  fuzz::programDirectory();
  rt::ui::setHaltHandler([](const std::string& text) { fail("halt: " + text); });
  vm::setTickBudgetMilliseconds(0);
  vm::import::setFreeSpaceSource([](const std::string&) {
    return std::optional<vm::import::RawSpace>(vm::import::RawSpace{uint64_t{1} << 34, uint64_t{1} << 35});
  });
  Forums.clear();
  FOR.DESCRIPTION = "Owner Mail";
  FOR.MAILADDRESS = "owner@example.com";
  uint32_t next = NextDirNumber;
  if (vm::addMailDatabase(next) != 1) fail("no mail database");
  NextDirNumber = next;
  Database& d = database();
  d.id = FOR.ID;
  d.dirNumber = FOR.DIRNUMBER;
  d.owner = FOR.PERSONID;
}

// The messages of every database.
int64_t messages() {
  int64_t n = 0;
  for (const ForumsRecord& db : storecheck::rows<ForumsRecord>(Forums)) n += storecheck::headers(db).size();
  return n;
}

// The databases of the list: "Owner Mail" and those the last import created.
std::size_t databases() { return storecheck::rows<ForumsRecord>(Forums).size(); }

// Every database but "Owner Mail" goes: those the last import created.
void removeCreated() {
  const std::string saved = Mem.Dirnamn.clip();
  for (const ForumsRecord& db : storecheck::rows<ForumsRecord>(Forums)) {
    if (uint32_t{db.ID} == database().id) continue;
    Mem.ForumNumber = db.ID;
    Mem.Dirnamn = "F" + std::to_string(uint32_t{db.DIRNUMBER});
    if (DeleteDatabase() != 1) fail("database " + db.DESCRIPTION.clip() + " not removed");
  }
  Mem.Dirnamn = saved;
}

// The database's messages and every person but its owner go; the owner's
// counts and the database's message count are 0 again.
void emptyDatabase() {
  const Database& d = database();
  {
    storecheck::Open files(d.dirNumber);
    for (rt::RecordFile* f : {&Mail, &MsgText, &CCRFile, &SIndex, &PLINK})
      if (f->empty() != rt::NoError) fail("not emptied: " + rt::errorText());
    for (const PersonRecord& p : storecheck::rows<PersonRecord>(Person)) {
      Person.clear();
      PER.PERSONID = p.PERSONID;
      if (Person.get(PER_PersonKey) != rt::NoError) fail("no person");
      if (uint32_t{p.PERSONID} != d.owner) {
        if (!UppDat(Person, UpdDelete, UpdRelease)) fail("person not deleted");
        continue;
      }
      PER.FROMCOUNT = PER.TOCOUNT = 0;
      if (!UppDat(Person, UpdPut, UpdRelease)) fail("owner not written");
    }
  }
  Forums.clear();
  FOR.ID = d.id;
  if (Forums.get(FOR_ForumKey) != rt::NoError) fail("no database row");
  FOR.MSGCOUNT = 0;
  if (!UppDat(Forums, UpdPut, UpdRelease)) fail("database row not written");
}

// Writes the input's source file (a message table with its memo file
// under both memo names, a mailbox with its table of contents) into the
// source directory; its name.
std::string writeSource(const Type& type, const uint8_t* data, std::size_t size) {
  const std::string dir = fuzz::setup().root + "/src/";
  if (!type.table && !type.toc) {
    fuzz::writeFile(dir + "in.mbx", std::string_view(reinterpret_cast<const char*>(data), size));
    return "in.mbx";
  }
  const fuzz::TwoFiles files = fuzz::splitTwoFiles(data, size);
  if (type.toc) {
    fuzz::writeFile(dir + "in.toc", files.first);
    fuzz::writeFile(dir + "in.mbx", files.second);
    return "in.mbx";
  }
  fuzz::writeFile(dir + "in.dbf", files.first);
  for (const char* memo : {"in.dbt", "in.fpt"}) fuzz::writeFile(dir + memo, files.second);
  return "in.dbf";
}

// Ticks the started job (an import or a merge) until it is in its idle
// state `idle`, as its window's timer does; at most kTicks ticks.
template <typename Engine, typename State>
void runToIdle(Engine& engine, State idle, const char* what) {
  int ticks = 0;
  for (; ticks < kTicks && engine.state() != idle; ++ticks) engine.tick();
  if (ticks == kTicks) fail(std::string("the ") + what + " has not ended after " + std::to_string(kTicks) + " ticks");
}

// One import of the request, from the opening to the close; its result.
uint8_t import() {
  bench::QuietHost host;
  vm::import::ImportEngine engine(host, vm::import::sourceReaders());
  engine.setStoring(std::make_unique<vm::import::StoringPass>());
  engine.open();
  engine.start();
  runToIdle(engine, vm::import::StateIdle, "import");
  const uint8_t result = engine.result();
  engine.close();
  return result;
}

struct QuietMergeHost : vm::import::MergeEngine::Host {
  void postToDialog(int) override {}
  void postToSelf(int) override {}
  void runTimer(bool) override {}
  void showCounters() override {}
  void showMerging() override {}
  void jobEnded() override {}
};

// A new, empty database of the kind of `source`, for a merge into it.
ForumsRecord mergeTarget(const ForumsRecord& source) {
  Forums.clear();
  FOR.DESCRIPTION = "Merge of " + std::to_string(uint32_t{source.ID});
  uint8_t added = 0;
  if (source.TYPE == KindMail) {
    FOR.MAILADDRESS = "target@example.net";
    uint32_t next = NextDirNumber;
    added = vm::addMailDatabase(next);
    NextDirNumber = next;
  } else {
    added = vm::addForumDatabase(source.TYPE);
  }
  if (added != 1) fail("no merge target");
  return FOR;
}

// Merges `source` into a new database of its kind, one batch a tick as the
// merge window runs it. The source must be as it was; the target must hold
// every message of the source but the mails skipped as duplicates, and what
// the merge counted stored (at most as much for forum messages and
// articles, one stored again being counted too).
void mergeIntoNew(const ForumsRecord& source) {
  const std::set<uint32_t> held = storecheck::headers(source);
  const ForumsRecord target = mergeTarget(source);
  MergeDefinition d;
  d.SAVEFFORUMNO = source.ID;
  d.FORUMFROM = source.DESCRIPTION;
  d.TYPEFROM = source.TYPE;
  d.SAVETFORUMNO = target.ID;
  d.FORUMTO = target.DESCRIPTION;
  d.TYPETO = target.TYPE;
  if (target.TYPE == KindMail) d.ADDRESSTO = target.MAILADDRESS;
  MergeDef(MergeDefStore, sizeof d, d);
  QuietMergeHost host;
  {
    vm::import::MergeEngine engine(host);
    if (!engine.open()) fail("merge refused");
    engine.start();
    runToIdle(engine, vm::import::MergeIdle, "merge");
    engine.close();
  }
  if (storecheck::headers(source) != held) fail("the merge changed its source");
  const std::size_t merged = storecheck::headers(target).size();
  if (source.TYPE == KindMail ? merged != ProgressNew : merged > ProgressNew)
    fail(std::to_string(merged) + " messages merged, " + std::to_string(ProgressNew) + " counted new");
  // A mail that meets one merged before as a duplicate is skipped: two
  // mails of the source that differ only in the person on the owner's side
  // are one in the target, where that side is the target's owner.
  if (merged + (source.TYPE == KindMail ? ProgressSkipped : 0) != held.size())
    fail(std::to_string(merged) + " messages merged and " + std::to_string(ProgressSkipped) + " skipped of the " +
         std::to_string(held.size()) + " of the source");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
  prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzz::ImportSetup& s = fuzz::setup();
  if (++database().inputs % kInputsPerDatabase == 0) emptyDatabase();
  const std::size_t pick = data[0] & 0x7F;
  const Type& type = kTypes[pick % kTypeCount];
  const std::string source = writeSource(type, data + 1, size - 1);
  vm::import::clearImportRequest();
  ImportTypeName = type.name;
  ImportTargetKind = data[0] & kMailKind ? 2 : 1;
  ImportTargetName = data[0] & kMailKind ? "Owner Mail" : "Fuzz Forum";  // of the types that name it
  ImportMethod = SelectFiles;
  ImportDirectory = s.root + "/src";
  ImportFileNames = source;
  ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;
  s.boxes->shown.clear();
  std::string none;
  uint8_t unused = 0;
  OwnAddr(OwnAddrLoad, database().id, none, unused, none);  // as the wizard does for each import
  const int64_t before = messages();
  const uint8_t result = import();
  const int64_t added = messages() - before;
  // A forum message or an article stored again is counted new too (its
  // number or Message-ID met twice), but adds nothing.
  const bool mailOnly = databases() == 1;
  if (mailOnly ? added != ProgressNew : added > ProgressNew)
    fail(std::to_string(added) + " messages added, " + std::to_string(ProgressNew) + " counted new");
  if (result != 1 && !(result == 2 && ProgressConverted == 0)) fail("import result " + std::to_string(result));
  if (pick / kTypeCount % 2 == 1) {
    import();
    if ((mailOnly && ProgressNew != 0) || messages() != before + added)
      fail("imported again, " + std::to_string(ProgressNew) + " messages were stored anew");
  }
  if (pick / kTypeCount / 2 % 2 == 1)
    for (const ForumsRecord& db : storecheck::rows<ForumsRecord>(Forums))
      if (!storecheck::headers(db).empty()) mergeIntoNew(db);
  const std::vector<std::string> problems = storecheck::problems(storecheck::Check::Counts);
  for (const std::string& p : problems) std::fprintf(stderr, "problem: %s\n", p.c_str());
  if (!problems.empty()) fail("the databases disagree with the import");
  removeCreated();
  return 0;
}
