// Fuzz target of a whole import: the first byte of each input picks the
// type ("Unix Mail", "Becky Mail" or "Agent Mail", by its value modulo 3)
// and whether the mailbox is imported twice (its value divided by 3 odd),
// the rest is one mailbox, imported through the import engine with the
// real readers and the storing pass into the mail database "Owner Mail",
// one batch a tick as the import window runs it, from the opening to the
// close. Afterwards the database must be sound by the store checker of the
// tests (each header with its text and each text with its header, the
// persons a mail names and the owner present, no carbon copy or alias
// that leads nowhere, every stored count equal to a recount), and it must
// hold as many mails more as the import counted new; imported again, every
// mail is a duplicate of one stored, so nothing is added. Every 64 inputs the
// database's messages and persons (all but the owner) go again. A finding
// is a crash, a read outside a buffer, undefined behaviour, a halt of the
// record layer, an import that has not ended after 100,000 ticks or
// stopped with a box, or a database that the checker or the count finds
// wrong (each problem and the input's boxes are printed first).
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target whole_import_fuzz
//   mkdir -p build/fuzz/import-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/whole_import_fuzz build/fuzz/import-corpus -max_total_time=600 -max_len=20000
// The first run writes its seeds (mail to and from the owner, carbon
// copies, a mail imported twice, encoded names and subjects) into the empty
// corpus directory; the corpus of unix_mbox_fuzz serves as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/fuzz/cabinet_fuzz.h"
#include "bench/import_bench.h"
#include "runtime/records/error.h"
#include "runtime/ui/message.h"
#include "tests/vmfil32/import/store_invariants.h"
#include "vmfil32/import/engine.h"
#include "vmfil32/import/freespace.h"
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

const char* const kTypes[] = {"Unix Mail", "Becky Mail", "Agent Mail"};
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
  return {std::string(1, '\0') + from + in + from + out + from + in,
          std::string(1, '\0') + from + bare + from + "From: a@b\nTo: a@b\nSubject: self\n\n",
          std::string(1, '\1') + in + "\n" + out, std::string(1, '\2') + out + "\n" + in};
}

// The program directory (fuzz::programDirectory) with the mail database
// "Owner Mail", its owner's addresses loaded.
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
  std::string none;
  uint8_t unused = 0;
  OwnAddr(OwnAddrLoad, d.id, none, unused, none);
}

int64_t mails() {
  storecheck::Open files(database().dirNumber);
  return Mail.records();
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

// One import of the request, from the opening to the close; its result.
uint8_t import() {
  bench::QuietHost host;
  vm::import::ImportEngine engine(host, vm::import::sourceReaders());
  engine.setStoring(std::make_unique<vm::import::StoringPass>());
  engine.open();
  engine.start();
  int ticks = 0;
  for (; ticks < kTicks && engine.state() != vm::import::StateIdle; ++ticks) engine.tick();
  if (ticks == kTicks) fail("the import has not ended after " + std::to_string(kTicks) + " ticks");
  const uint8_t result = engine.result();
  engine.close();
  return result;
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
  fuzz::writeFile(s.root + "/src/in.mbx", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  vm::import::clearImportRequest();
  ImportTypeName = kTypes[data[0] % 3];
  ImportMethod = SelectFiles;
  ImportDirectory = s.root + "/src";
  ImportFileNames = "in.mbx";
  ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;
  s.boxes->shown.clear();
  const int64_t before = mails();
  const uint8_t result = import();
  const int64_t added = mails() - before;
  if (added != ProgressNew)
    fail(std::to_string(added) + " mails added, " + std::to_string(ProgressNew) + " counted new");
  if (result != 1 && !(result == 2 && ProgressConverted == 0)) fail("import result " + std::to_string(result));
  if (data[0] / 3 % 2 == 1) {
    import();
    if (ProgressNew != 0 || mails() != before + added)
      fail("imported again, " + std::to_string(ProgressNew) + " mails were stored anew");
  }
  const std::vector<std::string> problems = storecheck::problems(storecheck::Check::Counts);
  for (const std::string& p : problems) std::fprintf(stderr, "problem: %s\n", p.c_str());
  if (!problems.empty()) fail("the database disagrees with the import");
  return 0;
}
