#include "vmfil32/import/news_store.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/import/news_article.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/tuning.h"

namespace vm::import {

namespace {

// What differs per type of store.
struct NewsStoreType {
  std::string_view name;
  bool indexRecords;  // binary index records stand among the articles
};

constexpr NewsStoreType kTypes[] = {
    {"IE News", true},
    {"Outlook Express News", true},
    {"Netscape News", false},
};

constexpr unsigned char kRecordMark = 0xBC;
// The "<" of the Message-ID stands this far after the mark.
constexpr std::size_t kRecordIdOffset = 22;
constexpr std::size_t kFieldMax = 400;
// No new article is looked for when this many bytes or fewer remain.
constexpr std::size_t kFindMargin = 50;
constexpr std::size_t kFillerLength = 6;
// An article without "Lines:" is ended only by a filler or the end.
constexpr int32_t kNoLinesValue = 1000000;
// The colon of an article start stands within this many characters.
constexpr std::size_t kStartColonReach = 50;
constexpr std::size_t kRunLength = 256;

bool isNul(char c) { return c == '\0'; }

class NewsStore {
 public:
  void prepare(bool indexRecords) {
    indexRecords_ = indexRecords;
    source_.start(ImportFileSize, rawFileBlocks());
    ramp_.reset(SpeedVal(SpeedValue, 31));
    tq_.clear();
    finished_ = false;
    broken_ = 0;
  }

  uint8_t call(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
    ramp_.beginCall();
    for (int32_t converted = 0; !finished_ && ramp_.more(converted); ++converted) {
      if (!findArticle()) {
        finished_ = true;
        break;
      }
      readArticle();
      const ArticleHeader h = readArticleHeader(targets, tq_, &block_, counter, 1);
      mode = ModeCollected;
      storeNewsArticle(mode, targets, tq_, h);
      tq_.clear();
      finished_ = !source_.have();
    }
    mode = ModeContinue;
    progress = source_.consumed();
    if (finished_) finish();
    return finished_ ? ReaderDone : ReaderMore;
  }

  void release() { LineQueue().swap(tq_); }

 private:
  void finish() {
    release();
    if (broken_ == 0) return;
    const std::string what = broken_ == 1 ? "an index record is broken" : std::to_string(broken_) + " index records are broken";
    broken_ = 0;
    rt::ui::message(ProgressSource.clip() + " is damaged: " + what + ".\r\nIts articles were read from their own text.",
                    "Warning!", rt::ui::Icon::Exclamation);
  }

  // ---- Where articles and index records begin ----

  bool recordHere() const {
    if (!indexRecords_ || static_cast<unsigned char>(source_.cur()) != kRecordMark) return false;
    const std::string_view p = source_.peek(kRecordIdOffset + 1);
    return p.size() == kRecordIdOffset + 1 && p[kRecordIdOffset] == '<';
  }

  bool articleStartHere() const {
    const char c = source_.cur();
    if (c < 'A' || c > 'Z') return false;
    const std::string_view p = source_.peek(5 + kStartColonReach);
    if (p.starts_with("From:") || p.starts_with("Date:")) return true;
    for (std::string_view start : {"Newsg", "Subje", "Messa"})
      if (p.starts_with(start) && p.find(':', start.size()) != std::string_view::npos) return true;
    return false;
  }

  bool fillerHere() const {
    const std::string_view p = source_.peek(kFillerLength);
    return p.size() == kFillerLength && std::all_of(p.begin(), p.end(), isNul);
  }

  // Steps to the next byte that may begin an index record or an article.
  void skipToCandidate() {
    const std::string_view p = source_.peek(kRunLength);
    std::size_t k = 1;
    while (k < p.size() && !(p[k] >= 'A' && p[k] <= 'Z') && static_cast<unsigned char>(p[k]) != kRecordMark) ++k;
    source_.advance(k);
  }

  // ---- Finding an article ----

  bool findArticle() {
    while (source_.have() && source_.remaining() > kFindMargin) {
      if (recordHere()) {
        if (readIndexRecord() && findHeader() && readFirstLine(true)) return true;
        if (sourceEnded_) return false;
      } else if (articleStartHere()) {
        block_ = HeaderBlock{};
        readFirstLine(false);
        return true;
      } else {
        skipToCandidate();
      }
    }
    return false;
  }

  // The NUL-terminated field at the position into `out`, its NUL passed
  // over. False when the record is abandoned (broken_ counts it); a field
  // cut off by the end of the source also ends the source (sourceEnded_).
  bool readField(std::string& out) {
    out.clear();
    while (source_.have()) {
      const char c = source_.cur();
      if (c == '\0') {
        source_.advance();
        return true;
      }
      if (out.size() >= kFieldMax || (!out.empty() && recordHere())) break;
      out += c;
      source_.advance();
    }
    sourceEnded_ = !source_.have();
    ++broken_;
    return false;
  }

  // A field that may be absent: a NUL alone.
  bool readOptionalField(std::string& out) {
    out.clear();
    if (source_.have() && source_.cur() == '\0') {
      source_.advance();
      return true;
    }
    return readField(out);
  }

