#include "vmfil32/formats/mimebody.h"

#include <algorithm>
#include <array>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/enriched.h"
#include "vmfil32/formats/html_text.h"

namespace {

// The first 100 characters of an entry, upper-cased: the part in which
// header keywords are looked for.
std::string upperHead(const TQ& entry) { return rt::toUpper(tqText(entry).substr(0, 100)); }

void mark(TQ& entry) { entry.LINE = kRemoveMark; }

// "<HTML" in the first 8 characters, in any case.
bool startsAsHtml(std::string_view text) {
  return rt::toUpper(text.substr(0, std::min<std::size_t>(text.size(), 8))).find("<HTML") !=
         std::string::npos;
}

// The content types a part header may name, in the order they are tested.
enum class PartType { None, Plain, Html, Multipart };

struct TypeName {
  std::string_view name;
  PartType type;
};
constexpr std::array<TypeName, 4> kPartTypes = {{
    {"TEXT/PLAIN", PartType::Plain},
    {"TEXT/HTML", PartType::Html},
    {"MULTIPART/ALTERNATIVE", PartType::Multipart},
    {"MULTIPART/RELATED", PartType::Multipart},
}};

// The first type named at positions 13 to 35 of an upper-cased
// Content-Type line, and the position after its name (1-based).
PartType partTypeOf(std::string_view up, std::size_t& after) {
  for (std::size_t pos = 13; pos <= 35 && pos <= up.size(); ++pos)
    for (const TypeName& t : kPartTypes)
      if (up.substr(pos - 1).starts_with(t.name)) {
        after = pos + t.name.size();
        return t.type;
      }
  return PartType::None;
}

}  // namespace

bool isRemoved(const TQ& entry) { return entry.LINE.view().starts_with(kRemoveMark); }

bool isBlankEntry(const TQ& entry) { return rt::clipped(tqText(entry)).empty(); }

uint8_t MimeBoundary(std::size_t start, std::string_view line, std::string& boundary) {
  if (line.size() < 10) return 1;
  const std::string up = rt::toUpper(line);
  for (std::size_t pos = std::max<std::size_t>(start, 1); pos + 9 <= line.size(); ++pos) {
    if (up.compare(pos - 1, 9, "BOUNDARY=") != 0) continue;
    std::string_view b = rt::clipped(line.substr(pos + 8));
    if (b.size() > 2 && b.front() == '"') {
      b.remove_prefix(1);
      if (std::size_t close = b.find('"'); close != std::string_view::npos) {
        b = b.substr(0, close);
      } else {
        while (b.size() > 2 && (b.back() == '"' || b.back() == ';')) b.remove_suffix(1);
      }
    }
    if (rt::clipped(b).empty()) return 1;
    boundary = std::string(b);
    return 0;
  }
  return 1;
}

uint8_t PickMimePart(LineQueue& queue, std::size_t last, std::size_t firstBody,
                     std::string_view boundaryIn) {
  std::string boundary(boundaryIn);
  if (boundary.empty()) return 0;
  last = std::min(last, queue.size());
  bool header = false, removing = false, plain = false, html = false, finished = false;
  bool typeSeen = false, nested = false;
  for (std::size_t i = std::max<std::size_t>(firstBody, 1); i <= last; ++i) {
    TQ& e = queue[i - 1];
    const std::string_view text = tqText(e);
    if (finished) {
      mark(e);
    } else if (header) {
      const std::string up = upperHead(e);
      if (up.starts_with("CONTENT-TYPE")) {
        typeSeen = true;
        std::size_t after = 0;
        switch (partTypeOf(up, after)) {
          case PartType::Plain: plain = true; removing = false; break;
          case PartType::Html: html = true; removing = false; break;
          case PartType::Multipart: nested = MimeBoundary(after, text, boundary) != 0; break;
          case PartType::None: break;
        }
      } else if (nested) {
        if (text.size() > 9) nested = MimeBoundary(1, text, boundary) != 0;
      } else if (isBlankEntry(e)) {
        header = false;
        if (!typeSeen) {  // no Content-Type: plain text
          plain = true;
          removing = false;
        }
      }
      mark(e);
    } else if (text.size() >= boundary.size() && text.find(boundary) != std::string_view::npos) {
      if (plain || html) {
        finished = true;
      } else {
        header = removing = true;
        typeSeen = false;
      }
      mark(e);
    } else if (removing) {
      mark(e);
    }
  }
  return html ? 1 : 0;
}

uint8_t ScanMimeHeader(LineQueue& queue, std::size_t last, std::size_t& first) {
  last = std::min(last, queue.size());
  std::size_t i = std::max<std::size_t>(first, 1);
  bool html = false, looking = false, found = false;
  std::string boundary;
  for (; i <= last; ++i) {
    const TQ& e = queue[i - 1];
    const std::string_view text = tqText(e);
    if (isBlankEntry(e) || text.front() == '\r' || text.front() == '\n') break;
    const std::string up = upperHead(e);
    if (looking && text.size() > 9 && MimeBoundary(1, text, boundary) == 0) {
      looking = false;
      found = true;
    }
    if (!up.starts_with("CONTE")) continue;
    if (up.starts_with("CONTENT-TYPE: TEXT/HTML")) {
      html = true;
    } else if (up.starts_with("CONTENT-TYPE: MULTIPART") && !found) {
      looking = true;
      if (text.size() > 32 && MimeBoundary(24, text, boundary) == 0) {
        looking = false;
        found = true;
      }
    }
  }
  while (i <= last && isBlankEntry(queue[i - 1])) ++i;
  first = i;
  if (found) return PickMimePart(queue, last, i, boundary);
  if (html) return 1;
  return i <= last && startsAsHtml(tqText(queue[i - 1])) ? 1 : 0;
}

std::string ConvertMsgBody(uint8_t kind, const LineQueue& queue, std::size_t first, std::size_t last) {
  constexpr std::size_t kFill = kMsgTextMax - 2;  // room left for the closing CR LF
  std::string text;
  last = std::min(last, queue.size());
  bool started = false;
  for (std::size_t i = std::max<std::size_t>(first, 1); i <= last; ++i) {
    const TQ& e = queue[i - 1];
    if (isRemoved(e) || (!started && isBlankEntry(e))) continue;
    started = true;
    const std::string_view piece = tqText(e);
    if (text.size() + piece.size() + 2 >= kMsgTextMax) {
      if (text.size() < kFill) {
        text += piece.substr(0, kFill - text.size());
        text += "\r\n";
      }
      break;
    }
    text += piece;
    if (e.SPLITLINE != 1) text += "\r\n";
  }
  if (kind == BodyHtml || (kind == BodyPlain && startsAsHtml(text))) {
    HtmlToText(kMsgTextMax, text);
  } else if (kind == BodyEnriched) {
    EnrichedToText(kMsgTextMax, text);
  }
  return text;
}
