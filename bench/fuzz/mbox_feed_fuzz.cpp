// Differential fuzz target of the mailbox reader's threads (MailboxFeed):
// each input is one mailbox (read by its separator lines), converted twice,
// once by the reader alone and once with its messages read and prepared on
// two threads in slices of 64 bytes, so that slices end at every place of
// a message. Both must write the same records with the same texts (the
// first record that differs is written, as each wrote it, into the files
// feed-alone.bin and feed-threads.bin). A finding is a difference, a crash, a read outside a buffer, undefined
// behaviour or a data race the sanitizers see, or a halt of the record
// layer.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target mbox_feed_fuzz
//   mkdir -p build/fuzz/feed-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/mbox_feed_fuzz build/fuzz/feed-corpus -max_total_time=600 -max_len=20000
// The first run writes its seeds into the empty corpus directory; the
// corpus of unix_mbox_fuzz serves as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "bench/fuzz/cabinet_fuzz.h"
#include "vmfil32/import/mbox_feed.h"
#include "vmfil32/import/unix_mbox.h"
#include "vmfil32/store/import_writes.h"

namespace {

std::vector<std::string> seeds() {
  const std::string from = "From ann@example.org Wed Jan  7 09:30:00 1998\n";
  const std::string mail = "From: Ann <ann@example.org>\nTo: owner@example.com\nSubject: =?utf-8?Q?K=C3=B6ln?=\n"
                           "Date: Wed, 7 Jan 1998 09:30:00 +0100\nContent-Transfer-Encoding: quoted-printable\n\n"
                           "A soft=\n break.\n>From the start.\nFrom here on, text.\n";
  const std::string multipart = "From: bob@example.net\nTo: owner@example.com\nSubject: parts\nMIME-Version: 1.0\n"
                                "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\none\n"
                                "--b\nContent-Type: text/plain; charset=iso-8859-1\n\nt\xE9l\n--b--\n";
  const std::string crlf = fuzz::withCrLf(from + mail + from + multipart);
  return {from + mail + from + multipart + from + mail, crlf + crlf, from + mail + "\n" + from + "\n" + from + mail};
}

// Every record the conversion wrote, its import date and time left out.
std::vector<std::string> converted() {
  vm::writeOutTemporary();
  std::vector<std::string> out;
  NewHR.set();
  while (NewHR.next() == 0) {
    NHR.IMPDATE = NHR.IMPTIME = 0;
    out.push_back(std::string(reinterpret_cast<const char*>(&NHR), sizeof NHR) + NHR_MSGTEXT);
  }
  return out;
}

std::vector<std::string> convert(int threads, uint32_t counter) {
  NewHR.flush();
  NewHR.empty();
  vm::import::setMailboxFeedTuning({threads, 64});
  fuzz::setup().counter = counter;
  fuzz::readToEnd(vm::import::ReadUnixMbox, std::numeric_limits<std::size_t>::max());
  return converted();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
  fuzz::prepareImport("Unix Mail");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::openInput(data, size);
  const uint32_t counter = fuzz::setup().counter;
  const std::vector<std::string> alone = convert(0, counter);
  fuzz::reopenInput();
  const std::vector<std::string> threaded = convert(2, counter);
  if (alone != threaded) {
    std::fprintf(stderr, "the threads wrote %zu records, the reader alone %zu\n", threaded.size(), alone.size());
    for (std::size_t i = 0; i < alone.size() && i < threaded.size(); ++i)
      if (alone[i] != threaded[i]) {
        // The record and its text as each wrote it, to compare byte by byte.
        fuzz::writeFile("feed-alone.bin", alone[i]);
        fuzz::writeFile("feed-threads.bin", threaded[i]);
        std::fprintf(stderr, "record %zu differs: feed-alone.bin, feed-threads.bin\n", i);
        break;
      }
    std::abort();
  }
  return 0;
}
