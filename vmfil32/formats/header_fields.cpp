/*
 * Reads internet header fields out of a queue in which a long line may fill several entries.
 * UnfoldHeader asks IsHeaderEntry about each field's first entry and lets UnfoldField join the
 * rest and move the position on; FieldValue then picks values from the joined strings. Entries are
 * numbered from 1, hence the "- 1" in the indexing, and SPLITLINE 1 says that the next entry
 * continues the same line.
 */
#include "vmfil32/formats/header_fields.h"

#include <algorithm>

#include "runtime/text/upper.h"
#include "vmfil32/formats/header_lines.h"

namespace {

bool isFold(char c) { return c == ' ' || c == '\t'; }

void add(std::string& field, std::string_view text) {
  if (field.size() < kHeaderFieldMax) field.append(text.substr(0, kHeaderFieldMax - field.size()));
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The line that follows entry n and its pieces, or nothing.
const TQ* lineAfter(const LineQueue& queue, std::size_t n) {
  while (n <= queue.size() && queue[n - 1].SPLITLINE == 1) ++n;
  // n is now the line's last piece, so index n is the entry after it.
  return n < queue.size() ? &queue[n] : nullptr;
}

bool isField(const TQ* entry) {
  if (!entry) return false;
  const std::string_view text = tqText(*entry);
  // IsHeaderLine also accepts continuations, so these are ruled out first: only a named field can
  // vouch for the odd line before it.
  return !text.empty() && !isFold(text.front()) && IsHeaderLine(text);
}

// The text without the ">" that mailbox writers put before a "From " line.
std::string_view unquoted(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of('>'), text.size()));
}

}  // namespace

std::string UnfoldField(const LineQueue& queue, std::size_t first, std::size_t last, std::size_t& next) {
  last = std::min(last, queue.size());
  std::size_t i = std::max<std::size_t>(first, 1);
  std::string field;
  if (i > last) {
    next = i;
    return field;
  }
  add(field, tqText(queue[i - 1]));
  const bool blank = isBlankEntry(queue[i - 1]);
  // `piece` describes the entry before i: the loop step reads SPLITLINE before the condition moves
  // i on. "Subject: a", "  b", "To: c" give "Subject: a b" with next at the third entry.
  for (bool piece = queue[i - 1].SPLITLINE == 1; ++i <= last; piece = queue[i - 1].SPLITLINE == 1) {
    const std::string_view text = tqText(queue[i - 1]);
    if (piece) {
      add(field, text);
      continue;
    }
    if (blank || text.empty() || !isFold(text.front()) || isBlankEntry(queue[i - 1])) break;
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;  // a fold of white space alone
    add(field, " ");
    add(field, text.substr(start));
  }
  next = i;
  return field;
}

bool IsHeaderEntry(const LineQueue& queue, std::size_t n, std::size_t first) {
  first = std::max<std::size_t>(first, 1);
  if (n < first || n > queue.size() || isBlankEntry(queue[n - 1])) return false;
  // A later piece is accepted without a look at its text, on the understanding that the caller has
  // accepted the piece before it.
  if (n > first && queue[n - 2].SPLITLINE == 1) return true;
  std::string_view text = tqText(queue[n - 1]);
  if (n == first) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return IsHeaderLine(text) || IsHeaderKeyword(unquoted(text)) != HeaderNone;
  }
  // A stray line accepted because a field follows it does not begin with a blank, so UnfoldHeader
  // returns it as a string of its own.
  return IsHeaderLine(text) || isField(lineAfter(queue, n)) || IsMboxSeparator(unquoted(text));
}

std::vector<std::string> UnfoldHeader(const LineQueue& queue, std::size_t first, std::size_t last,
                                      std::size_t& bodyStart) {
  std::vector<std::string> fields;
  last = std::min(last, queue.size());
  first = std::max<std::size_t>(first, 1);
  std::size_t i = first;
  while (i <= last && IsHeaderEntry(queue, i, first)) fields.push_back(UnfoldField(queue, i, last, i));
  bodyStart = i <= last && isBlankEntry(queue[i - 1]) ? i + 1 : i;
  return fields;
}

// The result is a view into `field`, which must outlive it. "Subject:" with nothing after it gives
// an empty value, which differs from the nullopt of another name.
std::optional<std::string_view> FieldValue(std::string_view field, std::string_view name) {
  if (field.size() < name.size()) return std::nullopt;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (rt::upper(static_cast<unsigned char>(field[i])) != static_cast<unsigned char>(name[i])) return std::nullopt;
  std::string_view value = field.substr(name.size());
  const std::size_t start = value.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::string_view{};
  value.remove_prefix(start);
  return value.substr(0, value.find_last_not_of(" \t") + 1);
}