  // The index record at the position into the header block.
  bool readIndexRecord() {
    sourceEnded_ = false;
    block_ = HeaderBlock{};
    source_.advance(kRecordIdOffset);
    std::string id, subject, sender, references, passed, groups;
    if (!readField(id) || !readField(subject) || !readField(sender) || !readOptionalField(references) ||
        !readOptionalField(passed) || !readOptionalField(groups))
      return false;
    block_.MSGID = id;
    block_.SUBJECT = subject;
    block_.SENDER = sender;
    const std::size_t last = references.rfind('<');
    block_.REFERENCES = last == std::string::npos ? references : references.substr(last);
    block_.NEWSGROUPS = groups.substr(0, groups.find(':'));
    return true;
  }

  // After an index record: the article's header, or the next line. False
  // when another index record comes first.
  bool findHeader() {
    const std::size_t limit = source_.remaining() > kRecordIdOffset ? source_.remaining() - kRecordIdOffset : 0;
    for (std::size_t k = 0; k < limit && source_.have(); ++k) {
      if (recordHere()) return false;
      const std::string_view p = source_.peek(11);
      if (p.starts_with("From:") || p.starts_with("Newsgroups:")) return true;
      source_.advance();
      if (source_.prev() == '\n') return true;
    }
    return true;
  }

  // ---- Reading an article ----

  void resetArticle() {
    lines_ = kNoLinesValue;
    bodyLines_ = 0;
    inBody_ = false;
    ended_ = false;
  }

  // The article's first line; after an index record only a line with a
  // colon is taken.
  bool readFirstLine(bool needColon) {
    resetArticle();
    LineBuilder line(&tq_, &ProgressLinesDropped);
    readLine(line);
    if (needColon && tq_.size() >= 1 && tqText(tq_.front()).find(':') == std::string_view::npos) {
      tq_.clear();
      return false;
    }
    return true;
  }

  void readArticle() {
    LineBuilder line(&tq_, &ProgressLinesDropped);
    while (!ended_ && source_.have()) readLine(line);
  }

  // Whether the article ends before the character at the position.
  bool endsHere() const {
    if (source_.cur() == '\0' && fillerHere()) return true;
    return inBody_ && bodyLines_ == lines_ && (recordHere() || articleStartHere());
  }

  // One line of the article into the queue (it ends there when endsHere).
  void readLine(LineBuilder& line) {
    while (source_.have()) {
      if (endsHere()) {
        line.endOpenLine();
        ended_ = true;
        return;
      }
      const bool watch = inBody_ && bodyLines_ == lines_;
      const std::string_view p = source_.peek(watch ? 1 : kRunLength);
      std::size_t run = 0;
      while (run < p.size() && p[run] != '\n' && p[run] != '\r' && p[run] != '\0') ++run;
      if (run > 0) {
        line.append(p.substr(0, run));
        source_.advance(run);
        continue;
      }
      const char c = source_.cur();
      source_.advance();
      if (c == '\n' || (c == '\r' && source_.have() && source_.cur() == '\n')) {
        if (c == '\r') source_.advance();
        line.endLine();
        lineEnded();
        return;
      }
      if (c == '\r') line.put(c);
    }
    line.endOpenLine();
  }

  // The counting of a line just ended (the last entry of the queue).
  void lineEnded() {
    const std::string_view text = tqText(tq_.back());
    if (inBody_) {
      ++bodyLines_;
    } else if (tq_.back().LEN == 0 && (tq_.size() == 1 || tq_[tq_.size() - 2].SPLITLINE == 0)) {
      inBody_ = true;
      bodyLines_ = 1;
    } else if (text.size() >= 8 && rt::toUpper(text.substr(0, 6)) == "LINES:") {
      const std::string_view value = vm::fmt::trimLeft(text.substr(7));
      if (!value.empty() && value[0] >= '0' && value[0] <= '9') lines_ = int32_t(vm::fmt::leadingNumber(value));
    }
    if (inBody_ && bodyLines_ > lines_) ended_ = true;
  }

  SourceCursor source_;
  LineQueue tq_;
  HeaderBlock block_;
  BatchRamp ramp_;
  int32_t lines_ = kNoLinesValue;
  int32_t bodyLines_ = 0;
  uint32_t broken_ = 0;
  bool indexRecords_ = true;
  bool inBody_ = false;
  bool ended_ = false;        // the article in hand has ended
  bool sourceEnded_ = false;  // an index record was cut off by the end of the source
  bool finished_ = false;
};

NewsStore& newsStore() {
  static NewsStore reader;
  return reader;
}

bool storeHasIndex(std::string_view typeName) {
  typeName = rt::clipped(typeName);
  for (const NewsStoreType& t : kTypes)
    if (t.name == typeName) return t.indexRecords;
  return true;
}

// The store's state, prepared for a store with or without index records.
struct PreparedStore {
  bool indexRecords;
  void prepare() { newsStore().prepare(indexRecords); }
  uint8_t call(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
    return newsStore().call(mode, targets, counter, progress);
  }
};

}  // namespace

uint8_t ReadIeNews(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  PreparedStore store{storeHasIndex(ImportTypeName.view())};
  return newsReaderCall(store, mode, targets, counter, progress);
}

uint8_t ReadNetscapeNews(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  PreparedStore store{false};
  return newsReaderCall(store, mode, targets, counter, progress);
}

std::unique_ptr<SourceReader> makeNewsStoreReader(std::string_view) {
  return makeNewsReader(ReadIeNews, [] { newsStore().release(); });
}

}  // namespace vm::import
