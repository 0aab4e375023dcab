// Fuzz target of the dBase-style table reader (rt::DbfTable) on a table
// and its memo file: each input is a table and a memo file, the first two
// bytes giving the table's length (the rest, as far as it goes), the memo
// written under both memo names (".dbt" and ".fpt"). Every record is read
// one after the other and by its number, and every field through every
// accessor, memos included. A finding is a crash, a read outside a buffer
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
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/records/dbf.h"

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string seed(const std::string& table, const std::string& memo) {
  std::string s;
  s += static_cast<char>(table.size() & 0xFF);
  s += static_cast<char>(table.size() >> 8);
  return s + table + memo;
}

void writeSeeds(int argc, char** argv) {
  const std::string dir = std::string(VM_FIXTURES) + "/dbf/";
  const std::vector<std::vector<const char*>> pairs = {
      {"db3.dbf", "db3.dbt"}, {"db4.dbf", "db4.dbt"}, {"fox.dbf", "fox.fpt"}, {"vfp.dbf", "vfp.fpt"}, {"plain.dbf"}};
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path out(argv[i]);
    if (argv[i][0] == '-' || !std::filesystem::is_directory(out) || !std::filesystem::is_empty(out)) continue;
    int n = 0;
    for (const auto& p : pairs)
      std::ofstream(out / ("seed" + std::to_string(n++)), std::ios::binary)
          << seed(fileText(dir + p[0]), p.size() > 1 ? fileText(dir + p[1]) : std::string());
    return;
  }
}

std::string gDir;

void write(const std::string& name, const uint8_t* data, std::size_t size) {
  std::ofstream(gDir + "/" + name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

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
  writeSeeds(*argc, *argv);
  gDir = "/dev/shm/vmfuzz-dbf-XXXXXX";
  if (!mkdtemp(gDir.data())) std::abort();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t tableSize = std::min<std::size_t>(data[0] | (std::size_t{data[1]} << 8), size - 2);
  write("t.dbf", data + 2, tableSize);
  write("t.dbt", data + 2 + tableSize, size - 2 - tableSize);
  write("t.fpt", data + 2 + tableSize, size - 2 - tableSize);
  rt::DbfTable table;
  if (table.open(gDir + "/t.dbf") == 0) readAll(table);
  return 0;
}
