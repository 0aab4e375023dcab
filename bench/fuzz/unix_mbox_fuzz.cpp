// Fuzz target of the reader of text mailboxes (ReadUnixMbox): the first
// byte of each input picks the type ("Unix Mail", "Becky Mail" or "Agent
// Mail", by its value modulo 3), the rest is one mailbox, prepared (mode
// 199) and then read message by message (99) as the import calls the
// reader, every header parsed and every body decoded by what it declares
// (encoded words, quoted-printable, base64, multipart, character sets). A
// finding is a crash, a read outside a buffer or undefined behaviour
// (AddressSanitizer and UndefinedBehaviorSanitizer), a halt of the record
// layer, or a mailbox that takes more calls than it has bytes.
//
// Built only with clang and its libFuzzer runtime (Debian: clang-14 and
// libclang-rt-14-dev), never by CI:
//   CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_FUZZ=ON
//   cmake --build build/fuzz --target unix_mbox_fuzz
//   mkdir -p build/fuzz/mbox-corpus
//   QT_QPA_PLATFORM=offscreen build/fuzz/bench/fuzz/unix_mbox_fuzz build/fuzz/mbox-corpus -max_total_time=600 -max_len=70000
// The first run writes its seeds (mailboxes with and without separator
// lines, every transfer encoding, nested multiparts, declared character
// sets) into the empty corpus directory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/fuzz/cabinet_fuzz.h"
#include "vmfil32/import/unix_mbox.h"

namespace {

const char* const kTypes[] = {"Unix Mail", "Becky Mail", "Agent Mail"};

std::string separated(const std::vector<std::string>& messages) {
  std::string box;
  for (const std::string& m : messages) box += "From ann@example.org Wed Jan  7 09:30:00 1998\n" + m + "\n";
  return box;
}

std::vector<std::string> seeds() {
  const std::string plain =
      "From: Ann Smith <ann@example.org>\nTo: owner@example.com\nSubject: =?ISO-8859-1?Q?Gr=FC=DFe?= aus\n"
      " =?utf-8?B?S8O2bG4=?=\nDate: Wed, 7 Jan 1998 09:30:00 +0100\nMessage-ID: <a1@example.org>\n\n"
      "Hello,\n>From the start.\n-- \nAnn\n";
  const std::string qp =
      "From: bob@example.net\nTo: Owner <owner@example.com>\nCc: eve@example.com, \"Dave, D.\" <d@example.org>\n"
      "Subject: Re: notes\nDate: 8 Jan 1998 10:00 GMT\nMIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=\"windows-1251\"\nContent-Transfer-Encoding: quoted-printable\n\n"
      "A soft=\n break, =C0=E1=E2 and =3D.\n";
  const std::string multipart =
      "From: carol@example.com\nTo: owner@example.com\nSubject: parts\nDate: Thu, 9 Jan 1998 11:00:00 -0500\n"
      "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"outer\"\n\npreamble\n--outer\n"
      "Content-Type: multipart/alternative; boundary=inner\n\n--inner\nContent-Type: text/plain; charset=koi8-r\n"
      "Content-Transfer-Encoding: 8bit\n\n\xf0\xd2\xc9\xd7\xc5\xd4\n--inner\nContent-Type: text/html\n\n"
      "<p>Hi &amp; <b>bye</b></p>\n--inner--\n--outer\nContent-Type: application/octet-stream; name=a.bin\n"
      "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename*=UTF-8''%C3%A4.bin\n\n"
      "AAECAwQFBgc=\n--outer\nContent-Type: message/rfc822\n\nFrom: x@example.org\nSubject: inner\n\ntext\n"
      "--outer--\nepilogue\n";
  const std::string japanese =
      "From: jp@example.jp\nTo: owner@example.com\nSubject: =?ISO-2022-JP?B?GyRCJEgbKEI=?=\n"
      "Date: Fri, 10 Jan 1998 12:00:00 +0900\nContent-Type: text/plain; charset=ISO-2022-JP\n\n"
      "\x1b$B$3$s$K$A$O\x1b(B\n";
  const std::string crlf = fuzz::withCrLf(separated({plain, qp}));
  return {std::string(1, '\0') + separated({plain, qp, multipart, japanese}), std::string(1, '\0') + crlf,
          std::string(1, '\1') + plain + "\n" + qp, std::string(1, '\2') + multipart + "\n" + japanese,
          std::string(1, '\0') + separated({"From: a@b\nSubject: no body"})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::writeSeeds(*argc, *argv, seeds());
  fuzz::prepareImport("Unix Mail");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ImportTypeName = kTypes[data[0] % 3];
  fuzz::openInput(data + 1, size - 1);
  fuzz::readToEnd(vm::import::ReadUnixMbox, size);
  return 0;
}
