// Fuzz target of the readers of message tables (the dBase-style tables of
// "NavCIS 1.6x", "NavCIS 1.7x-", "CISCOMM" and "OUI" with their memo
// files): the first byte of each input picks the type (its low bits,
// modulo four) and the kind chosen in the wizard (its top bit: mail, else
// forum messages); the rest carries the table and its memo file (written
// under both memo names, ".dbt" and ".fpt") as fuzz_files.h's two files.
// Every record the table claims is read and converted as the import engine
// steps through it. A finding is a crash, a read outside a buffer or
// undefined behaviour (AddressSanitizer and UndefinedBehaviorSanitizer), or
// a halt of the record layer.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target table_fuzz
//   mkdir -p build/fuzz/table-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/table_fuzz build/fuzz/table-corpus -max_total_time=600 -max_len=30000
// The first run writes its seeds (the tables of tests/fixtures/tables with
// their memo files) into the empty corpus directory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/fuzz/cabinet_fuzz.h"
#include "vmfil32/import/readers.h"

namespace {

struct Type {
  const char* name;
  const char* table;  // the seed's files in tests/fixtures/tables
  const char* memo;
  bool mail;
};
const Type kTypes[] = {
    {"NavCIS 1.6x", "navcis16.dbf", "navcis16.dbt", false},
    {"NavCIS 1.7x-", "navcis17.dbf", "navcis17.fpt", false},
    {"CISCOMM", "ciscomm_forum.dbf", "ciscomm_forum.dbt", false},
    {"OUI", "oui.dbf", "oui.fpt", true},
};
constexpr std::size_t kTypeCount = std::size(kTypes);

std::string seed(std::size_t type, bool mail, const std::string& table, const std::string& memo) {
  return std::string(1, static_cast<char>(type | (mail ? 0x80 : 0))) +
         fuzz::twoFiles(fuzz::fixtureText("tables/" + table), fuzz::fixtureText("tables/" + memo));
}

std::vector<std::string> seeds() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < kTypeCount; ++i) out.push_back(seed(i, kTypes[i].mail, kTypes[i].table, kTypes[i].memo));
  out.push_back(seed(2, true, "ciscomm_mail.dbf", "ciscomm_mail.dbt"));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
  fuzz::prepareImport("OUI");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vm::import;
  if (size == 0) return 0;
  ImportTypeName = kTypes[fuzz::typeAndKind(data[0], kTypeCount)].name;
  const fuzz::TwoFiles files = fuzz::splitTwoFiles(data + 1, size - 1);
  // The table as the open source file, which starts the temporary files
  // afresh now and then; the reader opens the table itself.
  fuzz::openInput(reinterpret_cast<const uint8_t*>(files.first.data()), files.first.size());
  RawFile.close();
  fuzz::ImportSetup& s = fuzz::setup();
  const std::string base = s.root + "/src/in";
  fuzz::writeFile(base + ".dbf", files.first);
  for (const char* memo : {".dbt", ".fpt"}) fuzz::writeFile(base + memo, files.second);
  const std::unique_ptr<SourceReader> reader = readerFor(ImportTypeName.clip());
  if (!reader || reader->shape() != SourceShape::Table) std::abort();
  vm::SourceFile& file = reader->file();
  if (file.open(base + ".dbf") != 0) return 0;
  const int64_t records = reader->records();
  for (int64_t read = 0; read < records; ++read)
    if (reader->nextRecord() == 0) reader->convertRecord(s.targets, s.counter);
  file.close();
  return 0;
}
