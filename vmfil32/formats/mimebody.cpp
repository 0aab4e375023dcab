#include "vmfil32/formats/mimebody.h"

#include <algorithm>
#include <vector>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/charsets.h"
#include "vmfil32/formats/enriched.h"
#include "vmfil32/formats/header_fields.h"
#include "vmfil32/formats/html_text.h"
#include "vmfil32/formats/mime_header.h"

namespace {

void mark(TQ& entry) { entry.LINE = kRemoveMark; }

// "<HTML" in the first 8 characters, in any case.
bool startsAsHtml(std::string_view text) {
  return rt::toUpper(text.substr(0, std::min<std::size_t>(text.size(), 8))).find("<HTML") !=
         std::string::npos;
}

constexpr uint8_t kNotText = 0xFF;

// The body kind of a text type, kNotText for another type.
uint8_t textKind(std::string_view type) {
  if (type == "TEXT/PLAIN" || type == "TEXT") return BodyPlain;
  if (type == "TEXT/HTML") return BodyHtml;
  if (type.starts_with("TEXT/ENRI") || type == "TEXT/RICHTEXT") return BodyEnriched;
  return kNotText;
}

bool isMultipart(std::string_view type) { return type.starts_with("MULTIPART/"); }

// One multipart being walked: its boundary, and whether its parts are
// messages unless they say otherwise (multipart/digest).
struct Level {
  std::string boundary;
  bool digest = false;
};

// Whether the text is a boundary line of one of the levels, tried from the
// innermost out: `level` is its index, `closing` tells the closing line.
bool isBoundaryLine(std::string_view text, const std::vector<Level>& levels, std::size_t& level, bool& closing) {
  if (!text.starts_with("--")) return false;
  text.remove_prefix(2);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  for (std::size_t k = levels.size(); k-- > 0;) {
    const std::string& b = levels[k].boundary;
    if (!text.starts_with(b)) continue;
    const std::string_view rest = text.substr(b.size());
    if (rest.empty() || rest == "--") {
      level = k;
      closing = !rest.empty();
      return true;
    }
  }
  return false;
}

// The walk of PickMimePart over one multipart body.
class PartWalk {
 public:
  PartWalk(LineQueue& queue, std::size_t last, std::string_view boundary)
      : queue_(queue), last_(std::min(last, queue.size())) {
    levels_.push_back({std::string(boundary), false});
  }

  BodyForm run(std::size_t firstBody) {
    for (std::size_t i = std::max<std::size_t>(firstBody, 1); i <= last_; ++i) {
      if (state_ == State::Done) {
        mark(queue_[i - 1]);
        continue;
      }
      std::size_t level = 0;
      bool closing = false;
      if (!boundaryAt(i, level, closing)) {
        if (state_ == State::Drop) mark(queue_[i - 1]);
        continue;
      }
      mark(queue_[i - 1]);
      if (state_ == State::Keep) {
        state_ = State::Done;
        continue;
      }
      levels_.resize(level + 1);
      if (closing) {
        levels_.pop_back();
        state_ = levels_.empty() ? State::Done : State::Drop;
        continue;
      }
      i = startPart(i);
    }
    return kept_;
  }

 private:
  enum class State { Preamble, Drop, Keep, Done };

  bool boundaryAt(std::size_t i, std::size_t& level, bool& closing) const {
    const bool lineStart = i == 1 || queue_[i - 2].SPLITLINE != 1;
    return lineStart && isBoundaryLine(tqText(queue_[i - 1]), levels_, level, closing);
  }

  // The part whose boundary line is entry i: its header read and marked
  // (up to its blank entry, its first line that is no header line, or a
  // boundary line that comes first), the part entered, kept or dropped.
  // The entry where its header ended.
  std::size_t startPart(std::size_t i) {
    std::size_t j = i + 1, level = 0;
    bool closing = false;
    while (j <= last_ && IsHeaderEntry(queue_, j, i + 1) && !boundaryAt(j, level, closing)) ++j;
    std::size_t unused = 0;
    const MimeHeader h = ReadMimeHeader(queue_, i + 1, j - 1, unused);
    for (std::size_t k = i + 1; k < j; ++k) mark(queue_[k - 1]);
    if (j <= last_ && isBlankEntry(queue_[j - 1])) mark(queue_[j++ - 1]);
    const std::string_view type = !h.type.empty() ? std::string_view(h.type)
                                  : levels_.back().digest ? "MESSAGE/RFC822"
                                                          : "TEXT/PLAIN";
    const uint8_t kind = h.attachment ? kNotText : textKind(type);
    if (isMultipart(type) && !h.boundary.empty()) {
      levels_.push_back({h.boundary, type == "MULTIPART/DIGEST"});
      state_ = State::Drop;
    } else if (kind != kNotText) {
      kept_ = BodyForm{kind, h.encoding, h.charset, j};
      state_ = State::Keep;
    } else {
      state_ = State::Drop;
    }
    return j - 1;
  }

