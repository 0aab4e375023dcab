#include "vellam32/browse/textpages.h"

#include <algorithm>

#include "runtime/text/str.h"
#include "vmfil32/store/message_files.h"

namespace {

constexpr int32_t kWholeText = 64000;

// The text loaded last and its page breaks (1-based positions).
struct LoadedText {
  std::string text;
  int32_t length = 0;
  int32_t e1 = 0, s2 = 0;  // end of page 1, start of page 2
  int32_t e2 = 0, s3 = 0;  // end of page 2, start of page 3
};

LoadedText& loaded() {
  static LoadedText t;
  return t;
}

// The first blank from `from` to `to`: the break drops it; with none the
// page ends at `to` and nothing is left out.
void findBreak(const std::string& text, int32_t from, int32_t to, int32_t& end, int32_t& start) {
  for (int32_t p = from; p <= to && p <= static_cast<int32_t>(text.size()); ++p) {
    if (text[static_cast<size_t>(p - 1)] == ' ') {
      end = p - 1;
      start = p + 1;
      return;
    }
  }
  end = to;
  start = to + 1;
}

std::string part(int32_t from, int32_t to) {
  const LoadedText& t = loaded();
  if (to < from) return {};
  return t.text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

void store(std::string page, int32_t bufferLength, std::string& out) {
  if (static_cast<int32_t>(page.size()) > bufferLength) page.resize(static_cast<size_t>(std::max(bufferLength, 0)));
  out = std::move(page);
}

void buildPage(int number, bool lastPage, int32_t bufferLength, int32_t& last, int32_t& first,
               int32_t& offset, std::string& out) {
  const LoadedText& t = loaded();
  int32_t from = 1, to = t.e1;
  if (number == 2) {
    from = t.s2;
    to = lastPage ? t.length : t.e2;
  } else if (number == 3) {
    from = t.s3;
    to = t.length;
  }
  std::string page;
  if (number > 1) page = kPageStartMarker;
  page += part(from, to);
  if (!lastPage) page += kPageEndMarker;
  first = from;
  last = to;
  offset = number == 1 ? 0 : from - static_cast<int32_t>(kPageStartMarker.size()) - 1;
  store(std::move(page), bufferLength, out);
}

}  // namespace

uint8_t LoadMessageText(uint8_t op, uint32_t messageId, uint8_t& pages, int32_t bufferLength,
                        int32_t& last, int32_t& first, int32_t& offset, std::string& page,
                        std::string_view subject) {
  LoadedText& t = loaded();
  switch (op) {
    case TextLoad: {
      MsgText.clear();
      TXT.MSGNUMBER = messageId;
      if (MsgText.get(TXT_IdKey) != 0) {
        TXT_MsgText.clear();
        page.clear();
      }
      if (!rt::clipped(subject).empty()) {
        std::string with = "Subject: " + rt::clip(subject) + "\r\n\r\n" + rt::clip(TXT_MsgText);
        if (with.size() > kWholeText) with.resize(kWholeText);
        TXT_MsgText = std::move(with);
      }
      t.text = rt::clip(TXT_MsgText);
      if (t.text.size() > kWholeText) t.text.resize(kWholeText);
      t.length = static_cast<int32_t>(t.text.size());
      if (t.length <= kTextPageLength) {
        store(t.text, bufferLength, page);
        first = 1;
        last = t.length;
        offset = 0;
        return 0;
      }
      findBreak(t.text, 23950, 23980, t.e1, t.s2);
      findBreak(t.text, 47060, 47100, t.e2, t.s3);
      // Two pages only when the second, with its marker, fits the text
      // control; a text near 48000 characters takes a third page instead of
      // losing its last characters.
      const int32_t secondOfTwo =
          static_cast<int32_t>(kPageStartMarker.size()) + t.length - t.s2 + 1;
      pages = t.length <= 48000 && secondOfTwo <= kTextPageLength ? 2 : 3;
      buildPage(1, false, bufferLength, last, first, offset, page);
      return 1;
    }
    case TextPage1:
      buildPage(1, false, bufferLength, last, first, offset, page);
      return 1;
    case TextPage2:
      if (pages == 2 || pages == 3) buildPage(2, pages == 2, bufferLength, last, first, offset, page);
      return 1;
    case TextPage3:
      buildPage(3, true, bufferLength, last, first, offset, page);
      return 1;
    default: return 1;
  }
}
