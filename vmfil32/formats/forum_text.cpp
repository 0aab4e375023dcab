/*
 * Rewrites message texts in place, in steps that build on each other. ExpandCabinetCodes picks by
 * the text's first two characters which expansion to try first and uses the other as fallback;
 * both expansions build a new string and hand it to StripChar. StripChar trims the ends, may send
 * a mail text through a line queue to the body conversion, and cuts to size last. Nothing is kept
 * between calls.
 */
#include "vmfil32/formats/forum_text.h"

#include <algorithm>

#include "runtime/text/str.h"
#include "vmfil32/formats/header_lines.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mimebody.h"

namespace {

constexpr std::size_t kQueuedLineMax = 1200;

void cut(std::string& s, std::size_t size) {
  if (s.size() > size) s.resize(size);
}

void dropTrailingBlanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

bool isLineCode(std::string_view s) { return s == "@b" || s == "@l"; }

// The end is trimmed before the start, and blanks go again on each round, so mixed tails vanish
// whole. "@l", CR LF, " Hi@b " and LF become " Hi": leading blanks stay and stop the second loop.
void trimCodes(std::string& t) {
  for (;;) {
    dropTrailingBlanks(t);
    if (!t.empty() && (t.back() == '\r' || t.back() == '\n')) {
      t.pop_back();
    } else if (t.size() >= 2 && isLineCode(std::string_view(t).substr(t.size() - 2))) {
      t.resize(t.size() - 2);
    } else {
      break;
    }
  }
  std::size_t i = 0;
  for (;;) {
    if (i < t.size() && (t[i] == '\r' || t[i] == '\n')) {
      ++i;
    } else if (i + 2 <= t.size() && isLineCode(std::string_view(t).substr(i, 2))) {
      i += 2;
    } else {
      break;
    }
  }
  t.erase(0, i);
}

// An internet message's body: its lines queued and converted.
std::string internetBody(std::string_view t) {
  LineQueue queue;
  for (std::size_t start = 0;;) {
    const std::size_t end = t.find("\r\n", start);
    const std::string_view line = t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    addSourceLine(queue, rt::clipped(line), kQueuedLineMax);
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  // Queue entries are counted from 1. The scan has to come before the conversion, which needs the
  // kind it returns.
  std::size_t first = 1;
  const uint8_t kind = ScanMimeHeader(queue, queue.size(), first);
  return ConvertMsgBody(kind, queue, first, queue.size());
}

}  // namespace

std::string ClipEnd(uint8_t mode, std::string_view text) {
  std::string_view t = rt::clipped(text);
  if (mode == TextMail && t.ends_with("\r\n")) t = rt::clipped(t.substr(0, t.size() - 2));
  return std::string(t.substr(0, std::min<std::size_t>(t.size(), 60)));
}

void SepToCrLf(std::size_t size, std::string& text, char separator) {
  // Expanding the LF of an existing CR LF would give CR CR LF, so such a text is left whole.
  if (separator == '\n') {
    if (text.find("\r\n") != std::string::npos) return;
  } else if (separator != '\0') {
    return;
  }
  std::string_view t = rt::clipped(text);
  if (t.size() > 2 && t.front() == separator) t.remove_prefix(1);
  std::string out;
  out.reserve(t.size());
  for (char c : t) {
    if (c == separator) {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  cut(out, size);
  text = std::move(out);
}

void StripChar(uint8_t mode, std::size_t size, std::string& text) {
  trimCodes(text);
  // The header test comes after trimming, since a leading line end or code would hide the header's
  // name.
  if (mode != TextForum && IsInternetHeader(std::string_view(text).substr(0, std::min<std::size_t>(text.size(), 15))))
    text = internetBody(text);
  cut(text, size);
}

uint8_t ExpandLineCodes(uint8_t mode, std::size_t size, std::string& text) {
  std::string out;
  uint8_t found = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\n') {
      out += text[i++];
      continue;
    }
    found = 1;
    // The CR is taken back because the loop below writes it again with the first pair: "A", CR LF,
    // LF, "B" keeps exactly two line ends.
    if (!out.empty() && out.back() == '\r') {
      out.pop_back();
    } else {
      dropTrailingBlanks(out);
    }
    for (; i < text.size() && text[i] == '\n'; ++i) out += "\r\n";
  }
  text = std::move(out);
  StripChar(mode, size, text);
  return found;
}

uint8_t ExpandAtCodes(uint8_t mode, std::size_t size, std::string& text) {
  std::string out;
  uint8_t replaced = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "@b") == 0) {
      std::size_t j = i + 2, feeds = 0;
      for (; j < text.size() && text[j] == '\n'; ++j) ++feeds;
      // Only one CR LF belongs to the code; a second one is copied as ordinary text.
      if (feeds == 0 && text.compare(j, 2, "\r\n") == 0) {
        j += 2;
        feeds = 1;
      }
      if (feeds > 0) {
        dropTrailingBlanks(out);
        for (std::size_t k = 0; k < feeds; ++k) out += "\r\n";
        i = j;
        replaced = 1;
        continue;
      }
    }
    out += text[i++];
  }
  text = std::move(out);
  // Without a replacement the text is neither trimmed nor cut here; ExpandCabinetCodes then relies
  // on ExpandLineCodes, which calls StripChar in either case.
  if (replaced) StripChar(mode, size, text);
  return replaced;
}

void ExpandCabinetCodes(uint8_t mode, std::size_t size, std::string& text) {
  if (text.starts_with("@l")) {
    text.erase(0, 2);
    if (!ExpandLineCodes(mode, size, text)) ExpandAtCodes(mode, size, text);
  } else if (!ExpandAtCodes(mode, size, text)) {
    ExpandLineCodes(mode, size, text);
  }
}
