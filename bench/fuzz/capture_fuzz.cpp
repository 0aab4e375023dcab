// Fuzz target of the readers of capture texts and of the other text
// sources read as a stream: the first byte of each input picks the source
// type (its low bits, modulo the table below) and the kind chosen in the
// wizard for the captures that do not tell (its top bit: mail, else forum
// messages); the rest is one file, read as the import engine reads it
// (the first call, the format check, the capture's sniff and the file
// opened again, then every continuing call to the end). A finding is a
// crash, a read outside a buffer or undefined behaviour (AddressSanitizer
// and UndefinedBehaviorSanitizer), a halt of the record layer, or a file
// that takes more calls than it has bytes.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target capture_fuzz
//   mkdir -p build/fuzz/capture-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/capture_fuzz build/fuzz/capture-corpus -max_total_time=600 -max_len=70000
// The first run writes its seeds (the capture files of tests/fixtures/capture,
// a Pegasus folder and Gravity articles) into the empty corpus directory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/fuzz/cabinet_fuzz.h"
#include "vmfil32/import/filetypes.h"
#include "vmfil32/import/readers.h"

namespace {

struct Type {
  const char* name;
  const char* seed;  // a file of tests/fixtures/capture, or nullptr (written below)
  bool mail;         // the seed is read as mail
};
const Type kTypes[] = {
    {"TAPCIS 5.x", "tapcis5_mail.txt", true},
    {"TAPCIS 6.x", "tapcis6_forum.txt", false},
    {"AUTOSIG", "tapcis6_forum.txt", false},
    {"OzWin I", "ozwin2_forum.txt", false},
    {"OzWin II", "ozwin2_forum.txt", false},
    {"OzCIS", "ozcis_mail.txt", true},
    {"NavCIS Save format", "navcis_forum.sav", false},
    {"NavCIS Save format", "navcis_mail.sav", true},
    {"GoldenCompass", "goldencompass_forum.msg", false},
    {"Pegasus", nullptr, true},
    {"Gravity", nullptr, false},
};
constexpr std::size_t kTypeCount = std::size(kTypes);

std::string ownText(std::string_view type) {
  const std::string mail = "From: Ann <ann@example.org>\r\nTo: owner@example.com\r\nSubject: =?utf-8?Q?K=C3=B6ln?=\r\n"
                           "Date: 7 Jan 1998 09:30:00 +0100\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                           "A soft=\r\n break.\r\n";
  if (type == "Pegasus") return "Owner's folder" + std::string(114, '\0') + mail + "\x1A" + mail + "\x1A";
  const std::string article = "From: bob@example.net\r\nDate: Wed, 7 Jan 1998 10:00:00 GMT\r\nSubject: Pointers\r\n"
                              "Newsgroups: comp.lang.c\r\nMessage-ID: <p1@example.net>\r\n\r\nHow?\r\n";
  return article + article;
}

std::vector<std::string> seeds() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < kTypeCount; ++i) {
    const std::string text = kTypes[i].seed ? fuzz::fixtureText(std::string("capture/") + kTypes[i].seed)
                                            : ownText(kTypes[i].name);
    out.push_back(std::string(1, static_cast<char>(i | (kTypes[i].mail ? 0x80 : 0))) + text);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
  fuzz::prepareImport("TAPCIS 6.x");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vm::import;
  if (size == 0) return 0;
  ImportTypeName = kTypes[fuzz::typeAndKind(data[0], kTypeCount)].name;
  fuzz::openInput(data + 1, size - 1);
  RawFile.close();
  fuzz::ImportSetup& s = fuzz::setup();
  const std::unique_ptr<SourceReader> reader = readerFor(ImportTypeName.clip());
  if (!reader || reader->shape() != SourceShape::Stream) std::abort();
  vm::SourceFile& file = reader->file();
  if (file.open(s.source) != 0) return 0;
  const ImportType* type = importTypeNamed(ImportTypeName.clip());
  uint8_t kind = type && type->targetKindCalls ? ImportTargetKind : 0;
  uint8_t mode = ModeFirstCall;
  double progress = 0;
  const uint8_t checked = reader->read(mode, s.targets, s.counter, kind, progress);
  if (reader->checksFormat() && checked == ReaderDone) return file.close(), 0;
  if (reader->capture()) {
    kind = reader->sniff();
    file.close();
    if (kind == 0 || file.open(s.source) != 0) return file.close(), 0;
  }
  mode = reader->hasFirstPass() ? ModeFirstPass : ModeContinue;
  for (std::size_t calls = 0;; ++calls) {
    if (calls > size + 10) {
      std::fprintf(stderr, "more calls than bytes\n");
      std::abort();
    }
    const bool firstPass = mode == ModeFirstPass;
    const uint8_t done = reader->read(mode, s.targets, s.counter, kind, progress);
    if (done == ReaderDone && !firstPass) break;
    mode = done == ReaderDone || !firstPass ? ModeContinue : ModeFirstPass;
  }
  file.close();
  return 0;
}
