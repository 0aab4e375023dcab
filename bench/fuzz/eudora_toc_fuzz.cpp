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
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/cabinet_fuzz.h"
#include "vmfil32/import/eudora.h"

namespace {

std::string le32(uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return b;
}

// The input of a table and a mailbox.
std::string input(const std::vector<uint32_t>& offsets, const std::string& mailbox) {
  std::string toc = "Version 1" + std::string(95, '\0');
  for (uint32_t offset : offsets) {
    std::string entry = std::string(10, '\x01') + std::string(6, '\xFF') + std::string(32, '\0') + le32(offset);
    entry.resize(218, '\0');
    toc += entry;
  }
  return fuzz::twoFiles(toc, mailbox);
}

std::vector<std::string> seeds() {
  const std::string first =
      "From ???@??? Thu Oct 03 14:31:00 1996\r\nDate: Thu, 3 Oct 1996 14:31 +0100\r\n"
      "From: =?ISO-8859-1?Q?Andr=E9?= <a@example.org>\r\nSubject: hi\r\n\r\ntext\r\n"
      "From ???@??? Fri Oct 04 10:00:00 1996\r\nquoted\r\n";
  const std::string second = "From ???@??? Sat Oct 05 09:15:30 1996\r\nTo: Zoe <z@example.org>(X)\r\n\r\nsent\r\n";
  const uint32_t at = static_cast<uint32_t>(first.size());
  return {input({0, at}, first + second), input({0}, first + second), input({0, at, 90000}, first + second),
          input({}, first + second).substr(0, 60)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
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
