#include "vmfil32/import/gravity.h"

#include <string_view>

#include "vmfil32/formats/header_lines.h"
#include "vmfil32/import/news_article.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

namespace {

// No article is looked for when this many bytes or fewer remain, and no
// header block at a line start when this many or fewer remain.
constexpr std::size_t kFindMargin = 8;
constexpr std::size_t kLineMargin = 5;
// The look-ahead in which a header keyword is recognised.
constexpr std::size_t kKeywordWindow = 50;
constexpr std::size_t kRunLength = 256;

// The header codes a complete block holds.
constexpr HeaderCode kBlockCodes[] = {HeaderFrom, HeaderDate, HeaderSubject, HeaderNewsgroups, HeaderMessageId};

class Gravity {
 public:
  void prepare() {
    source_.start(ImportFileSize, rawFileBlocks());
    tq_.clear();
    hq_.clear();
    finished_ = false;
  }

  uint8_t call(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
    if (!finished_) readArticle(mode, targets, counter);
    mode = ModeContinue;
    progress = source_.consumed();
    if (finished_) release();
    return finished_ ? ReaderDone : ReaderMore;
  }

  void release() {
    LineQueue().swap(tq_);
    LineQueue().swap(hq_);
  }

 private:
  void readArticle(uint8_t& mode, Targets& targets, uint32_t& counter) {
    tq_.clear();
    if (hq_.empty()) {
      if (!findBlock()) {
        finished_ = true;
        return;
      }
      readBlock();
    }
    tq_.swap(hq_);
    hq_.clear();
    readBody();
    const ArticleHeader h = readArticleHeader(targets, tq_, nullptr, counter, 1);
    mode = ModeCollected;
    storeNewsArticle(mode, targets, tq_, h);
    tq_.clear();
    finished_ = hq_.empty() && !source_.have();
  }

  bool atLineStart() const { return source_.consumed() == 0 || source_.prev() == '\n'; }

  uint8_t keywordHere() const { return IsHeaderKeyword(source_.peek(kKeywordWindow)); }

  // The first header keyword at a line start.
  bool findBlock() {
    while (source_.have() && source_.remaining() > kFindMargin) {
      if (atLineStart() && keywordHere() != HeaderNone) return true;
      const std::string_view p = source_.peek(kRunLength);
      const std::size_t lf = p.find('\n');
      source_.advance(lf == std::string_view::npos ? p.size() : lf + 1);
    }
    return false;
  }

  // One line into `line` (CR LF or LF ends it); false when the source ended
  // inside it.
  bool readLine(LineBuilder& line) {
    while (source_.have()) {
      const std::string_view p = source_.peek(kRunLength);
      const std::size_t lf = p.find('\n');
      if (lf == std::string_view::npos) {
        line.append(p);
        source_.advance(p.size());
        continue;
      }
      line.append(p.substr(0, lf > 0 && p[lf - 1] == '\r' ? lf - 1 : lf));
      source_.advance(lf + 1);
      line.endLine();
      return true;
    }
    line.endOpenLine();
    return false;
  }

  // The header block at the position into HQ, up to and including its
  // empty line: true when it is complete.
  bool readBlock() {
    hq_.clear();
    LineBuilder line(&hq_, &ProgressLinesDropped);
    bool seen[std::size(kBlockCodes)] = {};
    for (;;) {
      const char c = source_.cur();
      const uint8_t code = c == ' ' || c == '\t' ? uint8_t{HeaderNone} : keywordHere();
      for (std::size_t i = 0; i < std::size(kBlockCodes); ++i) seen[i] = seen[i] || code == kBlockCodes[i];
      if (!readLine(line)) return false;
      if (hq_.back().LEN == 0 && hq_.back().SPLITLINE == 0 && (hq_.size() == 1 || hq_[hq_.size() - 2].SPLITLINE == 0))
        break;
      if (!source_.have()) return false;
    }
    for (bool s : seen)
      if (!s) return false;
    return true;
  }

  // The body: lines up to the next complete header block (left in HQ) or
  // the end of the source.
  void readBody() {
    LineBuilder line(&tq_, &ProgressLinesDropped);
    while (source_.have()) {
      if (source_.remaining() > kLineMargin && keywordHere() != HeaderNone) {
        if (readBlock()) return;
        tq_.insert(tq_.end(), hq_.begin(), hq_.end());
        hq_.clear();
        continue;
      }
      readLine(line);
    }
  }

  SourceCursor source_;
  LineQueue tq_, hq_;  // the article in hand; the header block read ahead
  bool finished_ = false;
};

Gravity& gravity() {
  static Gravity reader;
  return reader;
}

}  // namespace

uint8_t ReadGravityNews(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  return newsReaderCall(gravity(), mode, targets, counter, progress);
}

std::unique_ptr<SourceReader> makeGravityReader(std::string_view) {
  return makeNewsReader(ReadGravityNews, [] { gravity().release(); });
}

}  // namespace vm::import