  LineQueue& queue_;
  std::size_t last_;
  std::vector<Level> levels_;
  State state_ = State::Preamble;
  BodyForm kept_;
};

// The entries first..last joined into `text` as ConvertMsgBody joins them,
// the text held to `limit` characters; `started` tells whether an entry
// has been taken (blank entries before the first are left out). False
// once the text is full.
bool appendEntries(std::string& text, const LineQueue& queue, std::size_t first, std::size_t last,
                   std::size_t limit, bool& started) {
  const std::size_t fill = limit - 2;  // room left for the closing CR LF
  last = std::min(last, queue.size());
  for (std::size_t i = std::max<std::size_t>(first, 1); i <= last; ++i) {
    const TQ& e = queue[i - 1];
    if (isRemoved(e) || (!started && isBlankEntry(e))) continue;
    started = true;
    const std::string_view piece = tqText(e);
    if (text.size() + piece.size() + 2 >= limit) {
      if (text.size() < fill) {
        text += piece.substr(0, fill - text.size());
        text += "\r\n";
      }
      return false;
    }
    text += piece;
    if (e.SPLITLINE != 1) text += "\r\n";
  }
  return true;
}

// Every line end of a decoded text (CR LF, LF or CR alone) as CR LF.
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// The text without the blank lines it begins with.
void dropLeadingBlankLines(std::string& text) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", from);
    if (end == std::string::npos || text.find_first_not_of(' ', from) < end) break;
    from = end + 2;
  }
  text.erase(0, from);
}

// HTML and enriched text made plain, and a plain text that starts as HTML.
void toPlainText(uint8_t kind, std::string& text) {
  if (kind == BodyHtml || (kind == BodyPlain && startsAsHtml(text))) {
    HtmlToText(kMsgTextMax, text);
  } else if (kind == BodyEnriched) {
    EnrichedToText(kMsgTextMax, text);
  }
}

// Major types whose bodies hold no text.
bool holdsNoText(std::string_view type) {
  for (std::string_view major : {"IMAGE/", "AUDIO/", "VIDEO/", "APPLICATION/", "MODEL/", "FONT/"})
    if (type.starts_with(major)) return true;
  return false;
}

}  // namespace

bool isRemoved(const TQ& entry) { return entry.LINE.view().starts_with(kRemoveMark); }

uint8_t PickMimePart(LineQueue& queue, std::size_t last, std::size_t firstBody, std::string_view boundary,
                     BodyForm* kept) {
  BodyForm form;
  if (!boundary.empty()) form = PartWalk(queue, last, boundary).run(firstBody);
  if (kept) *kept = form;
  return form.kind;
}

BodyForm BodyFormOf(const MimeHeader& mime, LineQueue& queue, std::size_t last, std::size_t firstBody) {
  last = std::min(last, queue.size());
  BodyForm form{BodyPlain, mime.encoding, mime.charset, firstBody};
  if (isMultipart(mime.type)) {
    if (mime.type != "MULTIPART/DIGEST" && !mime.boundary.empty())
      PickMimePart(queue, last, firstBody, mime.boundary, &form);
    else
      form = BodyForm{BodyPlain, TransferEncoding::AsItStands, {}, firstBody};
  } else if (mime.type == "MESSAGE/RFC822") {
    std::size_t body = 0;
    const MimeHeader inner = ReadMimeHeader(queue, firstBody, last, body);
    for (std::size_t i = firstBody; i < std::min(body, last + 1); ++i) mark(queue[i - 1]);
    if (body > firstBody && body <= last) return BodyFormOf(inner, queue, last, body);  // each message nested ends sooner
  } else if (holdsNoText(mime.type)) {
    for (std::size_t i = firstBody; i <= last; ++i) mark(queue[i - 1]);
  } else if (const uint8_t kind = textKind(mime.type); kind != kNotText) {
    form.kind = kind;
  }
  return form;
}

uint8_t ScanMimeHeader(LineQueue& queue, std::size_t last, std::size_t& first) {
  last = std::min(last, queue.size());
  std::size_t i = 0;
  const MimeHeader mime = ReadMimeHeader(queue, first, last, i);
  while (i <= last && isBlankEntry(queue[i - 1])) ++i;
  first = i;
  if (isMultipart(mime.type) && !mime.boundary.empty()) return PickMimePart(queue, last, i, mime.boundary);
  if (mime.type == "TEXT/HTML") return BodyHtml;
  return i <= last && startsAsHtml(tqText(queue[i - 1])) ? BodyHtml : BodyPlain;
}

std::string ConvertMsgBody(uint8_t kind, const LineQueue& queue, std::size_t first, std::size_t last) {
  std::string text;
  bool started = false;
  appendEntries(text, queue, first, last, kMsgTextMax, started);
  toPlainText(kind, text);
  return text;
}

std::string ConvertMsgBody(const BodyForm& form, const LineQueue& queue, std::size_t first, std::size_t last) {
  if (form.encoding == TransferEncoding::AsItStands && IsStoredAsItStands(form.charset))
    return ConvertMsgBody(form.kind, queue, first, last);
  const std::size_t split = std::max(first, form.firstEntry);
  std::string text, raw;
  bool started = false;
  appendEntries(text, queue, first, split - 1, kMsgTextMax, started);  // the preamble
  const bool preamble = started;
  appendEntries(raw, queue, split, last, 4 * kMsgTextMax, started);
  std::string decoded = withCrLf(ToWindows1252(form.charset, DecodeTransfer(form.encoding, raw)));
  if (!preamble) dropLeadingBlankLines(decoded);
  text += decoded;
  if (text.size() >= kMsgTextMax) {
    text.resize(kMsgTextMax - 2);
    text += "\r\n";
  }
  toPlainText(form.kind, text);
  return text;
}
