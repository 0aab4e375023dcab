// Fuzz target of the reader of WinCIM, DOSCIM and CSNav cabinet files
// (ReadCimCabinet): each input is one file, read whole as the import reads
// it, the messages written to the temporary import files. A finding is a
// crash, a read outside a buffer or undefined behaviour (AddressSanitizer
// and UndefinedBehaviorSanitizer), a halt of the record layer, or a run
// that does not end.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target cim_cabinet_fuzz
//   mkdir -p build/fuzz/cim-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/cim_cabinet_fuzz build/fuzz/cim-corpus -max_total_time=600 -max_len=70000
// The first run writes its seeds (one file of each kind) into the empty corpus directory.
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/cabinet_fuzz.h"
#include "bench/fuzz/reader_seeds.h"
#include "vmfil32/import/cim_cabinet.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, fuzz::cimCabinetSeeds());
  fuzz::prepareImport("WinCIM");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::openInput(data, size);
  vm::import::ReadCimCabinet(fuzz::setup().targets, fuzz::setup().counter);
  return 0;
}
