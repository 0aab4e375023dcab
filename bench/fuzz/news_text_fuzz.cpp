// Fuzz target of the reader of plain-text news files (ReadNewsText): the
// first byte of each input picks the type ("VirtualAccess", "Agent News" or
// "Unix News", by its value modulo 3), the rest is one file, read from its
// first call to its end as the import reads it, the messages written to
// the temporary import files. A finding is a crash, a read outside a
// buffer or undefined behaviour (AddressSanitizer and
// UndefinedBehaviorSanitizer), a halt of the record layer, or a run that
// does not end.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target news_text_fuzz
//   mkdir -p build/fuzz/news-text-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/news_text_fuzz build/fuzz/news-text-corpus -max_total_time=600 -max_len=70000
// The first run writes its seeds (files of every type and layout) into the empty corpus directory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/fuzz/cabinet_fuzz.h"
#include "vmfil32/import/news_text.h"

namespace {

const char* const kTypes[] = {"VirtualAccess", "Agent News", "Unix News"};

std::vector<std::string> seeds() {
  const std::string article =
      "Newsgroups: comp.lang.c\nFrom: Dave <dave@example.org>\nSubject: Pointers\n"
      "Date: Wed, 7 Jan 1998 09:30:00 +0000\nMessage-ID: <p1@example.org>\n\nHow do pointers work?\n"
      "A soft=\n break, an =E9.\n";
  const std::string reply = "Newsgroups: comp.lang.c\nFrom: eve@example.com\nSubject: Re: Pointers\n"
                            "References: <p1@example.org>\nContent-Transfer-Encoding: quoted-printable\n\nok=3D\n";
  const std::string agent = "========\n" + article + "========\n" + reply + "========\n";
  const std::string crlf = fuzz::withCrLf(agent);
  const std::string fromLines = "From news@example.org Wed Jan  7 09:30:00 1998\n" + article +
                                "From news@example.org Wed Jan  7 09:31:00 1998\n" + reply;
  const std::string va = "==========\nCIS:PRINTF/S3_Laser #120345, from Joe, 300 chars, 05-Jan-98 10:00\n"
                         "Comment to 120300\n----------\nSubject: Toner smears\nFm: Joe Bloggs 76543,210\n"
                         "To: Ann Smith 71234,567\n\nThe toner smears.\n==========\n" + reply;
  return {std::string(1, '\1') + agent, std::string(1, '\2') + crlf, std::string(1, '\1') + fromLines,
          std::string(1, '\0') + va, std::string(1, '\1') + "========\nSubject: only a subject\n"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
  fuzz::prepareImport("Agent News");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ImportTypeName = kTypes[data[0] % 3];
  fuzz::openInput(data + 1, size - 1);
  fuzz::readToEnd(vm::import::ReadNewsText, size);
  return 0;
}
