// The contract between the import engine and the readers of the source
// types, and what every reader does the same way: the stepping through a
// source read in 10000-byte blocks, the batch ramp of a continuing call,
// the target lookup with the skip rules, the numbering of mail and the
// appending of the temporary records (NewHR, TempCC, TempID).
//
// The engine opens and closes every source through the reader's file();
// a reader never opens or closes its source itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "vmfil32/formats/import_context.h"
#include "vmfil32/import/targets.h"

namespace vm {
class BlockFile;
class SourceFile;
}

namespace vm::import {

// The mode byte of a reader call.
enum ReaderMode : uint8_t {
  ModeAccepted = 0,     // in a reader: the message in hand is to be written
  ModeCollected = 1,    // in a reader: a message is collected, its header not parsed
  ModeContinue = 99,    // every continuing call; a reader returns with it
  ModeFirstPass = 171,  // the first pass of a reader that has one
  ModeFirstCall = 199,  // the first call for a file: prepare
};

// The result of a call.
enum ReaderResult : uint8_t {
  ReaderMore = 0,  // more is to come
  ReaderDone = 1,  // the end of the source has been reached
};

// How the engine feeds a reader.
enum class SourceShape : uint8_t {
  Stream,     // a file read by the reader, one bounded batch per call
  Table,      // a record table: the engine fetches each record, the reader converts it
  WholeFile,  // a file converted whole by one call, without a first call (mode 199)
};

// Every reader, whatever its source.
class SourceReader {
 public:
  virtual ~SourceReader() = default;
  virtual SourceShape shape() const = 0;
  // The source file the engine opens, positions and closes.
  virtual SourceFile& file() = 0;
  // Whether the reader has a first pass (mode 171) after the first call.
  virtual bool hasFirstPass() const { return false; }
  // Whether the result of the first call (mode 199) tells a file of
  // another format (done): so does every reader with a first pass.
  virtual bool checksFormat() const { return hasFirstPass(); }
  // Capture readers: after the first call, what the open file holds (1
  // forum messages, 2 mail, 0 neither: the file is skipped); that kind is
  // passed to every further call.
  virtual bool capture() const { return false; }
  virtual uint8_t sniff() { return 0; }

  // Stream and whole-file readers: one call of the contract. `kind` is the
  // message kind of the capture readers (1 forum, 2 mail), 0 for the
  // others. The result of the first call (mode 199) is ignored by the
  // engine unless the reader has a first pass, where done means the file
  // is not of its format, and so for a reader that checks the format. A
  // whole-file reader gets a single call (mode 99).
  virtual uint8_t read(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind,
                       double& progress) = 0;

  // Table readers: the records of the open table, the next record (0 read,
  // 33 past the last, another code for a bad record) and the conversion of
  // the record just read.
  virtual int64_t records() { return 0; }
  virtual int nextRecord() { return 33; }
  virtual void convertRecord(Targets& /*targets*/, uint32_t& /*counter*/) {}
};

// A stream reader made of its calls: the file the engine opens, the call of
// the contract, for a capture reader the sniff of the open file, and what
// frees the reader's memory when the engine is done with it; and whether
// the reader has a first pass or reads each file whole in one call.
struct StreamReaderCalls {
  SourceFile* file = nullptr;
  std::function<uint8_t(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress)> read;
  std::function<uint8_t()> sniff;
  std::function<void()> release;
  bool firstPass = false;
  bool checksFormat = false;  // the first call is done for a file of another format
  bool wholeFile = false;     // SourceShape::WholeFile
};
std::unique_ptr<SourceReader> makeStreamReader(StreamReaderCalls calls);

// The reader of a source type by its name, or nullptr for a type without one.
using ReaderFactory = std::function<std::unique_ptr<SourceReader>(std::string_view typeName)>;

// ---- Stepping through a source read in blocks ----------------------------

inline constexpr std::size_t kSourceBlock = 10000;

// Reads block `n` (from 0) of the source into `out` (kSourceBlock bytes):
// the number of bytes read, or -1 when the read failed.
using BlockReader = std::function<long(uint64_t n, char* out)>;

// The blocks of an open block file whose record buffer is `buffer`, the
// first block beginning at byte `from` of the file.
BlockReader blockFileBlocks(BlockFile& file, const char* buffer, uint64_t from = 0);
// The blocks of the raw-block source file RawFile (opened by the engine)
// from byte `from` on.
BlockReader rawFileBlocks(uint64_t from = 0);

// Two consecutive blocks of the source and the reader's place in them. The
// character at the position (1-based) is buffer[position - 1]; consumed
// counts the bytes stepped over up to and including it.
class SourceStepping {
 public:
  // The first call of a raw block reader: clears the state, reads the
  // first block and, when the source is larger, the second, and steps to
  // the first character. A failed read leaves the buffer blank; the
  // source then yields nothing.
  void start(uint32_t sourceSize, BlockReader reader);

  // NextSrcChar: steps one character forward; false at the end of the
  // source or when a block cannot be read.
  bool next();
  // next() n times, without a call per character while no block is read.
  bool skip(std::size_t n);
  // True when no character is left after the one at the position.
  bool atEnd() const { return failed_ || consumed_ >= size_; }
  // A block could not be read: the source ended there.
  bool failed() const { return failed_; }

