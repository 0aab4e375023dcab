// Messages framed as a file of each mail type, and a small file of each
// mail store type (IE Mail, Outlook Express Mail, Netscape Mail, Pegasus,
// Eudora): a mail received with encoded words and a mail sent from the
// owner's other address "me@home.example" (in the Eudora mailbox one
// without a "Date:" line, sent on its separator's date). The subjects carry
// the label: "café <label>" and "<label> sent".
#pragma once

#include <string>
#include <vector>

#include "tests/vmfil32/import/reader_fixture.h"

namespace importtest {

// The messages (LF line ends) as a file of a mail type, with CR LF line
// ends: after a record mark (IE Mail, Outlook Express Mail), after a
// "From - " line (Netscape Mail) or a separator line dated 1 Feb 1999
// (Eudora, Unix Mail), each followed by a Ctrl-Z (Pegasus).
inline std::string mailFileOf(const std::string& type, const std::vector<std::string>& messages) {
  const std::string record("\x7F\x00\x7F\x00" "0123456789ab", 16);
  std::string bytes = type == "IE Mail" ? "JMF6" : type == "Pegasus" ? std::string("folder\0\0", 8) : "";
  for (const std::string& m : messages) {
    if (type == "IE Mail" || type == "Outlook Express Mail") bytes += record;
    if (type == "Netscape Mail") bytes += "From - \n";
    if (type == "Eudora") bytes += "From ???@??? Mon Feb 01 10:00:00 1999\n";
    if (type == "Unix Mail") bytes += "From a@example.org Mon Feb  1 10:00:00 1999\n";
    bytes += m;
    if (type == "Pegasus") bytes += "\x1A";
  }
  return withCrLf(bytes);
}

inline std::string mailStoreBytes(const std::string& type, const std::string& label) {
  const std::string received = "From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>\nTo: owner@example.com\n"
                               "Subject: =?UTF-8?Q?caf=C3=A9?= " + label +
                               "\nDate: Mon, 5 Jan 1998 10:00:00 +0000\n\nhello\n";
  const std::string sent = "From: me@home.example\nTo: Zoe <zoe@example.org>\nSubject: " + label + " sent\n" +
                           (type == "Eudora" ? "" : "Date: Tue, 6 Jan 1998 10:00:00 +0000\n") + "\nbye\n";
  return mailFileOf(type, {received, sent});
}

}  // namespace importtest
