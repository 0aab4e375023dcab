#include "vmfil32/import/news_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/text/upper.h"
#include "vmfil32/formats/message_dates.h"
#include "vmfil32/formats/mime_header.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/formats/transfer_decode.h"
#include "vmfil32/import/news_article.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/typereaders.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/tuning.h"

namespace vm::import {

namespace {

using vm::fmt::at;
using vm::fmt::sub;

// What differs per type of news text.
struct NewsTextType {
  std::string_view name;
  std::size_t separatorWidth;  // the run of "=" of a separator line
  bool virtualAccess;          // forum lines before the header; else the variant is looked for
};

constexpr NewsTextType kTypes[] = {
    {"VirtualAccess", 10, true},
    {"Agent News", 8, false},
    {"Unix News", 8, false},
};

// How an "Agent News" or "Unix News" file separates its articles.
enum Variant : uint8_t { VariantNone = 0, VariantEquals = 1, VariantFromLines = 2 };

// No new message is looked for when this many bytes or fewer remain (a
// "From " line needs 100); they are read into the message in hand.
constexpr std::size_t kFindMargin = 11;
constexpr std::size_t kFromLineMargin = 100;
// The characters the first call looks at for the variant.
constexpr std::size_t kVariantLook = 300;
// The characters of a "From " line in which its line end and "@" are looked for.
constexpr std::size_t kFromLineWindow = 100;
constexpr std::size_t kRunLength = 256;
constexpr std::string_view kDashes = "----------";
constexpr std::string_view kVaSeparator = "==========";
constexpr std::string_view kCommentTo = "Comment to ";
// A forum's own reply link lies at most this far below its number.
constexpr uint32_t kReplyReach = 30000;

const NewsTextType& typeOf(std::string_view name) {
  name = rt::clipped(name);
  for (const NewsTextType& t : kTypes)
    if (t.name == name) return t;
  return kTypes[1];
}

// The length of the line that starts the text up to its line end (LF,
// or CR LF) when an "@" stands in it, within the first 100 characters;
// else 0.
std::size_t FromLineLength(std::string_view p) {
  p = p.substr(0, std::min(p.size(), kFromLineWindow));
  std::size_t end = p.find('\n');
  if (end == std::string_view::npos) return 0;
  if (end > 0 && p[end - 1] == '\r') --end;
  return p.substr(0, end).find('@') == std::string_view::npos ? 0 : end;
}

// Entry n of the queue; nothing for 0 (no such line) or past its end.
std::string_view entryText(const LineQueue& q, std::size_t n) {
  return n >= 1 && n <= q.size() ? tqText(q[n - 1]) : "";
}

class NewsText {
 public:
  void prepare() {
    type_ = &typeOf(ImportTypeName.view());
    source_.start(ImportFileSize, rawFileBlocks());
    ramp_.reset(SpeedVal(SpeedValue, 31));
    tq_.clear();
    finished_ = false;
    crlf_ = false;
    variant_ = type_->virtualAccess ? VariantEquals : findVariant();
  }

  uint8_t call(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
    ramp_.beginCall();
    for (int32_t converted = 0; !finished_ && ramp_.more(converted);) {
      if (!findMessage()) {
        finished_ = true;
        break;
      }
      readMessage();
      if (process(mode, targets, counter)) ++converted;
      tq_.clear();
      finished_ = !source_.have();
    }
    mode = ModeContinue;
    progress = source_.consumed();
    if (finished_) release();
    return finished_ ? ReaderDone : ReaderMore;
  }

  void release() { LineQueue().swap(tq_); }

 private:
  // The first separator of the file's first 300 characters decides.
  Variant findVariant() {
    const std::string_view lead = source_.peek(kVariantLook + kFromLineWindow);
    for (std::size_t i = 0; i < std::min(lead.size(), kVariantLook); ++i) {
      const std::string_view p = lead.substr(i);
      if (p.starts_with("========")) return VariantEquals;
      if (p.starts_with("From ") && FromLineLength(p) != 0) return VariantFromLines;
    }
    return VariantNone;
  }

  bool atLineStart() const { return source_.consumed() == 0 || source_.prev() == '\n'; }

  // A separator line at the position (a line start); `lineEnd` gets the
  // characters of its line end. Looking for the first message decides the
  // file's line end; later ones must have it.
  bool separatorHere(std::size_t& lineLength, bool decideLineEnd) {
    const std::string_view p = source_.peek(kFromLineWindow + 2);
    if (variant_ == VariantFromLines) {
      if (!p.starts_with("From ")) return false;
      const std::size_t n = FromLineLength(p);
      if (n == 0) return false;
      if (decideLineEnd) crlf_ = p[n] == '\r';
      lineLength = n + (p[n] == '\r' ? 2 : 1);
      return true;
    }
    const std::size_t w = type_->separatorWidth;
    if (p.size() <= w || p.find_first_not_of('=') < w) return false;
    const std::string_view end = p.substr(w, 2);
    if (decideLineEnd) {
      if (end.starts_with('\n')) crlf_ = false;
      else if (end == "\r\n") crlf_ = true;
      else return false;
    } else if (crlf_ ? end != "\r\n" : !end.starts_with('\n')) {
      return false;
    }
    lineLength = w + (crlf_ ? 2 : 1);
    return true;
  }

