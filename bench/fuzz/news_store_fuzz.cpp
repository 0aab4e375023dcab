// Fuzz target of the reader of IE News and Outlook Express News stores
// (ReadIeNews): each input is one store, read from its first call to its
// end as the import reads it, the articles written to the temporary import
// files. A finding is a crash, a read outside a buffer or undefined
// behaviour (AddressSanitizer and UndefinedBehaviorSanitizer), a halt of
// the record layer, or a run that does not end.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target news_store_fuzz
//   mkdir -p build/fuzz/news-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/news_store_fuzz build/fuzz/news-corpus -max_total_time=600 -max_len=70000
// The first run writes its seeds (stores of several shapes) into the empty corpus directory.
#include <cstddef>
#include <cstdint>

#include "bench/fuzz/cabinet_fuzz.h"
#include "tests/vmfil32/import/news_fixture.h"
#include "vmfil32/import/news_store.h"

namespace {

std::vector<std::string> seeds() {
  using newstest::Article;
  const std::vector<Article> thread = {
      {"<a1@example.org>", "", "comp.test", "First", "Ann <ann@example.org>", "one\ntwo\n"},
      {"<b1@example.org>", "<x@example.org> <a1@example.org>", "comp.test,alt.test", "Re: First",
       "Bob <bob@example.org>", "> one\nthree\n"},
  };
  std::string noLines = newstest::articleText(thread[0]);
  noLines.erase(noLines.find("Lines:"), 10);
  const std::string record = newstest::indexRecord("<c1@example.org>", "Third", "Cy", "", "alt.test");
  return {newstest::newsFile("IE News", thread), record + noLines + newstest::filler(6) + record,
          record.substr(0, 40), newstest::newsFile("Netscape News", thread)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
  fuzz::prepareImport("IE News");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::openInput(data, size);
  fuzz::ImportSetup& s = fuzz::setup();
  uint8_t mode = vm::import::ModeFirstCall;
  double progress = 0;
  vm::import::ReadIeNews(mode, s.targets, s.counter, progress);
  do mode = vm::import::ModeContinue;
  while (vm::import::ReadIeNews(mode, s.targets, s.counter, progress) == vm::import::ReaderMore);
  return 0;
}
