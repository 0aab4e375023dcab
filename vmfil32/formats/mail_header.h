// The header of a mailbox message into the NHR record buffer, with the form
// of its body for ConvertMsgBody. The mailbox readers of every mail program
// call it on the message's line queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vmfil32/formats/addresses.h"
#include "vmfil32/formats/import_context.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mime_header.h"
#include "vmfil32/formats/mimebody.h"

// The fields of a mail header that the mail readers take: "From:",
// "Subject:" and "To:" with their encoded words decoded and cut to 95, 100
// and 97 characters, "Date:" as it stands, and the MIME fields.
struct MailFields {
  std::string from, date, subject, to;
  bool haveDate = false, haveTo = false;
  MimeHeader mime;
};

// Reads the header that starts at entry firstLine, each field unfolded
// (UnfoldHeader: the header ends at a blank entry or at its first line
// that is no header line); bodyStart is where the text begins. False for a
// message with a "Newsgroups:" line.
bool ReadMailFields(LineQueue& queue, std::size_t firstLine, MailFields& fields, std::size_t& bodyStart);

// Reads the header that starts at entry firstLine as ReadMailFields does:
// "From:", "Date:" (in the Pegasus form where ctx.source says so),
// "Subject:" and "To:" into NHR (encoded words decoded, the heading
// without "RE:", addresses split as internet addresses), and the MIME
// header into `body` (BodyFormOf: the part kept of a multipart body, its
// kind, transfer encoding and charset); bodyStart is where the text
// begins. The mail is then classified by ctx: sent (NHR.MAILTYPE 2, the
// sender named as the owner) or received (1, the receiver named as the
// owner). False, with nothing classified, for a message with a
// "Newsgroups:" line.
bool ParseMailHeader(BodyForm& body, const HeaderContext& ctx, LineQueue& queue, std::size_t firstLine,
                     std::size_t& bodyStart);

// What ParseMailHeader reads of a header before the mail is classified: a
// function of the lines alone, so that it can be read on any thread.
struct MailHeaderParts {
  int32_t date = 0, time = 0;
  std::string heading;             // without "RE:"
  AddressParts sender, receiver;   // receiver only with haveReceiver
  bool haveReceiver = false;
  BodyForm body;
  std::size_t bodyStart = 0;
};

// The first half of ParseMailHeader: false for a message with a
// "Newsgroups:" line (bodyStart is set all the same).
bool ReadMailHeader(LineQueue& queue, std::size_t firstLine, bool pegasusDates, MailHeaderParts& parts);
// The second half: the parts into NHR and the mail classified by ctx.
void PutMailHeader(const MailHeaderParts& parts, const HeaderContext& ctx);
