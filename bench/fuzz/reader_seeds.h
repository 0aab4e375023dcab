// The seeds of the readers' fuzz targets that the whole-import target takes
// too: Eudora mailboxes with tables of contents that fit them, list one
// message only, list an offset past the end or are cut short (each input
// the two files of fuzz_files.h, the table first); WinCIM cabinet files (a
// mail received with carbon copies and attachments, one sent by the owner
// with a mail inside, a forum message, a thread of three) and CompuServe
// 3.x cabinets (a small one of a forum message, mail received and sent and
// a flagged object, and one whose objects cross the reader's blocks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/fuzz/fuzz_files.h"
#include "tests/vmfil32/import/cabinet_writer.h"

namespace fuzz {

// The input of a table of contents that lists messages at `offsets`, and its mailbox.
inline std::string eudoraInput(const std::vector<uint32_t>& offsets, const std::string& mailbox) {
  std::string toc = "Version 1" + std::string(95, '\0');
  for (uint32_t offset : offsets) {
    std::string at(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) at[i] = static_cast<char>(offset >> (8 * i));
    std::string entry = std::string(10, '\x01') + std::string(6, '\xFF') + std::string(32, '\0') + at;
    entry.resize(218, '\0');
    toc += entry;
  }
  return fuzz::twoFiles(toc, mailbox);
}

inline std::vector<std::string> eudoraSeeds() {
  const std::string first =
      "From ???@??? Thu Oct 03 14:31:00 1996\r\nDate: Thu, 3 Oct 1996 14:31 +0100\r\n"
      "From: =?ISO-8859-1?Q?Andr=E9?= <a@example.org>\r\nSubject: hi\r\n\r\ntext\r\n"
      "From ???@??? Fri Oct 04 10:00:00 1996\r\nquoted\r\n";
  const std::string second = "From ???@??? Sat Oct 05 09:15:30 1996\r\nTo: Zoe <z@example.org>(X)\r\n\r\nsent\r\n";
  const uint32_t at = static_cast<uint32_t>(first.size());
  const std::string mailbox = first + second;
  return {eudoraInput({0, at}, mailbox), eudoraInput({0}, mailbox), eudoraInput({0, at, 90000}, mailbox),
          eudoraInput({}, mailbox).substr(0, 60)};
}

// One cabinet file each seed.
inline std::vector<std::string> cimCabinetSeeds() {
  using namespace cabinet;
  CimMail mail;
  mail.to = {{"Owner Mail", "owner@example.com"}};
  mail.cc = {{"Joe", "INTERNET:joe@bloggs.example"}};
  mail.to2 = {{"\"Ann\"", "ann@x.example"}};
  mail.bc2 = {{"Bob", "76543.210"}};
  mail.attachments = 2;
  mail.text = "Hello @b\n\nworld@b\n";
  CimMail sent = mail;
  sent.from = {"Me", "me@home.example"};
  sent.subject = "Copy of: Lunch";
  sent.text = "@lFrom: a@b.example\nSubject: x\nContent-Type: text/plain\n\nbody\n";
  CimForum forum;
  forum.forum = "CIS:PRINTF";
  forum.text = "Forum text @b\r\nline two";
  CimThread thread;
  for (uint32_t n = 1; n <= 3; ++n) {
    CimThreadMessage m;
    m.number = n;
    m.reply = n - 1;
    m.text = std::string(40 * n, 't');
    thread.messages.push_back(m);
  }
  return {cimMail(mail), cimMail(sent), cimForum(forum), cimThread(thread)};
}

// One cabinet each seed.
inline std::vector<std::string> cs3CabinetSeeds() {
  using namespace cabinet;
  Cs3Object forum;
  forum.forum = "Cis:PRINTF";
  forum.text = "First @b\n\nsecond";
  Cs3Object mail;
  mail.type = 9;
  mail.from = {"Jane", "INTERNET:jane@doe.example"};
  mail.entries = {"part", "kept text"};
  mail.recipients = {{"Owner Mail", "owner@example.com"}, {"Joe", "joe@bloggs.example"}};
  mail.text = "Hi @b\nthere";
  Cs3Object sent = mail;
  sent.from = {"Someone", ""};
  sent.textLength = false;
  Cs3Object flagged = forum;
  flagged.flag = 3;
  const std::string small = cs3Cabinet({cs3Object(forum), cs3Object(mail), cs3Object(flagged), cs3Object(sent)});
  Cs3Object padded = forum;
  padded.text = std::string(9800, 'p');
  Cs3Object longMail = mail;
  longMail.text = std::string(12000, 'm');
  const std::string large = cs3Cabinet({cs3Object(padded), cs3Object(longMail), std::string(kMarker) + std::string(100, 'x'),
                                        cs3Object(forum)});
  return {small, large};
}

}  // namespace fuzz
