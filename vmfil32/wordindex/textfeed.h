// The messages of a word-indexing run, read and prepared for the indexer on
// threads of their own while the run's ticks go on: each thread reads a
// chunk of MsgText records (in file order, by position) with their headers
// on read-only connections of its own (rt::StoreReader), narrows each text
// to the part worth indexing (textprep.h) and cuts the header's subject or
// thread heading and that part into the words the indexer takes, upper
// case, each once a message, in the order they first stand. The
// preparation is a function of the records alone, so the indexer takes the
// prepared messages in file order and gets what it would have made itself.
// Where the run consults the word list, each thread also looks up the words
// it meets there (what was stored before the run).
//
// The chunks go round a ring of slots (rt::WorkRing: the order, the waits
// and the threads). With no threads the chunks are prepared on the calling
// thread as the indexer asks for them, by the same code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/records/workring.h"

namespace rt {
class StoreReader;
}

namespace vm::words {

// The hash by which prepared words and the indexer's word table meet.
uint64_t wordHash(std::string_view word);

struct FeedSetup {
  uint8_t kind = 1;           // DatabaseKind of the database
  bool indexFooters = false;  // forum and newsgroup texts keep their footers
  bool indexNumbers = true;   // LPVars item 49
  bool consult = false;       // look the words up in the word list
  int64_t after = 0;          // the records after this position
  int threads = 0;
};

// A word of a prepared message, and what the word list held for it (when
// consulted; id 0: not there).
struct PreparedWord {
  uint64_t hash;
  uint32_t offset;  // in the chunk's text
  uint16_t length;
  int32_t storedId;
  int32_t storedCount;
  int64_t storedPosition;
};

struct PreparedMessage {
  int64_t position = 0;  // of the MsgText record
  uint32_t id = 0;       // its message ID
  bool header = false;   // its header record was found (else it is not indexed)
  uint32_t firstWord = 0, words = 0;
};

class TextFeed {
 public:
  // Opens nothing itself: the files it reads (MsgText, the headers of the
  // kind, and WordList when consulted) are open when it is made, and stay
  // open and unwritten by others while it lives.
  explicit TextFeed(const FeedSetup& setup);
  ~TextFeed();
  TextFeed(const TextFeed&) = delete;
  TextFeed& operator=(const TextFeed&) = delete;

  // The next message in file order once it is prepared, or nullptr while
  // it is not ready yet (or none is left: ended()), waiting up to `waitMs`
  // for it (-1: until it is). It stays the next one until pop(); the
  // pointers stay valid until then.
  const PreparedMessage* next(int waitMs = 0);
  void pop();
  const PreparedWord* words(const PreparedMessage& m) const;
  std::string_view text(const PreparedWord& w) const;
  // Every message has been handed out.
  bool ended() const;
  // A read failed: 0, or SQLite's result, with its text, the file
  // ("MsgText" or "Wordlist"), the message and the word being read.
  int error() const { return error_; }
  const std::string& errorText() const { return errorText_; }
  const std::string& errorFile() const { return errorFile_; }
  uint32_t errorMessage() const { return errorMessage_; }
  const std::string& errorWord() const { return errorWord_; }

  // Internal: a chunk of prepared messages and a thread's readers.
  struct Chunk;
  struct Worker;

 private:
  void prepareChunk(Worker& w, int64_t index, Chunk& c);
  int readChunk(Worker& w, int64_t index, Chunk& c);

  FeedSetup setup_;
  int64_t last_ = 0;  // position of the last record
  std::vector<std::unique_ptr<Worker>> workers_;
  rt::WorkRing<Chunk> ring_;  // chunks of positions to read
  size_t nextMessage_ = 0;
  int error_ = 0;
  std::string errorText_, errorFile_, errorWord_;
  uint32_t errorMessage_ = 0;
};

}  // namespace vm::words