  std::size_t margin() const { return variant_ == VariantFromLines ? kFromLineMargin : kFindMargin; }

  bool findMessage() {
    if (variant_ == VariantNone) return false;
    while (source_.have() && source_.remaining() > margin()) {
      std::size_t length = 0;
      if (atLineStart() && separatorHere(length, true)) {
        LineBuilder line(&tq_);
        line.append(source_.peek(length - (crlf_ ? 2 : 1)));
        line.endLine();
        source_.advance(length);
        return true;
      }
      const std::string_view p = source_.peek(kRunLength);
      const void* lf = std::memchr(p.data(), '\n', p.size());
      source_.advance(lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p.data()) + 1 : p.size());
    }
    return false;
  }

  // Whether the message in hand ends at the position (a line start): at a
  // separator line after which a further message may be looked for, or at
  // a line of "=" that closes the file (nothing but blanks and line ends
  // after it), which so stays out of the last message's text.
  bool messageEnds() {
    std::size_t length = 0;
    if (!separatorHere(length, false)) return false;
    if (source_.remaining() > margin()) return true;
    if (variant_ == VariantFromLines) return false;
    const std::string_view rest = source_.peek(margin()).substr(length);
    return rest.find_first_not_of(" \t\r\n") == std::string_view::npos;
  }

  // The lines of the message up to the next separator or the end of the
  // source; the line after a VirtualAccess separator is always its own.
  void readMessage() {
    LineBuilder line(&tq_, &ProgressLinesDropped);
    bool inBody = false, decode = false;
    for (bool first = true; source_.have(); first = false) {
      if (!(first && type_->virtualAccess) && messageEnds()) return;
      readLine(line, decode);
      if (!inBody && tq_.size() > 2 && tq_.back().LEN == 0 && tq_.back().SPLITLINE == 0) {
        inBody = true;
        decode = undeclaredBody();
      }
    }
    line.endOpenLine();
  }

  // Whether the header read so far declares neither a transfer encoding
  // nor a multipart or message type, so that its body is decoded here.
  bool undeclaredBody() const {
    std::size_t end = 0;
    const MimeHeader mime = ReadMimeHeader(tq_, 2, tq_.size(), end);
    return mime.encoding == TransferEncoding::AsItStands && !mime.type.starts_with("MULTIPART/") &&
           !mime.type.starts_with("MESSAGE/");
  }

  // One line into `line` (LF mode: LF ends it; CR LF mode: CR LF does),
  // with the quoted-printable rules when `decode` is set.
  void readLine(LineBuilder& line, bool decode) {
    const std::string_view specials = decode ? (crlf_ ? "\r=" : "\n=") : (crlf_ ? "\r" : "\n");
    while (source_.have()) {
      const std::string_view p = source_.peek(kRunLength);
      const std::size_t run = std::min(p.find_first_of(specials), p.size());
      if (run > 0) {
        line.append(p.substr(0, run));
        source_.advance(run);
        continue;
      }
      if (p[0] == '\n') {
        line.endLine();
        source_.advance();
        return;
      }
      if (p[0] == '\r') {
        if (p.substr(1, 1) == "\n") {
          line.endLine();
          source_.advance(2);
          return;
        }
        line.put('\r');
        source_.advance();
        continue;
      }
      source_.advance(escape(line, p));
    }
    line.endOpenLine();
  }

  // The "=" at the start of `p` in a body: the characters it takes.
  std::size_t escape(LineBuilder& line, std::string_view p) const {
    const std::string_view lineEnd = crlf_ ? "\r\n" : "\n";
    if (p.substr(1).starts_with(lineEnd)) return 1 + lineEnd.size();  // a soft line break
    if (crlf_ && p.substr(1, 4) == "20\r\n") return 3;               // a trailing blank, dropped
    std::string pair(p.substr(0, 3));
    if (DecodeQpPair(pair)) {
      line.put(pair[0]);
      return 3;
    }
    line.put('=');
    return 1;
  }

  // ---- Processing ----

  // The message in hand into NewHR; false when it holds nothing after its separator.
  bool process(uint8_t& mode, Targets& targets, uint32_t& counter) {
    const bool anything = std::any_of(tq_.begin() + 1, tq_.end(), [](const TQ& e) { return !isBlankEntry(e); });
    if (tq_.size() < 2 || !anything) return false;
    mode = ModeCollected;
    std::size_t forumLine = 0, secondLine = 0, headerStart = 2;
    if (type_->virtualAccess && !forumLayout(forumLine, secondLine, headerStart)) {
      skipMessage();
      mode = ModeContinue;
      return true;
    }
    const ArticleHeader h = readArticleHeader(targets, tq_, nullptr, counter, headerStart);
    switch (h.kind) {
      case KindForum: storeForum(targets, h, entryText(tq_, forumLine), entryText(tq_, secondLine)); break;
      case KindNews: storeNewsArticle(mode, targets, tq_, h); break;
      default: storeMail(targets, counter, h); break;
    }
    mode = ModeContinue;
    return true;
  }

