#include "vmfil32/formats/header_fields.h"

#include <algorithm>

#include "runtime/text/upper.h"
#include "vmfil32/formats/mimebody.h"

namespace {

bool isFold(char c) { return c == ' ' || c == '\t'; }

void add(std::string& field, std::string_view text) {
  if (field.size() < kHeaderFieldMax) field.append(text.substr(0, kHeaderFieldMax - field.size()));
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

std::vector<std::string> UnfoldHeader(const LineQueue& queue, std::size_t first, std::size_t last,
                                      std::size_t& end) {
  std::vector<std::string> fields;
  last = std::min(last, queue.size());
  std::size_t i = std::max<std::size_t>(first, 1);
  while (i <= last && !isBlankEntry(queue[i - 1])) fields.push_back(UnfoldField(queue, i, last, i));
  end = i;
  return fields;
}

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
