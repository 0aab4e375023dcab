/*
 * Turns HTML into plain text in one pass over the characters. convert collects text into a run and
 * tag contents into a tag; a "<" that opens a tag has flushPending write the run, and the closing
 * ">" has tagAction add breaks or set flags that steer how later runs are written. The break
 * methods look at the end of the output, so repeated tags do not pile up blanks or empty
 * paragraphs. A converter serves one text, since convert moves the output away and leaves the
 * flags set.
 */
#include "vmfil32/formats/html_text.h"

#include <algorithm>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/formats/transfer_decode.h"

namespace {

constexpr std::size_t kTextMax = 64000;  // the output and the text run
constexpr std::size_t kTagMax = 1000;
constexpr std::size_t kTargetMax = 200;

class HtmlConverter {
 public:
  std::string convert(std::string_view in);

 private:
  void put(char c) {
    // Characters past the limit are dropped silently while parsing goes on.
    if (out_.size() < kTextMax) out_ += c;
  }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  bool endsWith(std::string_view s) const { return std::string_view(out_).ends_with(s); }
  // The output's last character, a blank, becomes `s`.
  void replaceLastBlank(std::string_view s) {
    out_.pop_back();
    put(s);
  }
  void addToRun(std::string_view s) {
    run_.append(s.substr(0, std::min(s.size(), kTextMax - std::min(kTextMax, run_.size()))));
  }

  void wordGap();
  void lineBreak();
  void paragraphBreak();
  void blockBreak();
  void flushPending();
  void flushRun();
  void copyRunChar(std::string_view r, std::size_t& i);
  void tagAction(std::string_view tagText);
  void startAnchor(std::string_view tagText);

