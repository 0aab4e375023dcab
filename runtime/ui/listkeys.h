// Key values for the list engine: the bounds of a view, range tests and the
// approximate place of a row in key order.
//
// All of these work on record images and a key's declaration; none reads
// the file. "Key order" is the order in which the key's index returns rows:
// a descending component counts from its highest value down, a component of
// a key without case compares through UpperCaseMap, trailing blanks never
// matter.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/records/recordfile.h"

namespace rt::ui {

// Sets the key's components from `fixedParts` on to the value that comes
// first (or last) in key order, so that a seek to the image finds the first
// (or, reading backwards, the last) record whose first `fixedParts`
// components equal the image's. For a descending date and time key, the
// first value of the time is above the highest time of any day.
void setKeyBound(const KeyDecl& key, const FileDecl& file, char* image, int fixedParts, bool first);

// <0, 0, >0 as the first `parts` components of `a` come before, equal or
// after those of `b` in key order.
int compareKeyParts(const KeyDecl& key, const FileDecl& file, const char* a, const char* b,
                    int parts);

// The approximate place of a row between the first and the last row of a
// view, from 0 (first) to 1 (last), found from the key values alone: by the
// first free component (from `fixedParts` on) in which first and last
// differ, or by record position where none does (and in file order).
double keyFraction(const KeyDecl* key, const FileDecl& file, int fixedParts, const Row& first,
                   const Row& last, const Row& row);

// The inverse: key values (in `image`, from `first`'s) or a record position
// (when `position` is set non-zero) that stand about `fraction` of the way
// from the first to the last row.
void keyAtFraction(const KeyDecl* key, const FileDecl& file, int fixedParts, const Row& first,
                   const Row& last, double fraction, std::string& image, int64_t& position);

}  // namespace rt::ui
