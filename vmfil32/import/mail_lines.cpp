#include "vmfil32/import/mail_lines.h"

#include <cstring>

#include "vmfil32/formats/mail_header.h"
#include "vmfil32/store/import_files.h"

namespace vm::import {

std::size_t lineEndIn(std::string_view p) {
  const void* lf = std::memchr(p.data(), '\n', p.size());
  const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p.data()) : p.size();
  const void* cr = std::memchr(p.data(), '\r', end);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - p.data()) : end;
}

bool holdsText(const LineQueue& queue) {
  for (const TQ& e : queue)
    if (!isBlankEntry(e)) return true;
  return false;
}

namespace {

constexpr std::string_view kEncodedBlank = "=20";

// Every line of the quoted-printable text kept that ends in "=20" loses it.
void dropEncodedBlanks(const BodyForm& body, LineQueue& queue, std::size_t bodyStart) {
  if (body.encoding != TransferEncoding::QuotedPrintable) return;
  for (std::size_t n = std::max(bodyStart, body.firstEntry); n >= 1 && n <= queue.size(); ++n) {
    TQ& e = queue[n - 1];
    if (e.SPLITLINE == 0 && !isRemoved(e) && tqText(e).ends_with(kEncodedBlank))
      e.LEN -= static_cast<uint32_t>(kEncodedBlank.size());
  }
}

}  // namespace

void storeParsedMail(uint8_t& mode, Targets& targets, uint32_t& counter, LineQueue& queue,
                     const BodyForm& body, std::size_t bodyStart) {
  const std::string target = mailTarget();
  NHR.FOR_DESCRIPTION = target;
  if (admitMessage(targets, KindMail, target)) {
    mode = ModeAccepted;
    NHR.RECIPTYPE = "TO";
    numberMail(counter);
    NHR_MSGTEXT = bodyStart <= queue.size() ? ConvertMsgBody(body, queue, bodyStart, queue.size()) : "";
    appendMessage();
  }
  mode = ModeContinue;
}

void storeMail(uint8_t& mode, Targets& targets, uint32_t& counter, LineQueue& queue,
               const MailStoreRules& rules) {
  NewHR.clear();
  mode = ModeCollected;
  const HeaderContext ctx = importHeaderContext(targets);
  BodyForm body;
  std::size_t bodyStart = 0;
  if (!ParseMailHeader(body, ctx, queue, 1, bodyStart)) {
    skipMessage();
    mode = ModeContinue;
    return;
  }
  if (rules.dropEncodedBlankAtLineEnd) dropEncodedBlanks(body, queue, bodyStart);
  storeParsedMail(mode, targets, counter, queue, body, bodyStart);
}

}  // namespace vm::import