  // A VirtualAccess message: its forum line (entry 2, or 3 after a second
  // separator), an optional second line and the line of ten "-" before
  // the header. False when the layout is broken.
  bool forumLayout(std::size_t& forumLine, std::size_t& secondLine, std::size_t& headerStart) const {
    forumLine = entryText(tq_, 2) == kVaSeparator ? 3 : 2;
    if (entryText(tq_, forumLine + 1) == kDashes) {
      headerStart = forumLine + 2;
      return true;
    }
    secondLine = forumLine + 1;
    headerStart = forumLine + 3;
    return entryText(tq_, forumLine + 2) == kDashes;
  }

  void storeMail(Targets& targets, uint32_t& counter, const ArticleHeader& h) {
    const std::string target = mailTarget();
    NHR.FOR_DESCRIPTION = target;
    if (!admitMessage(targets, KindMail, target)) return;
    NHR.RECIPTYPE = "TO";
    numberMail(counter);
    writeArticle(tq_, h);
  }

  void storeForum(Targets& targets, const ArticleHeader& h, std::string_view forumLine, std::string_view second) {
    if (!kindSelected(KindForum)) {
      skipMessage();
      return;
    }
    NHR.REFNUMBER = 0;
    const uint32_t number = forumPlace(forumLine);
    if (number == 0) {
      skipMessage();
      return;
    }
    NHR.MSGNUMBER = number;
    if (!admitMessage(targets, KindForum, NHR.FOR_DESCRIPTION.clip(), number)) return;
    forumDate(forumLine);
    if (second.starts_with(kCommentTo)) {
      const long ref = vm::fmt::leadingNumber(second.substr(kCommentTo.size()));
      const bool inReach = ref > 0 && uint32_t(ref) <= number && number - uint32_t(ref) <= kReplyReach;
      NHR.REFNUMBER = inReach ? uint32_t(ref) : 0;
    }
    writeArticle(tq_, h);
  }

  // The forum, section and number of a forum line: "FORUM/S3_Name #123, ...";
  // the number, 0 when there is none.
  static uint32_t forumPlace(std::string_view line) {
    const std::size_t slash = line.find('/', 1);
    NHR.FOR_DESCRIPTION = rt::toUpper(line.substr(0, std::min(slash, line.size())));
    NHR.SECTIONNUMBER = 0;
    NHR.SEC_DESCRIPTION = "";
    if (slash == std::string_view::npos) return 0;
    const std::string_view rest = line.substr(slash + 1);
    const std::size_t blank = std::min(rest.find(' '), rest.size());
    const std::string_view section = rest.substr(0, std::min<std::size_t>(blank, 30));
    const std::size_t under = section.find('_');
    if (under != std::string_view::npos && under < 29) {
      NHR.SECTIONNUMBER = static_cast<uint8_t>(vm::fmt::leadingNumber(sub(section, 2, under)));
      NHR.SEC_DESCRIPTION = section.substr(under + 1);
    } else {
      NHR.SEC_DESCRIPTION = section;
    }
    if (at(rest, blank + 2) != '#') return 0;
    const std::size_t hash = slash + 1 + blank + 1;  // 0-based in the line
    const std::size_t comma = line.find(',', hash);
    if (comma == std::string_view::npos || comma < hash + 2 || comma >= 50) return 0;
    const std::string_view digits = line.substr(hash + 1, comma - hash - 1);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    const long n = vm::fmt::leadingNumber(digits);
    return n > 0 && n < long(kForumNumberLimit) ? uint32_t(n) : 0;
  }

  // The date after "chars, " between the first comma and character 82.
  static void forumDate(std::string_view line) {
    NHR.DATE = 0;
    NHR.TIME = 0;
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return;
    const std::string_view span = sub(line, comma + 1, 82);
    const std::size_t k = span.find("chars, ");
    if (k == std::string_view::npos) return;
    const std::string_view d = span.substr(k + 7);
    const long day = vm::fmt::leadingNumber(sub(d, 1, 2));
    const long year = vm::fmt::leadingNumber(at(d, 11) != ' ' ? sub(d, 8, 11) : sub(d, 8, 9));
    NHR.DATE = MonthNr(int32_t(day), int32_t(year), sub(d, 4, 6));
  }

  const NewsTextType* type_ = &kTypes[0];
  SourceCursor source_;
  LineQueue tq_;
  BatchRamp ramp_;
  Variant variant_ = VariantNone;
  bool crlf_ = false;
  bool finished_ = false;
};

NewsText& newsText() {
  static NewsText reader;
  return reader;
}

}  // namespace

uint8_t ReadNewsText(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  return newsReaderCall(newsText(), mode, targets, counter, progress);
}

std::unique_ptr<SourceReader> makeNewsTextReader(std::string_view) {
  return makeNewsReader(ReadNewsText, [] { newsText().release(); });
}

}  // namespace vm::import
