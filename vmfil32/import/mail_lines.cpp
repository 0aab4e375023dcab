/*
 * Turns the collected lines of a mail into a stored message and drives the readers that collect
 * them. A reader's first call prepares the source; each later call by default finds one message,
 * gathers it into the line queue and stores it, until the file is used up. Storing has two halves:
 * prepareMail parses and decodes from the lines alone, and storePreparedMail then fills the shared
 * NHR record, picks the target, draws the number and appends.
 */
#include "vmfil32/import/mail_lines.h"

#include <cstring>

#include "vmfil32/formats/mail_header.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

// The CR is looked for only before the first LF, so the earlier of the two wins: in "ab\r\ncd" the
// LF is at 3, the CR at 2, and the result is 2.
std::size_t lineEndIn(std::string_view p) {
  if (p.empty()) return 0;  // an empty view may have no data to search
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
  // Entries are numbered from 1, hence queue[n - 1]; a start of 0 ends the loop at once instead of
  // reaching before the queue.
  for (std::size_t n = std::max(bodyStart, body.firstEntry); n >= 1 && n <= queue.size(); ++n) {
    TQ& e = queue[n - 1];
    // An entry whose line goes on in the next one is passed over, as its "=20" does not stand at a
    // line end. Shortening LEN is enough: 12 becomes 9.
    if (e.SPLITLINE == 0 && !isRemoved(e) && tqText(e).ends_with(kEncodedBlank))
      e.LEN -= static_cast<uint32_t>(kEncodedBlank.size());
  }
}

// The target and the number of the mail whose header is in NHR: true when
// it is to be stored (mode 0), else skipped.
bool admitMail(uint8_t& mode, Targets& targets, uint32_t& counter) {
  const std::string target = mailTarget();
  NHR.FOR_DESCRIPTION = target;
  // Tested before numberMail, so a skipped mail draws no number.
  if (!admitMessage(targets, KindMail, target)) return false;
  mode = ModeAccepted;
  NHR.RECIPTYPE = "TO";
  numberMail(counter);
  return true;
}

}  // namespace

void storeParsedMail(uint8_t& mode, Targets& targets, uint32_t& counter, LineQueue& queue,
                     const BodyForm& body, std::size_t bodyStart) {
  if (admitMail(mode, targets, counter)) {
    // A header with no entries after it gives an empty text, and the mail is still stored.
    NHR_MSGTEXT = bodyStart <= queue.size() ? ConvertMsgBody(body, queue, bodyStart, queue.size()) : "";
    appendMessage();
  }
  mode = ModeContinue;
}

PreparedMail prepareMail(LineQueue& queue, bool pegasusDates, const MailStoreRules& rules) {
  PreparedMail m;
  MailHeaderParts& h = m.header;
  if (!ReadMailHeader(queue, 1, pegasusDates, h)) {
    m.refused = true;
    return m;
  }
  // Must come before ConvertMsgBody, which decodes "=20" into a blank that could no longer be told
  // from a typed one.
  if (rules.dropEncodedBlankAtLineEnd) dropEncodedBlanks(h.body, queue, h.bodyStart);
  if (h.bodyStart <= queue.size()) m.text = ConvertMsgBody(h.body, queue, h.bodyStart, queue.size());
  return m;
}

void storePreparedMail(uint8_t& mode, Targets& targets, uint32_t& counter, const PreparedMail& mail) {
  // Cleared first so that no field of the previous mail stays in the record.
  NewHR.clear();
  mode = ModeCollected;
  if (mail.refused) {
    skipMessage();
    mode = ModeContinue;
    return;
  }
  PutMailHeader(mail.header, importHeaderContext(targets));
  if (admitMail(mode, targets, counter)) {
    NHR_MSGTEXT = mail.text;
    appendMessage();
  }
  mode = ModeContinue;
}

void storeMail(uint8_t& mode, Targets& targets, uint32_t& counter, LineQueue& queue,
               const MailStoreRules& rules) {
  storePreparedMail(mode, targets, counter, prepareMail(queue, importSourceHeaders().pegasusDates, rules));
}

uint8_t MailFileReader::read(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  if (mode == ModeFirstCall) {
    source_.start(ImportFileSize, rawFileBlocks());
    tq_.clear();
    finished_ = false;
    // prepare() may already look into the source, so it runs after the source is started and the
    // queue emptied.
    const bool right = prepare();
    progress = 0;
    mode = ModeContinue;
    return right ? ReaderMore : ReaderDone;
  }
  if (!finished_) readCall(mode, targets, counter);
  progress = source_.consumed();
  return finished_ ? ReaderDone : ReaderMore;
}

void MailFileReader::readCall(uint8_t& mode, Targets& targets, uint32_t& counter) {
  readMessage(mode, targets, counter);
}

void MailFileReader::readMessage(uint8_t& mode, Targets& targets, uint32_t& counter) {
  tq_.clear();
  bool more = false;
  if (findMessage()) {
    // False means that the message ended the file; it is still stored before the reader finishes.
    more = collectMessage();
    storeMessage(mode, targets, counter);
    tq_.clear();
  }
  if (!more) {
    finished_ = true;
    release();
  }
}

// A mark at offset 0 counts as standing at a line start. One that reaches past the two blocks is
// not seen.
bool MailFileReader::firstBlocksHold(std::string_view mark, bool atLineStart) const {
  if (!source_.have()) return true;
  const std::string_view window = source_.peek(2 * kSourceBlock);
  for (std::size_t at = window.find(mark); at != std::string_view::npos; at = window.find(mark, at + 1))
    if (!atLineStart || at == 0 || isLineEnd(window[at - 1])) return true;
  return false;
}

// The calls keep a reference to the reader, which must outlive the returned object.
std::unique_ptr<SourceReader> makeMailFileReader(MailFileReader& reader) {
  StreamReaderCalls calls;
  calls.file = &RawFile;
  calls.read = [&reader](uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t, double& progress) {
    return reader.read(mode, targets, counter, progress);
  };
  calls.release = [&reader] { reader.release(); };
  calls.checksFormat = true;
  return makeStreamReader(std::move(calls));
}

}  // namespace vm::import
