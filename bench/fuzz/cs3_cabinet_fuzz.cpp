// Fuzz target of the reader of the CompuServe 3.x cabinet (ReadCs3Cabinet):
// each input is one cabinet, checked (mode 199), passed over once (171)
// and converted (99) as the import calls the reader. A finding is a crash,
// a read outside a buffer or undefined behaviour (AddressSanitizer and
// UndefinedBehaviorSanitizer), a halt of the record layer, or a pass that
// takes more calls than its bounds allow (a tenth of the file, at most
// 50000 bytes, per call of the first pass; nine objects per call of the
// conversion).
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target cs3_cabinet_fuzz
//   mkdir -p build/fuzz/cs3-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/cs3_cabinet_fuzz build/fuzz/cs3-corpus -max_total_time=600 -max_len=70000
// The first run writes its seeds (small and block-crossing cabinets) into the empty corpus directory.
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/cabinet_fuzz.h"
#include "bench/fuzz/reader_seeds.h"
#include "vmfil32/import/cs3_cabinet.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, fuzz::cs3CabinetSeeds());
  fuzz::prepareImport("CompuServe 3.x");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vm::import;
  fuzz::openInput(data, size);
  fuzz::ImportSetup& s = fuzz::setup();
  double progress = 0;
  uint8_t mode = ModeFirstCall;
  if (ReadCs3Cabinet(mode, s.targets, s.counter, progress) == ReaderDone) return 0;
  const std::size_t passCalls = 12 + size / 50000;
  std::size_t calls = 0;
  do {
    check(++calls <= passCalls);
    mode = ModeFirstPass;
  } while (ReadCs3Cabinet(mode, s.targets, s.counter, progress) != ReaderDone);
  const std::size_t conversionCalls = 2 + size / 122 / 9;
  calls = 0;
  do {
    check(++calls <= conversionCalls);
    check(progress <= static_cast<double>(size));
    mode = ModeContinue;
  } while (ReadCs3Cabinet(mode, s.targets, s.counter, progress) != ReaderDone);
  return 0;
}
