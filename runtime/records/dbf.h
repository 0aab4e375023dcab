// dBase-style tables: a read-only reader of dBase III, dBase IV, FoxPro and
// Visual FoxPro tables (.dbf) with their memo files.
//
// The memo file lies beside the table under the same base name: ".dbt" for
// dBase III and IV, ".fpt" for FoxPro; name and extension are matched without
// regard to case. Records are numbered from 1 and are delivered as they are
// stored: a deleted record is read like any other and reported by deleted(),
// so that callers decide whether to skip it.
//
// The files come from other programs and may be damaged. Every length and
// offset in them is checked against the real file sizes; a table or memo
// file whose contents do not add up is error 90 (ErrBadFormat) with a text
// saying what is wrong, never a read outside the data.
//
// Every operation sets rt::errorCode(): 0 after success. Operations that
// return an int return that same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct DbfField {
  std::string name;  // as stored (upper case in practice), without padding
  char type = 'C';   // C N F D L M G P B I Y T V Q 0 ...
  int length = 0;    // bytes in the record
  int decimals = 0;
  int offset = 0;    // position in the record (0 is the deletion flag)
};

// A field named, without regard to case, or given by its index (from 0).
class DbfFieldRef {
 public:
  DbfFieldRef(int index) : index_(index) {}                     // NOLINT: implicit on purpose
  DbfFieldRef(std::string_view name) : index_(-1), name_(name) {}  // NOLINT
  DbfFieldRef(const char* name) : index_(-1), name_(name) {}       // NOLINT
  DbfFieldRef(const std::string& name) : index_(-1), name_(name) {}  // NOLINT

  int index() const { return index_; }
  std::string_view name() const { return name_; }

 private:
  int index_;
  std::string_view name_;
};

class DbfTable {
 public:
  static constexpr std::size_t kDefaultMemoLimit = 65280;

  DbfTable();
  ~DbfTable();  // closes; leaves the last error alone
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Opens the table read-only and checks its header and field descriptors;
  // finds and checks the memo file when the table has memo fields.
  // Errors: 2 missing table (or missing memo file), 3 missing directory,
  // 5 no access, 45 empty name, 52 already open, 90 not a table we can read.
  int open(const std::string& path);
  int close();
  bool isOpen() const { return fd_ >= 0; }

  // The version byte of the header (0x03, 0x83, 0x8B, 0xF5, 0x30, ...).
  int version() const { return version_; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  // The descriptor of field index (from 0); index must be below fieldCount().
  const DbfField& field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
  // The index of the field named so (without regard to case), or -1.
  int fieldIndex(std::string_view name) const;
  // The record count stored in the header.
  int64_t recordCount() const { return recordCount_; }
  // The records that the table file holds whole after its header, whatever
  // the header claims (a file cut short holds fewer).
  int64_t storedRecords() const {
    return recordLength_ > 0 && fileSize_ > headerLength_ ? (fileSize_ - headerLength_) / recordLength_ : 0;
  }

  // Makes record n (from 1) the current record. false with error 35 when
  // there is no such record, 90 when it lies beyond the end of the file.
  // After a failure there is no current record, but next() goes on after n.
  bool read(int64_t recordNumber);
  // Reads the record after the last one read (the first one after open()).
  // false with error 33 after the last record.
  bool next();
  // The number of the current record, or of the last one tried; 0 before any.
  int64_t recordNumber() const { return position_; }
  // The current record is marked deleted.
  bool deleted() const;

  // Values of the current record. With no current record they are empty or
  // 0 and set error 33; an unknown field sets error 75; a field of a type
  // the accessor cannot read sets error 75 too.

  // Any fixed field as stored: character fields blank-padded, bytes untouched.
  std::string text(DbfFieldRef f) const;
  // N and F fields (and C fields holding a number) from their text, B, I and
  // Y fields from their binary forms; a blank field is 0.
  double number(DbfFieldRef f) const;
  // A D field (YYYYMMDD) or T field as a day number; blank is 0.
  int32_t date(DbfFieldRef f) const;
  // An L field: T, t, Y and y are true, anything else false.
  bool logical(DbfFieldRef f) const;
  // The text of a memo field (M, G, P, or a dBase B field), at most limit bytes.
  std::string memo(DbfFieldRef f, std::size_t limit = kDefaultMemoLimit) const;
  // The memo block number stored in the record; 0 when the field has no memo.
  int32_t memoPointer(DbfFieldRef f) const;

 private:
  enum class MemoKind { None, DBase3, DBase4, FoxPro };

  int fail(int code, const std::string& text);
  void release();  // closes the files and forgets the table, error untouched
  int openMemo(const std::string& tablePath);
  const DbfField* resolve(DbfFieldRef f) const;
  const DbfField* current(DbfFieldRef f) const;
  std::string_view raw(const DbfField& fd) const;
  bool isMemoField(const DbfField& fd) const;
  bool readRecord(int64_t n);
  bool memoPointerOf(const DbfField& fd, int64_t& block) const;
  bool readMemoBytes(int64_t offset, char* buf, std::size_t len) const;
  std::string memoDBase3(int64_t offset, std::size_t limit) const;
  std::string memoLengthPrefixed(int64_t offset, bool foxPro, std::size_t limit) const;

  int fd_ = -1;
  int memoFd_ = -1;
  int version_ = 0;
  int64_t fileSize_ = 0;
  int64_t headerLength_ = 0;
  int64_t recordLength_ = 0;
  int64_t recordCount_ = 0;
  std::vector<DbfField> fields_;

  MemoKind memoKind_ = MemoKind::None;
  int64_t memoSize_ = 0;
  int64_t memoBlockSize_ = 0;

  int64_t position_ = 0;  // last record read or tried
  bool haveRecord_ = false;
  std::string record_;

  // Records read ahead for sequential reading.
  std::vector<char> cache_;
  int64_t cacheFirst_ = 0, cacheCount_ = 0;
};

}  // namespace rt
