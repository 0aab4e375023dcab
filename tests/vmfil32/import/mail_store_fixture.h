// A small file of each mail store type (IE Mail, Outlook Express Mail,
// Netscape Mail, Pegasus, Eudora): a mail received with encoded words and
// a mail sent from the owner's other address "me@home.example" (in the
// Eudora mailbox one without a "Date:" line, sent on its separator's date).
// The subjects carry the label: "café <label>" and "<label> sent".
#pragma once

#include <string>

#include "tests/vmfil32/import/reader_fixture.h"

namespace importtest {

inline std::string mailStoreBytes(const std::string& type, const std::string& label) {
  const std::string received = "From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>\nTo: owner@example.com\n"
                               "Subject: =?UTF-8?Q?caf=C3=A9?= " + label +
                               "\nDate: Mon, 5 Jan 1998 10:00:00 +0000\n\nhello\n";
  const std::string sent = "From: me@home.example\nTo: Zoe <zoe@example.org>\nSubject: " + label +
                           " sent\nDate: Tue, 6 Jan 1998 10:00:00 +0000\n\nbye\n";
  const std::string record("\x7F\x00\x7F\x00" "0123456789ab", 16);
  std::string bytes;
  if (type == "IE Mail") bytes = "JMF6" + record + received + record + sent;
  if (type == "Outlook Express Mail") bytes = record + received + record + sent;
  if (type == "Netscape Mail") bytes = "From - \n" + received + "From - \n" + sent;
  if (type == "Pegasus") bytes = std::string("folder\0\0", 8) + received + "\x1A" + sent + "\x1A";
  if (type == "Eudora")
    bytes = "From ???@??? Mon Jan 05 10:00:00 1998\n" + received +
            "From ???@??? Tue Jan 06 10:00:00 1998\nFrom: me@home.example\nTo: Zoe <zoe@example.org>\n"
            "Subject: " + label + " sent\n\nbye\n";
  return withCrLf(bytes);
}

}  // namespace importtest