  char current() const { return position_ == 0 ? ' ' : buffer_[position_ - 1]; }
  // Up to `n` characters from the position on, as far as the buffer holds them.
  std::string_view ahead(std::size_t n) const;

  // LastTwoChars op 2: shifts the window by the character at the position
  // (the first character of the source gives a blank followed by it).
  void shiftLastTwo();
  // LastTwoChars op 3.
  std::string_view lastTwo() const { return {lastTwo_.data(), 2}; }

  uint16_t position() const { return position_; }
  uint32_t consumed() const { return consumed_; }
  uint32_t size() const { return size_; }
  std::string_view buffer() const { return {buffer_.data(), buffer_.size()}; }

 private:
  std::array<char, 2 * kSourceBlock> buffer_{};
  std::array<char, 2> lastTwo_{' ', ' '};
  uint16_t position_ = 0;
  uint32_t consumed_ = 0;
  uint32_t size_ = 0;
  uint64_t nextBlock_ = 0;  // the block after the buffer
  bool failed_ = false;
  BlockReader reader_;
};

// The source as a reader of bytes walks it: the character at hand, the
// characters ahead of it and steps over runs of them; after the last
// character nothing is at hand.
class SourceCursor {
 public:
  void start(uint32_t size, BlockReader blocks);
  // Whether a character is at hand.
  bool have() const { return have_; }
  char cur() const { return steps_.current(); }
  // The bytes left, the one at hand included.
  std::size_t remaining() const { return have_ ? steps_.size() - steps_.consumed() + 1 : 0; }
  // Up to n characters from the one at hand on (fewer near the end).
  std::string_view peek(std::size_t n) const;
  // Steps over n characters (all that are left when fewer are).
  void advance(std::size_t n = 1);
  // The last character stepped over (a blank before the first).
  char prev() const { return prev_; }
  // The bytes stepped over.
  uint32_t consumed() const { return have_ ? steps_.consumed() - 1 : steps_.consumed(); }
  // A block could not be read: the source ended there.
  bool failed() const { return steps_.failed(); }

 private:
  SourceStepping steps_;
  bool have_ = false;
  char prev_ = ' ';
};

// LastTwoChars as called by the readers: op 2 shifts, op 3 returns the
// window, any other op two blanks.
std::string LastTwoChars(uint8_t op, SourceStepping& s);

// SkipBlanks: moves `position` (1-based) to the first character at or after
// it, up to `limit`, whose code is above 32; unchanged when there is none.
void SkipBlanks(std::size_t& position, std::size_t limit, std::string_view text);

// The ramp of a continuing call: each call converts one more message than
// the call before, at most the batch size (SpeedVal item 31).
class BatchRamp {
 public:
  void reset(int32_t batchSize);
  // Starts a continuing call.
  void beginCall();
  // Whether another message may be converted in this call after `converted`.
  bool more(int32_t converted) const;

 private:
  int32_t calls_ = 0;
  int32_t batch_ = 1;
};

// ---- One message ---------------------------------------------------------

// A forum message's own number is taken when it is not 0 and below this.
inline constexpr uint32_t kForumNumberLimit = 9000000;
inline bool validForumNumber(uint32_t number) { return number != 0 && number < kForumNumberLimit; }

// Target lookup and skip rules, in this order: the kind was not selected
// (nothing is registered then); TargetReg mode 5 fails; the database takes
// no imports; the database is of another kind (a name that is new became a
// forum or newsgroup database); the filter is database creation only; a
// forum message that may not be reimported and stands in SaveFile. A skipped message adds one
// to ProgressSkipped; an admitted one has NHR.INTERNAL set. `msgNumber` is
// the forum's own number (used for forum messages only).
bool admitMessage(Targets& targets, MessageKind kind, std::string_view targetName,
                  uint32_t msgNumber = 0);
// A message a reader's own format check rejects.
void skipMessage();
// Whether the import takes messages of this kind.
bool kindSelected(MessageKind kind);

// What the headers of this import's source type are like.
SourceHeaders importSourceHeaders();

// What the header parsers need of this import: the source type, the owner
// of the chosen mail database (OwnAddr mode 2), TargetReg mode 6 over
// `targets` and OwnAddr mode 3. Valid while `targets` lives.
HeaderContext importHeaderContext(Targets& targets);
// The target of mail: the chosen mail database's whole name.
std::string mailTarget();

// The owner of the chosen mail database (OwnAddr mode 2) on one side of
// the mail in NHR: the owner's name and main address in lower case.
void ownerAsSender();
void ownerAsReceiver();

// A drawn number: the counter's value, after which it grows by one.
uint32_t drawNumber(uint32_t& counter);
// The numbers of an accepted mail: MSGNUMBER = REFNUMBER = a drawn number.
void numberMail(uint32_t& counter);

// Appends the NHR buffer (with NHR_MSGTEXT) without key update
// (vm::appendTemporary: the first failure shows the store's message and
// ends the conversion's writing). 1 when appended. Readers add NewHR
// records through it alone, so that the engine knows their number without
// counting.
uint8_t appendMessage();
// The NewHR records appended since the engine prepared the temporary files.
int64_t appendedMessages();
void resetAppendedMessages();
// Appends a TempCC row for a further recipient of mail `mailId` (as
// appendMessage appends).
uint8_t appendRecipient(uint32_t mailId, std::string_view name, std::string_view address,
                        std::string_view recipType);

}  // namespace vm::import
