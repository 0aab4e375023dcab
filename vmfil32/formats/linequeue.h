// The line queue of the text readers: the lines of one message as the reader
// collected them, one entry per source line (or per 400-character piece of
// a longer line), without line-end characters. Entries are numbered from 1,
// as the readers and the header and body parsers count them; entry n is
// queue[n - 1].
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/str.h"

// The characters one entry holds.
constexpr std::size_t kTqLineWidth = 400;
// The entries a reader keeps of one message, so that memory holds one
// message whatever the file holds (its text is cut at 64000 characters
// anyway).
constexpr std::size_t kMaxMessageEntries = 20000;

// One entry of the queue.
struct TQ {
  rt::Str<kTqLineWidth> LINE;  // the characters of the line (or of this piece of it)
  uint32_t LEN = 0;            // characters used in LINE; 0 for an empty source line
  uint8_t SPLITLINE = 0;       // 1: the source line continues in the next entry
};

using LineQueue = std::vector<TQ>;

// The used characters of an entry: its first LEN characters, never more
// than the entry holds.
inline std::string_view tqText(const TQ& e) {
  return e.LINE.view().substr(0, std::min<std::size_t>(e.LEN, kTqLineWidth));
}

// Adds one source line, cut into 400-character entries; every entry but the
// last has SPLITLINE 1. An empty line gives one entry with LEN 0. Characters
// beyond maxLength are dropped (some readers keep 1200).
inline void addSourceLine(LineQueue& queue, std::string_view line,
                          std::size_t maxLength = std::numeric_limits<std::size_t>::max()) {
  line = line.substr(0, std::min(line.size(), maxLength));
  do {
    std::string_view piece = line.substr(0, std::min(line.size(), kTqLineWidth));
    line.remove_prefix(piece.size());
    TQ& e = queue.emplace_back();
    e.LINE = piece;
    e.LEN = static_cast<uint32_t>(piece.size());
    e.SPLITLINE = line.empty() ? 0 : 1;
  } while (!line.empty());
}

// The line a reader is building, cut into 400-character entries of a
// queue (none: the line is dropped); entries past kMaxMessageEntries are
// dropped.
class LineBuilder {
 public:
  explicit LineBuilder(LineQueue* queue) : queue_(queue) {}
  void put(char c) {
    if (line_.size() == kTqLineWidth) push(1);
    line_ += c;
    open_ = true;
  }
  void append(std::string_view text) {
    while (!text.empty()) {
      if (line_.size() == kTqLineWidth) push(1);
      const std::size_t n = std::min(text.size(), kTqLineWidth - line_.size());
      line_.append(text.data(), n);
      text.remove_prefix(n);
      open_ = true;
    }
  }
  void endLine() {
    push(0);
    open_ = false;
  }
  // A line begun ends here.
  void endOpenLine() {
    if (open_ || !line_.empty()) endLine();
  }
  bool empty() const { return line_.empty(); }
  // Whether characters of a line have been put since its last end.
  bool open() const { return open_; }

 private:
  void push(uint8_t split) {
    if (queue_ && queue_->size() < kMaxMessageEntries) {
      TQ& e = queue_->emplace_back();
      e.LINE = line_;
      e.LEN = static_cast<uint32_t>(line_.size());
      e.SPLITLINE = split;
    }
    line_.clear();
  }

  LineQueue* queue_;
  std::string line_;
  bool open_ = false;
};
