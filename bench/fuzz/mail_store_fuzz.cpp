// Fuzz target of the reader of the browsers' mail stores (ReadBrowserMail)
// on the binary message stores of "Outlook Express Mail" (the same reader
// serves "IE Mail" and "Netscape Mail"): each input is one store, checked
// (mode 199) and converted (99) as the import calls the reader. A finding
// is a crash, a read outside a buffer or undefined behaviour
// (AddressSanitizer and UndefinedBehaviorSanitizer), a halt of the record
// layer, or a store that takes more calls than it has bytes.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target mail_store_fuzz
//   mkdir -p build/fuzz/store-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/mail_store_fuzz build/fuzz/store-corpus -max_total_time=600 -max_len=70000
// The first run writes its seeds (a small store and one that crosses blocks) into the empty corpus directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "bench/fuzz/cabinet_fuzz.h"
#include "vmfil32/import/browser_mail.h"

namespace {

std::string record(const std::string& message) {
  std::string rec = std::string("\x7F\x00\x7F\x00", 4) + std::string(12, '\x01') + message;
  return rec + std::string(16 - rec.size() % 16, '\0');
}

std::vector<std::string> seeds() {
  const std::string mail =
      "Return-Path: <a@example.org>\r\nFrom: =?ISO-8859-1?Q?Andr=E9?= <a@example.org>\r\nTo: owner@example.com\r\n"
      "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\nDate: Mon, 5 Jan 1998 10:00:00 +0100\r\n"
      "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      "one=20two=20\r\ncaf=E9 soft=\r\n break\r\n";
  const std::string multipart =
      "From: me@home.example\r\nTo: z@example.org\r\nSubject: alt\r\nContent-Type: multipart/alternative; "
      "boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nplain\r\n--b\r\nContent-Type: text/html\r\n\r\n"
      "<p>html</p>\r\n--b--\r\n";
  std::string big = "JMF6" + std::string(0x50, '\0');
  while (big.size() < 25000) big += record(mail + std::string(3000, 'x') + "\r\n");
  return {"JMF6" + std::string(0x50, '\0') + record(mail) + record(multipart) + record("deleted"), big};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
  fuzz::prepareImport("Outlook Express Mail");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::openInput(data, size);
  uint8_t mode = vm::import::ModeFirstCall;
  double progress = 0;
  vm::import::ReadBrowserMail(mode, fuzz::setup().targets, fuzz::setup().counter, progress);
  for (std::size_t calls = 0; mode = vm::import::ModeContinue,
                   vm::import::ReadBrowserMail(mode, fuzz::setup().targets, fuzz::setup().counter, progress) !=
                       vm::import::ReaderDone;
       ++calls)
    if (calls > size) std::abort();
  return 0;
}
