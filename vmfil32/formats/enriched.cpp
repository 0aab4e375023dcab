/*
 * Scans the text once, collecting the characters after a "<" until it is clear whether they are a
 * command to drop or text to keep.
 */
#include "vmfil32/formats/enriched.h"

#include <algorithm>
#include <string_view>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"

void EnrichedToText(std::size_t length, std::string& text) {
  const std::string_view in = rt::clipped(std::string_view(text).substr(0, std::min(length, text.size())));
  std::string out;
  std::string command;  // the characters after the "<" of an unfinished command
  bool inCommand = false, inParam = false;
  auto copy = [&](std::string_view s) {
    // Parameter text is dropped here and not in the scan, so that the closing "</param>" is still
    // recognised.
    if (!inParam) out += s;
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '<') {
      if (!inCommand) {
        inCommand = true;
        command.clear();
      } else if (command.empty()) {  // "<<": literal up to the next ">"
        const std::size_t close = in.find('>', i);
        const std::size_t end = close == std::string_view::npos ? in.size() : close + 1;
        copy(in.substr(i, end - i));
        // Leaves i on the last character copied, as the loop adds one: "a<<b>c" becomes "a<b>c".
        i = end - 1;
        inCommand = false;
      } else {
        // The earlier "<" turns out to be text, while inCommand stays set for the new one:
        // "a<b<i>" gives "a<b".
        copy("<");
        copy(command);
        command.clear();
      }
    } else if (c == '>' && inCommand) {
      std::string name = rt::toUpper(command);
      const bool endForm = !name.empty() && name[0] == '/';
      if (endForm) name.erase(0, 1);
      if (name.starts_with("PARAM")) inParam = !endForm;
      inCommand = false;
    } else if (inCommand) {
      command += c;
    } else {
      copy(std::string_view(&c, 1));
    }
  }
  if (inCommand) {
    copy("<");
    copy(command);
  }
  // The view in points into text, so text may be replaced only after the scan.
  text = std::move(out);
}
