// Fuzz target of the Eudora mailbox reader (ReadEudoraMbx) with the binary
// table of contents beside the mailbox (ScanTocMarks): each input is a
// table and a mailbox, the first two bytes giving the table's length (the
// rest, as far as it goes), read as the import calls the reader: checked
// (mode 199, which reads the table) and converted (99). A finding is a
// crash, a read outside a buffer or undefined behaviour (AddressSanitizer
// and UndefinedBehaviorSanitizer), a halt of the record layer, or a
// mailbox that takes more calls than it has bytes.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target eudora_toc_fuzz
//   mkdir -p build/fuzz/eudora-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/eudora_toc_fuzz build/fuzz/eudora-corpus -max_total_time=600 -max_len=70000
// The first run writes its seeds (mailboxes with fitting and broken tables) into the empty corpus directory.
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/cabinet_fuzz.h"
#include "bench/fuzz/reader_seeds.h"
#include "vmfil32/import/eudora.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, fuzz::eudoraSeeds());
  fuzz::prepareImport("Eudora");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::TwoFiles files = fuzz::splitTwoFiles(data, size);
  // The mailbox is src/in.msg: its table is src/in.toc.
  fuzz::writeFile(fuzz::setup().root + "/src/in.toc", files.first);
  fuzz::openInput(reinterpret_cast<const uint8_t*>(files.second.data()), files.second.size());
  fuzz::readToEnd(vm::import::ReadEudoraMbx, size);
  return 0;
}
