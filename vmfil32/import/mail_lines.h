// What the readers of mail files share: the line ends LF, CR LF or CR
// alone of a message's lines, built into its line queue (LineBuilder:
// entries of 400 characters, at most kMaxMessageEntries of them, so that
// memory holds one message whatever the file holds), and the storing of a
// collected message: its header parsed, its target looked up, its number
// drawn and its text decoded by what it declares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mail_header.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/import/reader.h"

namespace vm::import {

inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Where the first line end (LF or CR) of the text stands; its size without one.
std::size_t lineEndIn(std::string_view p);

// The characters of a line end at the start of p (LF, CR LF or CR): 0 for none.
inline std::size_t lineEndSize(std::string_view p) {
  if (p.empty() || !isLineEnd(p[0])) return 0;
  return p[0] == '\r' && p.size() >= 2 && p[1] == '\n' ? 2 : 1;
}

// One step of reading text: a line end (LF, CR LF or CR alone) or a character.
template <class Cursor>
void lineStep(Cursor& in, LineBuilder& line) {
  const char c = in.cur();
  if (isLineEnd(c)) {
    line.endLine();
    in.advance(lineEndSize(in.peek(2)));
    return;
  }
  line.put(c);
  in.advance();
}

// How a collected mail is stored.
struct MailStoreRules {
  // A line of a quoted-printable body that ends in "=20" loses it (the
  // encoded blank before the line end).
  bool dropEncodedBlankAtLineEnd = false;
};

// Stores the mail collected in `queue` (its header from entry 1) into
// NewHR for the chosen mail database: the header parsed (ParseMailHeader,
// a message it refuses is skipped), the target looked up and the skip
// rules applied, the number drawn and the text decoded by the form the
// header declares. The mode byte passes through its states and is 99
// again on return.
void storeMail(uint8_t& mode, Targets& targets, uint32_t& counter, LineQueue& queue,
               const MailStoreRules& rules = {});

// What storeMail makes of a collected mail before it looks at the import:
// a function of the mail's lines alone (and of the dates of the source
// type), so that it can be made on any thread and stored later.
struct PreparedMail {
  bool refused = false;  // ParseMailHeader refuses it: skipped when stored
  MailHeaderParts header;
  std::string text;      // NHR_MSGTEXT
};
PreparedMail prepareMail(LineQueue& queue, bool pegasusDates, const MailStoreRules& rules = {});
// The rest of storeMail: the header into NHR and classified, the target
// looked up and the skip rules applied, the number drawn and the record
// appended.
void storePreparedMail(uint8_t& mode, Targets& targets, uint32_t& counter, const PreparedMail& mail);

// The same for a message whose header the reader parsed itself into NHR
// (its body form in `body`, its first body entry at bodyStart): the
// target, the number and the text.
void storeParsedMail(uint8_t& mode, Targets& targets, uint32_t& counter, LineQueue& queue,
                     const BodyForm& body, std::size_t bodyStart);

// True when the queue holds an entry with a character other than a blank.
bool holdsText(const LineQueue& queue);

// A reader of mail files read as bytes (RawFile of ImportFileSize bytes):
// one message a call, found, collected into the line queue and stored.
// Its state exists once, as the reader's only import runs at a time.
class MailFileReader {
 public:
  virtual ~MailFileReader() = default;

  // One call of the contract: mode 199 prepares the file and is done when
  // the file is of another format; mode 99 reads and stores and is done
  // when the file is finished. `progress` is the bytes consumed.
  uint8_t read(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);
  // Frees the reader's memory.
  virtual void release() { LineQueue().swap(tq_); }

 protected:
  // The first call, after the source is started: the reader's own state
  // reset; whether the file looks like one of its format.
  virtual bool prepare() = 0;
  // A continuing call: by default one message.
  virtual void readCall(uint8_t& mode, Targets& targets, uint32_t& counter);
  // One message: the start of the next found (false: none is left), its
  // lines collected (false: it ended the file) and the message stored.
  void readMessage(uint8_t& mode, Targets& targets, uint32_t& counter);
  virtual bool findMessage() = 0;
  virtual bool collectMessage() = 0;
  virtual void storeMessage(uint8_t& mode, Targets& targets, uint32_t& counter) = 0;

  // Whether the first two blocks hold `mark` (at the start of a line when
  // so asked), or the file is empty.
  bool firstBlocksHold(std::string_view mark, bool atLineStart) const;
  bool atLineStart() const { return source_.consumed() == 0 || isLineEnd(source_.prev()); }
  bool finished() const { return finished_; }

  SourceCursor source_;
  LineQueue tq_;

 private:
  bool finished_ = false;
};

// The reader as the engine calls it: a stream reader of RawFile that checks
// the format of each file.
std::unique_ptr<SourceReader> makeMailFileReader(MailFileReader& reader);

}  // namespace vm::import
