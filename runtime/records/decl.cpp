/*
 * Looks up a declared field by its exact name and flattens a file declaration into one string of
 * its record size, fields, memos and keys.
 */
#include "runtime/records/decl.h"

namespace rt {

int FileDecl::fieldIndex(const std::string& name) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string FileDecl::signature(bool keyed, bool recent) const {
  std::string s = "v1;" + std::to_string(recordSize) + ";";
  for (const FieldDecl& f : fields)
    s += f.name + ":" + std::to_string(int(f.type)) + ":" + std::to_string(f.size) + ":" +
         std::to_string(f.count) + ";";
  s += "|";
  for (const MemoDecl& m : memos) s += m.name + ";";
  s += "|";
  for (const KeyDecl& k : keys) {
    // A unique, case-insensitive key K whose only part is field 2 descending is written as
    // "K:ui-2;".
    s += k.name + (k.unique ? ":u" : ":d") + (k.noCase ? "i" : "c");
    for (const KeyPart& p : k.parts) s += (p.descending ? "-" : "+") + std::to_string(p.field);
    s += ";";
  }
  return keyed ? s + (recent ? "|keyed|recent" : "|keyed") : s;
}

}  // namespace rt
