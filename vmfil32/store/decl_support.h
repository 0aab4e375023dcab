// Helpers that the record-family files use to write their declarations.
//
// Keys are written as in the schema: component names with "+" (ascending) or
// "-" (descending), e.g. key(d, "DateKey", {"-DATE", "-MSGNUMBER"}, Dup | NoCase);
// carry(d, {"SYSID"}) after it lets that key's index hold a further field.
// A component that names no field of the declaration is a programming error
// that stops the program at once, so a misspelt key never reaches a store.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "runtime/records/decl.h"

namespace vm::decl {

enum KeyFlags : unsigned {
  Dup = 0,         // duplicates allowed
  Unique = 1,      // no two records share the values (the primary key always)
  NoCase = 2,      // text components compare without regard to case
  Primary = Unique,
};

inline void key(rt::FileDecl& d, const char* name, std::initializer_list<const char*> parts,
                unsigned flags) {
  rt::KeyDecl k;
  k.name = name;
  k.unique = (flags & Unique) != 0;
  k.noCase = (flags & NoCase) != 0;
  for (const char* p : parts) {
    bool descending = p[0] == '-';
    int field = (p[0] == '-' || p[0] == '+') ? d.fieldIndex(p + 1) : -1;
    if (field < 0) {
      std::fprintf(stderr, "%s: key %s names no field %s\n", d.label.c_str(), name, p);
      std::abort();
    }
    k.parts.push_back({field, descending});
  }
  d.keys.push_back(std::move(k));
}

// The fields the last key declared carries in its index (rt::KeyDecl::carried).
inline void carry(rt::FileDecl& d, std::initializer_list<const char*> fields) {
  for (const char* name : fields) {
    const int field = d.fieldIndex(name);
    if (field < 0 || d.keys.empty()) {
      std::fprintf(stderr, "%s: no key or no field %s to carry\n", d.label.c_str(), name);
      std::abort();
    }
    d.keys.back().carried.push_back(field);
  }
}

inline rt::FileDecl file(const char* label, const char* prefix, std::size_t recordSize) {
  rt::FileDecl d;
  d.label = label;
  d.prefix = prefix;
  d.recordSize = recordSize;
  return d;
}

}  // namespace vm::decl
