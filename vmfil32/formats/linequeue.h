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

// The longest message text.
constexpr std::size_t kMsgTextMax = 64000;
// The characters one entry holds.
constexpr std::size_t kTqLineWidth = 400;
// The entries a reader keeps of one message, so that memory holds one
// message whatever the file holds (its text is cut at kMsgTextMax
// characters anyway).
constexpr std::size_t kMaxMessageEntries = 20000;
// The characters a reader keeps of one source line: four times the longest
// message text, so that a line of an encoded body still fills a text, and
// so that one line never takes the entries of the lines after it.
constexpr std::size_t kMaxLineLength = 4 * kMsgTextMax;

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

// True when the entry's used characters are all blanks (or none).
inline bool isBlankEntry(const TQ& entry) { return rt::clipped(tqText(entry)).empty(); }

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
// dropped, and so are the characters of a line past kMaxLineLength: each
// line cut so adds one to `*linesCut`, when given.
class LineBuilder {
 public:
  explicit LineBuilder(LineQueue* queue, uint32_t* linesCut = nullptr) : queue_(queue), linesCut_(linesCut) {}
  void put(char c) {
    open_ = true;
    if (length_ == kMaxLineLength) {
      cut_ = true;
      return;
    }
    if (line_.size() == kTqLineWidth) push(1);
    line_ += c;
    ++length_;
  }
  void append(std::string_view text) {
    while (!text.empty()) {
      open_ = true;
      if (length_ == kMaxLineLength) {
        cut_ = true;
        return;
      }
      if (line_.size() == kTqLineWidth) push(1);
      const std::size_t n = std::min({text.size(), kTqLineWidth - line_.size(), kMaxLineLength - length_});
      line_.append(text.data(), n);
      text.remove_prefix(n);
      length_ += n;
    }
  }
  void endLine() {
    push(0);
    open_ = false;
    if (cut_ && linesCut_) ++*linesCut_;
    cut_ = false;
    length_ = 0;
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
  uint32_t* linesCut_;
  std::string line_;
  std::size_t length_ = 0;  // the characters of the line kept so far
  bool open_ = false;
  bool cut_ = false;
};
