// Declarations of record files: fields, keys and memos.
//
// A record is a packed struct of fixed fields (numbers and rt::Str<N>); its
// declaration lists each field with its offset, the keys over those fields and
// the memos kept beside the record. Records are packed (#pragma pack(1)), so
// a field is read by value: a reference to a packed member (std::max, a
// container's insert) would be misaligned. The record layer stores a declared file as
// one SQLite table and each key as one index; the declaration is the layout
// that an existing table must match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

enum class FieldType : uint8_t {
  Byte,    // unsigned 8 bits
  Short,   // signed 16
  UShort,  // unsigned 16
  Long,    // signed 32
  ULong,   // unsigned 32
  Real,    // 8-byte floating point
  Text,    // blank-padded text of `size` bytes
  Bytes,   // raw bytes of `size` (groups stored as they are; never a key component)
};

struct FieldDecl {
  std::string name;  // upper-case word after the prefix: "MSGNUMBER"
  FieldType type;
  std::size_t offset;  // in the record
  std::size_t size;    // bytes of one element
  int count = 1;       // elements of an array field
};

struct KeyPart {
  int field;  // index into FileDecl::fields
  bool descending = false;
};

struct KeyDecl {
  std::string name;  // "IdKey"
  std::vector<KeyPart> parts;
  bool unique = false;  // no two records may share the values (checked on add and put)
  bool noCase = false;  // text parts compare without regard to case
  // Fields (indexes into FileDecl::fields) the key's index holds after its
  // parts and the record's position, so that a walk that reads nothing else
  // never visits the table. No part of the key's order nor of the stored
  // layout: an index made without them works as before, only slower.
  std::vector<int> carried = {};
};

struct MemoDecl {
  std::string name;  // "MsgText"
  std::size_t maxSize = 64000;
};

struct FileDecl {
  std::string label;   // "MsgNmbr"
  std::string prefix;  // "MSG"
  std::size_t recordSize = 0;
  std::vector<FieldDecl> fields;
  std::vector<KeyDecl> keys;  // the first key is the primary key
  std::vector<MemoDecl> memos;
  // The table is kept in the order of its primary key, which is then also
  // each record's position, instead of in the order of positions given as
  // records are added: for a file of many small records that no one finds by
  // position, which the key alone describes (the word occurrences: a message
  // and a word). The primary key must be two 32-bit integer parts whose
  // values stay below 2^31; a record's position is first << 32 | second, so
  // positions follow the key's order, a record added again with the same key
  // has the same position, and the table holds no record twice (an append
  // of a record that is there already fails). The key has no index of its
  // own, and the file's other keys order their equal records by it. A file
  // made before the declaration asked for it keeps the order of positions and
  // works as it did until it is made anew (create()).
  bool keyedTable = false;
  // A table kept in its key's order may keep the records added while its
  // keys are current in a small table of its own beside it, with the same
  // keys ("<table>_recent"), which every read of the layer takes together
  // with the large one: adding a few thousand records to the keys of tens
  // of millions writes one page of each key for nearly every record, where
  // the small table's pages stay few. A bulk add that would bring them to
  // recentLimit() moves them into the large table and goes there too, in
  // its transaction, as does a key dropped for a bulk append. A file made
  // before the declaration asked for it gets its recent table at its next
  // exclusive open.
  bool recentTable = false;

  int fieldIndex(const std::string& name) const;
  // A text that differs whenever the stored layout would differ; `keyed`:
  // that of a table kept in its key's order, `recent`: one with its table of
  // recent records.
  std::string signature(bool keyed = false, bool recent = false) const;
};

// Field type of a C++ member, for the declaration helpers.
template <class T> constexpr FieldType fieldTypeOf();
template <> constexpr FieldType fieldTypeOf<uint8_t>() { return FieldType::Byte; }
template <> constexpr FieldType fieldTypeOf<int16_t>() { return FieldType::Short; }
template <> constexpr FieldType fieldTypeOf<uint16_t>() { return FieldType::UShort; }
template <> constexpr FieldType fieldTypeOf<int32_t>() { return FieldType::Long; }
template <> constexpr FieldType fieldTypeOf<uint32_t>() { return FieldType::ULong; }
template <> constexpr FieldType fieldTypeOf<double>() { return FieldType::Real; }

}  // namespace rt

// Declares a numeric member: RT_NUM(MsgNmbrRecord, MSGNUMBER).
#define RT_NUM(Rec, member)                                                           \
  ::rt::FieldDecl {                                                                   \
    #member, ::rt::fieldTypeOf<decltype(Rec::member)>(), offsetof(Rec, member),       \
        sizeof(Rec::member), 1                                                        \
  }
// Declares an rt::Str<N> member.
#define RT_TEXT(Rec, member) \
  ::rt::FieldDecl { #member, ::rt::FieldType::Text, offsetof(Rec, member), sizeof(Rec::member), 1 }
// Declares an array member of n elements of type FieldType t.
#define RT_ARRAY(Rec, member, t, n)                                                     \
  ::rt::FieldDecl {                                                                     \
    #member, t, offsetof(Rec, member), sizeof(Rec::member) / (n), n                     \
  }
// Declares a member kept as raw bytes.
#define RT_BYTES(Rec, member) \
  ::rt::FieldDecl { #member, ::rt::FieldType::Bytes, offsetof(Rec, member), sizeof(Rec::member), 1 }
