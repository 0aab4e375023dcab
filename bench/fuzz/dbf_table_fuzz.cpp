// Fuzz target of the dBase-style table reader (rt::DbfTable) on a table
// and its memo file: each input carries a table and a memo file as
// fuzz_files.h's two files, the memo written under both memo names (".dbt"
// and ".fpt"). Every record is read one after the other and by its number,
// and every field through every accessor, memos included. A finding is a crash, a read outside a buffer
// or undefined behaviour (AddressSanitizer and UndefinedBehaviorSanitizer),
// or a memo longer than its limit.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target dbf_table_fuzz
//   mkdir -p build/fuzz/dbf-corpus
//   build/fuzz/bench/fuzz/dbf_table_fuzz build/fuzz/dbf-corpus -max_total_time=600 -max_len=20000
// The first run writes its seeds (the tables of tests/fixtures/dbf: dBase
// III and IV, FoxPro and Visual FoxPro, with their memo files) into the
// empty corpus directory.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/fuzz/fuzz_files.h"
#include "runtime/records/dbf.h"

namespace {

std::vector<std::string> seeds() {
  const std::vector<std::vector<std::string>> pairs = {
      {"db3.dbf", "db3.dbt"}, {"db4.dbf", "db4.dbt"}, {"fox.dbf", "fox.fpt"}, {"vfp.dbf", "vfp.fpt"}, {"plain.dbf"}};
  std::vector<std::string> out;
  for (const auto& p : pairs)
    out.push_back(fuzz::twoFiles(fuzz::fixtureText("dbf/" + p[0]), p.size() > 1 ? fuzz::fixtureText("dbf/" + p[1]) : ""));
  return out;
}

std::string gDir;

void readAll(rt::DbfTable& t) {
  constexpr std::size_t kLimit = 3000;
  const int64_t records = std::min<int64_t>(t.storedRecords() + 2, 2000);
  for (int64_t n = 0; n < records && t.next(); ++n) {
    t.deleted();
    for (int f = 0; f < t.fieldCount(); ++f) {
      t.text(f);
      t.number(f);
      t.date(f);
      t.logical(f);
      t.memoPointer(f);
      if (t.memo(f, kLimit).size() > kLimit) {
        std::fprintf(stderr, "a memo longer than its limit\n");
        std::abort();
      }
    }
  }
  t.read(1);
  t.read(t.recordCount());
  t.read(records + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
  gDir = "/dev/shm/vmfuzz-dbf-XXXXXX";
  if (!mkdtemp(gDir.data())) std::abort();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::TwoFiles files = fuzz::splitTwoFiles(data, size);
  fuzz::writeFile(gDir + "/t.dbf", files.first);
  fuzz::writeFile(gDir + "/t.dbt", files.second);
  fuzz::writeFile(gDir + "/t.fpt", files.second);
  rt::DbfTable table;
  if (table.open(gDir + "/t.dbf") == 0) readAll(table);
  return 0;
}
