/*
 * Turns the header of a queued message into the NHR record in two steps. ReadMailHeader collects
 * the decoded fields, the date, the split addresses and the body form in a MailHeaderParts without
 * touching NHR. PutMailHeader then fills that shared buffer and has the context classify the mail.
 * A "Newsgroups:" line stops the work after the first step, so NHR stays as it was.
 */
#include "vmfil32/formats/mail_header.h"

#include <algorithm>
#include <string>
#include <vector>

#include "vmfil32/formats/addresses.h"
#include "vmfil32/formats/header_fields.h"
#include "vmfil32/formats/header_lines.h"
#include "vmfil32/formats/message_dates.h"
#include "vmfil32/formats/mime_header.h"
#include "vmfil32/formats/mimewords.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/import_files.h"

namespace {

// The value decoded and cut to the characters the parser keeps of it.
std::string decoded(std::string_view value, std::size_t keep) {
  // Decoding comes before the cut: cutting first could split an encoded word, and `keep` counts
  // decoded characters.
  std::string v(value);
  DecodeMimeWords(kHeaderFieldMax, v);
  if (v.size() > keep) v.resize(keep);
  return v;
}

}  // namespace

bool ReadMailFields(LineQueue& queue, std::size_t firstLine, MailFields& f, std::size_t& bodyStart) {
  f = MailFields{};
  const std::size_t last = queue.size();
  for (const std::string& field : UnfoldHeader(queue, firstLine, last, bodyStart)) {
    // UnfoldHeader has already set bodyStart, so it holds on this return too; f has just the
    // fields before this one.
    if (FieldValue(field, "NEWSGROUPS:")) return false;
    if (auto v = FieldValue(field, "FROM:")) {
      f.from = decoded(*v, 95);
    } else if (auto d = FieldValue(field, "DATE:")) {
      f.date = *d;
      f.haveDate = true;
    } else if (auto s = FieldValue(field, "SUBJECT:")) {
      f.subject = decoded(*s, 100);
    } else if (auto t = FieldValue(field, "TO:")) {
      f.to = decoded(*t, 97);
      f.haveTo = true;
    } else {
      ReadMimeField(field, f.mime);
    }
  }
  return true;
}

bool ReadMailHeader(LineQueue& queue, std::size_t firstLine, bool pegasusDates, MailHeaderParts& parts) {
  parts = MailHeaderParts{};
  MailFields f;
  if (!ReadMailFields(queue, firstLine, f, parts.bodyStart)) return false;
  if (f.haveDate) {
    const MessageDate d = parseHeaderDate(f.date, pegasusDates);
    parts.date = d.date;
    parts.time = d.time;
  }
  parts.heading = StripRe(f.subject);
  parts.sender = splitAddress(vm::fmt::trimLeft(f.from));
  parts.haveReceiver = f.haveTo;
  if (f.haveTo) parts.receiver = splitAddress(receiverValue(f.to));
  parts.body = BodyFormOf(f.mime, queue, queue.size(), parts.bodyStart);
  return true;
}

void PutMailHeader(const MailHeaderParts& parts, const HeaderContext& ctx) {
  NHR.DATE = parts.date;
  NHR.TIME = parts.time;
  NHR.HEADING = parts.heading;
  NHR.S_CISADRESS = parts.sender.address;
  NHR.S_NAME = parts.sender.name;
  if (parts.haveReceiver) {
    NHR.R_CISADRESS = parts.receiver.address;
    NHR.R_NAME = parts.receiver.name;
  }
  // classify changes both strings in place, so it works on copies, which then go back into the
  // record.
  std::string sender = NHR.S_CISADRESS.clip(), receiver = NHR.R_CISADRESS.clip();
  NHR.MAILTYPE = ctx.classify(sender, receiver);
  NHR.S_CISADRESS = sender;
  NHR.R_CISADRESS = receiver;
  // On the owner's side the stored name replaces the one from the header; a type other than 2
  // counts as received.
  if (NHR.MAILTYPE == 2) {
    NHR.S_NAME = ctx.ownerName;
  } else {
    NHR.R_NAME = ctx.ownerName;
  }
}

bool ParseMailHeader(BodyForm& body, const HeaderContext& ctx, LineQueue& queue, std::size_t firstLine,
                     std::size_t& bodyStart) {
  MailHeaderParts parts;
  const bool mail = ReadMailHeader(queue, firstLine, ctx.source.pegasusDates, parts);
  // Copied before the test, so that a news message gives its bodyStart too; its body form is the
  // default one.
  bodyStart = parts.bodyStart;
  body = parts.body;
  if (!mail) return false;
  PutMailHeader(parts, ctx);
  return true;
}
