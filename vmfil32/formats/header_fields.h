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

// Whether entry n is a line of the header that starts at entry `first`:
// the piece of a line longer than an entry, a header line (IsHeaderLine),
// a mailbox separator line (also when quoted as ">From "), or a line of
// another kind between two fields (a value folded without its blank). Its
// first line must be a header line or one that IsHeaderKeyword knows (a
// byte order mark before it aside). A blank entry is none.
bool IsHeaderEntry(const LineQueue& queue, std::size_t n, std::size_t first);

// The header that starts at entry `first`, one string per field in order.
// The pieces of a line longer than an entry are joined as they stand; a
// continuation line (one that begins with a blank or a TAB) joins the field
// before it, its leading white space replaced by one blank. The header
// ends at its first entry that is none of its lines (IsHeaderEntry), or
// after entry `last` (at most the queue's end). `bodyStart` is where the
// text after it begins: after the blank entry that ended it, at the line
// that ended it otherwise (a header not ended by an empty line, or no
// header at all when its first line is none), or last + 1.
std::vector<std::string> UnfoldHeader(const LineQueue& queue, std::size_t first, std::size_t last,
                                      std::size_t& bodyStart);

// The one field that starts at entry `first` (up to entry `last`), unfolded
// as UnfoldHeader unfolds it; `next` is the entry after its last piece or
// continuation. A blank entry is a field of its own, which nothing joins.
std::string UnfoldField(const LineQueue& queue, std::size_t first, std::size_t last, std::size_t& next);

// The value of a field whose name is `name` (given with its colon, in
// capitals; the field's name in any case): the text after the colon
// without the blanks around it. Nothing for a field of another name.
std::optional<std::string_view> FieldValue(std::string_view field, std::string_view name);
