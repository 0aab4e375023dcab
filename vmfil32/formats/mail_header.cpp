#include "vmfil32/formats/mail_header.h"

#include <algorithm>
#include <string>

#include "runtime/text/upper.h"
#include "vmfil32/formats/addresses.h"
#include "vmfil32/formats/header_lines.h"
#include "vmfil32/formats/message_dates.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/import_files.h"

using vm::fmt::sub;

bool ParseMailHeader(uint8_t& bodyKind, const HeaderContext& ctx, LineQueue& queue, std::size_t firstLine,
                     std::size_t& bodyStart) {
  bodyKind = BodyPlain;
  std::string from, date, subject, to, boundary;
  bool haveDate = false, haveTo = false, looking = false, found = false;
  const std::size_t last = queue.size();
  std::size_t i = std::max<std::size_t>(firstLine, 1);
  for (; i <= last && !isBlankEntry(queue[i - 1]); ++i) {
    const std::string_view text = tqText(queue[i - 1]);
    const std::string up = rt::toUpper(text.substr(0, std::min<std::size_t>(text.size(), 100)));
    if (looking && text.size() > 9 && MimeBoundary(1, text, boundary) == 0) {
      looking = false;
      found = true;
    }
    if (up.starts_with("NEWSGROUPS:")) return false;
    if (up.starts_with("FROM:")) {
      from = sub(text, 6, 100);
    } else if (up.starts_with("DATE:")) {
      date = sub(text, 6, 105);
      haveDate = true;
    } else if (up.starts_with("SUBJECT:")) {
      subject = sub(text, 9, 100);
    } else if (up.starts_with("TO:")) {
      to = sub(text, 4, 100);
      haveTo = true;
    } else if (up.starts_with("CONTENT-TYPE: TEXT/HTML")) {
      bodyKind = BodyHtml;
    } else if (up.starts_with("CONTENT-TYPE: TEXT/ENRI")) {
      bodyKind = BodyEnriched;
    } else if (up.starts_with("CONTENT-TYPE: MULTIPART") && !up.starts_with("CONTENT-TYPE: MULTIPART/DIGEST") &&
               !found) {
      looking = true;
      if (text.size() > 32 && MimeBoundary(24, text, boundary) == 0) {
        looking = false;
        found = true;
      }
    }
  }
  if (looking) return false;
  bodyStart = std::min(i + 1, last + 1);

  if (haveDate) {
    ParseHeaderDate(date, ctx.sourceType == "Pegasus");
  } else {
    NHR.DATE = 0;
    NHR.TIME = 0;
  }
  NHR.HEADING = StripRe(subject);
  SplitAddress(RoleSender, vm::fmt::trimLeft(from));
  if (haveTo) SplitAddress(RoleReceiver, receiverValue(to));

  std::string sender = NHR.S_CISADRESS.clip(), receiver = NHR.R_CISADRESS.clip();
  NHR.MAILTYPE = ctx.classify(sender, receiver);
  NHR.S_CISADRESS = sender;
  NHR.R_CISADRESS = receiver;
  if (NHR.MAILTYPE == 2) {
    NHR.S_NAME = ctx.ownerName;
  } else {
    NHR.R_NAME = ctx.ownerName;
  }

  if (found) bodyKind = PickMimePart(queue, last, bodyStart, boundary);
  return true;
}