  std::string out_, run_, tag_, target_;
  bool seenLt_ = false, inTag_ = false, anchor_ = false, title_ = false, pre_ = false;
  bool ul_ = false, ol_ = false, bullet_ = false, dl_ = false, dt_ = false, dd_ = false;
  bool closed_ = false;  // the closing HTML tag has been seen
};

void HtmlConverter::wordGap() {
  // No blank at the start, after another blank or after a line end, so gaps asked for twice stay
  // single.
  if (out_.empty() || endsWith(" ") || endsWith("\r\n")) return;
  put(' ');
}

void HtmlConverter::lineBreak() {
  if (out_.empty()) return;
  // A blank at the line's end gives way to the break. Breaks are not merged here: two BR tags
  // leave an empty line.
  if (endsWith(" ")) {
    replaceLastBlank("\r\n");
  } else {
    put("\r\n");
  }
}

// Makes the output end with one empty line.
void HtmlConverter::paragraphBreak() {
  if (out_.empty()) return;
  if (endsWith(" ")) {
    if (endsWith("\r\n\r\n ")) return;
    // "Hi " gets two line ends in place of its blank; when a line end already stands before the
    // blank, one more is enough.
    replaceLastBlank(endsWith("\r\n ") ? "\r\n" : "\r\n\r\n");
  } else if (!endsWith("\r\n\r\n")) {
    put(endsWith("\r\n") ? "\r\n" : "\r\n\r\n");
  }
}

void HtmlConverter::blockBreak() {
  if (!endsWith("\r\n\r\n")) paragraphBreak();
}

// The text run before a tag (or at the end): inside an anchor the link
// target follows it.
void HtmlConverter::flushPending() {
  // A run of blanks alone writes nothing, so it neither uses up a waiting list mark nor repeats
  // the link target.
  if (rt::clipped(run_).empty()) {
    run_.clear();
    return;
  }
  if (anchor_) wordGap();
  flushRun();
  if (anchor_) {
    wordGap();
    if (!target_.empty()) {
      put('[');
      put(vm::fmt::lowerText(target_));
      put("] ");
    }
  }
}

void HtmlConverter::flushRun() {
  if (title_) {
    run_.clear();
    return;
  }
  const std::string_view r = rt::clipped(run_);
  if (dl_ && dd_) put("   ");
  if (bullet_) {
    // The mark is written only while exactly one kind of list is open, and ordered items get the
    // same "* ". Clearing bullet_ keeps an item's later runs unmarked.
    if (ul_ != ol_) put("* ");
    bullet_ = false;
  }
  std::size_t i = 0;
  while (i + 1 < r.size()) copyRunChar(r, i);
  if (i + 1 == r.size()) put(r[i]);  // the last one, unless an escape took it
  run_.clear();
}

// One character of the run at i (not the last), with what it consumes.
void HtmlConverter::copyRunChar(std::string_view r, std::size_t& i) {
  const char c = r[i];
  if (!pre_) {
    if (c == '\r' && r[i + 1] == '\n') {
      wordGap();
      i += 2;
      return;
    }
    if (c == '\r' || c == '\t') {
      ++i;
      return;
    }
    if (c == ' ') {
      wordGap();
      ++i;
      return;
    }
    if (c == '&') {
      const std::size_t after = r.size() - i - 1;
      char decoded;
      std::size_t used = 0;
      // Three characters is the shortest entity, "gt;". `used` does not count the "&": for "&amp;"
      // it is 4 and i moves on by 5.
      if (after >= 3 && DecodeEntity(std::min<std::size_t>(after, 7), r.substr(i + 1), decoded, used)) {
        put(decoded);
        i += 1 + used;
      } else {
        put('&');
        ++i;
      }
      return;
    }
  }
  if (c == '=') {
    // Zero from DecodeQpHex means no escape, and the "=" is copied as text.
    if (uint8_t b = DecodeQpHex(r.substr(i + 1, 2)); b != 0) {
      put(static_cast<char>(b));
      i += 3;
      return;
    }
  }
  put(c);
  ++i;
}

void HtmlConverter::startAnchor(std::string_view tagText) {
  anchor_ = true;
  // Cleared first, so an anchor without a quoted HREF does not show the target of the one before.
  target_.clear();
  const std::string up = rt::toUpper(tagText);
  const std::size_t href = up.find("HREF");
  if (href == std::string::npos) return;
  const std::size_t open = up.find('"', href + 4);
  if (open == std::string::npos) return;
  const std::size_t close = up.find('"', open + 1);
  if (close == std::string::npos) return;
  // The places were found in the upper-cased copy but the text is cut from the original, so both
  // must have the same length.
  target_ = std::string(tagText.substr(open + 1, std::min(close - open - 1, kTargetMax)));
}

void HtmlConverter::tagAction(std::string_view tagText) {
  std::string t = rt::toUpper(tagText);
  if (t.starts_with("!")) return;
  const bool end = t.starts_with("/");
  if (end) t.erase(0, 1);
  // The name alone, or followed by white space or "/".
  auto alone = [&t](std::string_view name) {
    // The character after the name is tested so that "B" does not match BODY, nor "P" PRE; names
    // tested with `starts` match by their beginning alone.
    return t.starts_with(name) &&
           (t.size() == name.size() || static_cast<unsigned char>(t[name.size()]) <= ' ' ||
            t[name.size()] == '/');
  };
  auto starts = [&t](std::string_view name) { return t.starts_with(name); };

  if (alone("A")) {
    if (end) {
      anchor_ = false;
    } else {
      startAnchor(tagText);
    }
  } else if (starts("BR")) {
    lineBreak();
  } else if (alone("B") || alone("I") || alone("U")) {
    wordGap();
  } else if (starts("DIV")) {
    if (end) lineBreak();
  } else if (starts("DL")) {
    dl_ = !end;
    dt_ = false;
    if (!end) dd_ = false;
  } else if (starts("DT")) {
    if (dl_) {
      dt_ = true;
      dd_ = false;
    }
  } else if (starts("DD")) {
    if (dl_) {
      // The indent flushRun writes lasts until the next DT or the end of the list, as it needs
      // both dl_ and dd_.
      dd_ = true;
      dt_ = false;
    }
  } else if (t.size() >= 2 && t[0] == 'H' && t[1] >= '1' && t[1] <= '6') {
    if (end) paragraphBreak();
  } else if (starts("HTML")) {
    if (end) closed_ = true;
  } else if (alone("LI")) {
    if (!end) {
      // Only noted here; the mark is written with the item's first run that is not blank.
      if (ul_ || ol_) bullet_ = true;
      blockBreak();
    }
  } else if (starts("OL")) {
    ol_ = !end;
    // Drops the mark of a last item that had no text, which would otherwise land on text after the
    // list.
    if (end) bullet_ = false;
  } else if (starts("UL")) {
    ul_ = !end;
    if (end) bullet_ = false;
  } else if (starts("PRE") || starts("PLAINTEXT")) {
    pre_ = !end;
  } else if (alone("P")) {
    blockBreak();
  } else if (starts("TITLE")) {
    title_ = !end;
  } else if (starts("TR") || starts("TD")) {
    if (end) blockBreak();
  }
}

std::string HtmlConverter::convert(std::string_view in) {
  for (const char c : in) {
    if (c == '<') {
      seenLt_ = true;
      // The newest "<" counts as the tag's start: in "a < b <B>" the text "< b " goes to the run
      // and the tag is read afresh as "B".
      if (inTag_) {  // an unfinished tag is text
        addToRun("<");
        addToRun(tag_);
        tag_.clear();
        continue;
      }
      // Once the closing HTML tag has been seen, the next "<" ends the work and the run collected
      // since is left out.
      if (closed_) return std::move(out_);
      inTag_ = true;
      tag_.clear();
      flushPending();
    } else if (c == '>' && inTag_) {
      inTag_ = false;
      tagAction(tag_);
    } else if (!seenLt_) {
      // text before the first tag is dropped
    } else if (inTag_) {
      // A longer tag loses its tail but still ends only at its ">".
      if (tag_.size() < kTagMax) tag_ += c;
    } else {
      addToRun(std::string_view(&c, 1));
    }
  }
  if (!closed_) flushPending();
  return std::move(out_);
}

}  // namespace

void HtmlToText(std::size_t length, std::string& text) {
  // `in` is a view into `text`, which stays unchanged until the finished result replaces it. An
  // input without any "<" gives an empty text.
  const std::string_view in = rt::clipped(std::string_view(text).substr(0, std::min(length, text.size())));
  text = HtmlConverter().convert(in);
}
