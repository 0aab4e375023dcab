// The fields of an internet header as the parsers read them: unfolded, so
// that a value continued on further lines (a long subject, a display name
// before the address on the next line, a boundary on its own line) is read
// whole, and picked by name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vmfil32/formats/linequeue.h"

// The longest field kept; what follows is dropped.
constexpr std::size_t kHeaderFieldMax = 4000;

// The header that starts at entry `first`, one string per field in order.
// The pieces of a line longer than an entry are joined as they stand; a
// continuation line (one that begins with a blank or a TAB) joins the field
// before it, its leading white space replaced by one blank. The header
// ends before the first blank entry, or after entry `last` (at most the
// queue's end); `end` is that blank entry, or last + 1 without one.
std::vector<std::string> UnfoldHeader(const LineQueue& queue, std::size_t first, std::size_t last,
                                      std::size_t& end);

// The one field that starts at entry `first` (up to entry `last`), unfolded
// as UnfoldHeader unfolds it; `next` is the entry after its last piece or
// continuation. A blank entry is a field of its own, which nothing joins.
std::string UnfoldField(const LineQueue& queue, std::size_t first, std::size_t last, std::size_t& next);

// The value of a field whose name is `name` (given with its colon, in
// capitals; the field's name in any case): the text after the colon
// without the blanks around it. Nothing for a field of another name.
std::optional<std::string_view> FieldValue(std::string_view field, std::string_view name);
