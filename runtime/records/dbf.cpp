/*
 * Reads dBase and FoxPro tables through plain file descriptors, one current record at a time.
 * open() checks the header, builds the field list and, when there is a memo field, finds the memo
 * file. read() and next() then copy a record from a read-ahead cache into record_, and the
 * accessors decode slices of that copy. Memo text is fetched from the memo file at the block
 * number held in the record. Damage found during open() goes through fail(), which closes
 * everything again.
 */
#include "runtime/records/dbf.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "runtime/records/error.h"
#include "runtime/records/rawfile.h"
#include "runtime/text/datetime.h"
#include "runtime/text/upper.h"

namespace rt {
namespace {

constexpr int64_t kMemoHeaderSize = 512;
constexpr std::size_t kReadAheadBytes = 64 * 1024;
constexpr std::size_t kMemoChunk = 4096;
// Julian day number of the day before day 1 (1 January 1800).
constexpr int64_t kJulianDayOffset = 2378496;

uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
// Each byte is widened before shifting, since a promoted int shifted by 24 could run into the sign
// bit.
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }
uint32_t be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
uint32_t be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
const unsigned char* bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// Decides only which memo extension is tried first; the memo format follows the file that is
// found.
bool foxProVersion(int v) { return v == 0x30 || v == 0x31 || v == 0x32 || v == 0xF5 || v == 0xFB; }
bool dBase4MemoVersion(int v) { return v == 0x7B || v == 0x8B || v == 0xCB; }
bool knownVersion(int v) {
  switch (v) {
    case 0x03: case 0x43: case 0x63: case 0x83: case 0x7B: case 0x8B: case 0xCB:
    case 0xF5: case 0xFB: case 0x30: case 0x31: case 0x32:
      return true;
    default:
      return false;
  }
}

std::string hex2(int v) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[(v >> 4) & 15] + digits[v & 15];
}

// Reads exactly len bytes at offset; false on a short read or failure.
bool readAt(int fd, int64_t offset, char* buf, std::size_t len) {
  std::size_t done = 0;
  while (done < len) {
    // pread() may deliver less than asked, so each turn continues behind the bytes already read.
    // It takes its own offset, so table and memo reads depend on no earlier seek.
    ssize_t n = ::pread(fd, buf + done, len - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int64_t fileSizeOf(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

// Trims both ends and returns a view of the same characters, so the result lives no longer than
// its source. A wholly blank field becomes empty.
std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

bool sameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(static_cast<unsigned char>(a[i])) != upper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The file named `name` in directory `dir`, its name matched without regard
// to case; empty when there is none.
std::string findNoCase(const std::string& dir, const std::string& name) {
  namespace fs = std::filesystem;
  std::string exact = dir.empty() ? name : dir + "/" + name;
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (sameNameNoCase(entry, name) && it->is_regular_file(ec)) return dir.empty() ? entry : dir + "/" + entry;
  }
  return {};
}

// Whether a field of this type may have this length.
bool lengthFits(char type, int length) {
  // M, G and P hold a block number as 10 characters or 4 binary bytes. B is a memo reference at
  // length 10 and a binary double at length 8, so its length decides how it is read.
  switch (type) {
    case 'C': case 'V': case 'Q': case '0': return length >= 1;
    case 'N': case 'F': return length >= 1 && length <= 255;
    case 'D': case 'Y': case 'T': return length == 8;
    case 'L': return length == 1;
    case 'M': case 'G': case 'P': return length == 10 || length == 4;
    case 'B': return length == 10 || length == 8;
    case 'I': return length == 4;
    default: return false;
  }
}

// strchr() also finds the terminating NUL of the list, so a zero type byte has to be excluded
// separately.
bool knownType(char type) { return std::strchr("CVQ0NFDYTLMGPBI", type) != nullptr && type != '\0'; }

}  // namespace

DbfTable::DbfTable() = default;
// Leaves the last error alone: a table object may be destroyed after the
// error state itself, at the end of the program.
DbfTable::~DbfTable() { release(); }

// Releases first and reports afterwards, then hands the code back so that open() and openMemo()
// can return it directly. The text must not be a reference into table state, which release() has
// cleared by then.
int DbfTable::fail(int code, const std::string& text) {
  release();
  setError(code, text);
  return code;
}

int DbfTable::open(const std::string& path) {
  // Reported without fail(), which would close the table that is in use.
  if (fd_ >= 0) {
    setError(ErrFileAlreadyOpen);
    return ErrFileAlreadyOpen;
  }
  fd_ = openFileDescriptor(path, false);
  if (fd_ < 0) return errorCode();
  fileSize_ = fileSizeOf(fd_);
  // errno is consumed before release(), whose close() calls may change it.
  if (fileSize_ < 0) {
    int code = setFileError(errno, path, "Cannot read the table size");
    release();
    return code;
  }

  unsigned char head[32];
  if (fileSize_ < 32 || !readAt(fd_, 0, reinterpret_cast<char*>(head), sizeof head))
    return fail(ErrBadFormat, "Damaged table: the header is incomplete");
  version_ = head[0];
  if (!knownVersion(version_))
    return fail(ErrBadFormat, "Not a dBase III, dBase IV or FoxPro table (version byte " + hex2(version_) + ")");
  recordCount_ = le32(head + 4);
  headerLength_ = le16(head + 8);
  recordLength_ = le16(head + 10);
  if (headerLength_ < 32 + 32)
    return fail(ErrBadFormat, "Damaged table: the header length " + std::to_string(headerLength_) + " is too small");
  if (headerLength_ > fileSize_)
    return fail(ErrBadFormat, "Damaged table: the header is longer than the file");

  std::vector<char> descriptors(static_cast<std::size_t>(headerLength_ - 32));
  if (!readAt(fd_, 32, descriptors.data(), descriptors.size()))
    return fail(ErrBadFormat, "Damaged table: the header cannot be read");
  const unsigned char* d = bytes(descriptors.data());
  std::size_t n = descriptors.size();
  int offset = 1;  // the deletion flag comes first
  for (std::size_t pos = 0; pos < n && d[pos] != 0x0D; pos += 32) {
    if (pos + 32 > n) return fail(ErrBadFormat, "Damaged table: the field descriptors run past the header");
    DbfField f;
    const char* name = reinterpret_cast<const char*>(d + pos);
    // A name may fill all 11 bytes without a NUL, hence the bounded length.
    f.name.assign(name, strnlen(name, 11));
    f.type = static_cast<char>(d[pos + 11]);
    f.length = d[pos + 16];
    f.decimals = d[pos + 17];
    if (f.type == 'C') {  // long character fields keep the high byte of the length in the decimals
      // With length byte 44 and decimals byte 1 the field is 44 + 256 = 300 bytes long.
      f.length |= f.decimals << 8;
      f.decimals = 0;
    }
    if (trimBlanks(f.name).empty()) return fail(ErrBadFormat, "Damaged table: a field has no name");
    if (!knownType(f.type))
      return fail(ErrBadFormat, "Damaged table: field " + f.name + " has an unknown type " + hex2(d[pos + 11]));
    if (!lengthFits(f.type, f.length) || f.decimals > f.length)
      return fail(ErrBadFormat, "Damaged table: field " + f.name + " has an impossible length");
    // Offsets are running sums: a 10-byte field followed by a 5-byte one gives offsets 1 and 11
    // and a total of 16.
    f.offset = offset;
    offset += f.length;
    fields_.push_back(std::move(f));
  }
  if (fields_.empty()) return fail(ErrBadFormat, "Damaged table: it has no fields");
  // This equality guarantees that every field slice lies inside a record, which raw() relies on.
  // It also makes recordLength_ at least 2, so later divisions by it never meet a zero.
  if (offset != recordLength_)
    return fail(ErrBadFormat, "Damaged table: the record length " + std::to_string(recordLength_) +
                                  " does not match its fields (" + std::to_string(offset) + ")");

  if (std::any_of(fields_.begin(), fields_.end(), [this](const DbfField& f) { return isMemoField(f); })) {
    if (int rc = openMemo(path)) return rc;
  }
  record_.assign(static_cast<std::size_t>(recordLength_), ' ');
  clearError();
  return NoError;
}

int DbfTable::openMemo(const std::string& tablePath) {
  std::size_t slash = tablePath.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string() : tablePath.substr(0, slash);
  std::string stem = slash == std::string::npos ? tablePath : tablePath.substr(slash + 1);
  if (std::size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  // For "/cust.dbf" the directory part is empty; without this the search would run in the current
  // directory.
  if (dir.empty() && slash == 0) dir = "/";

  const char* order[2] = {".dbt", ".fpt"};
  // The likelier extension goes first; the other is still accepted, and order[0] is the name shown
  // when neither exists.
  if (foxProVersion(version_)) std::swap(order[0], order[1]);
  std::string memoPath;
  bool foxPro = false;
  for (const char* ext : order) {
    memoPath = findNoCase(dir, stem + ext);
    if (!memoPath.empty()) {
      foxPro = std::strcmp(ext, ".fpt") == 0;
      break;
    }
  }
  if (memoPath.empty()) return fail(ErrFileNotFound, "Memo file not found: " + stem + order[0]);

  memoFd_ = openFileDescriptor(memoPath, false);
  if (memoFd_ < 0) {
    int code = errorCode();
    std::string text = errorText();
    return fail(code, text);
  }
  memoSize_ = fileSizeOf(memoFd_);
  unsigned char head[kMemoHeaderSize];
  if (memoSize_ < kMemoHeaderSize || !readAt(memoFd_, 0, reinterpret_cast<char*>(head), sizeof head))
    return fail(ErrBadFormat, "Damaged memo file: the header is incomplete");
  if (foxPro) {
    memoKind_ = MemoKind::FoxPro;
    // Big-endian here: bytes 00 40 mean blocks of 64 bytes. Zero would place every block at offset
    // 0.
    memoBlockSize_ = be16(head + 6);
    if (memoBlockSize_ == 0) return fail(ErrBadFormat, "Damaged memo file: the block size is 0");
  } else if (dBase4MemoVersion(version_)) {
    memoKind_ = MemoKind::DBase4;
    memoBlockSize_ = le16(head + 20);
    if (memoBlockSize_ == 0) memoBlockSize_ = 512;
  } else {
    memoKind_ = MemoKind::DBase3;
    memoBlockSize_ = 512;
  }
  return NoError;
}

int DbfTable::close() {
  release();
  clearError();
  return NoError;
}

// Puts the members back to their initial values, so the object can be opened again and a second
// call finds nothing to close. The cache range has to be emptied too: otherwise records of the
// previous table could be served for the next one.
void DbfTable::release() {
  if (fd_ >= 0) ::close(fd_);
  if (memoFd_ >= 0) ::close(memoFd_);
  fd_ = memoFd_ = -1;
  version_ = 0;
  fileSize_ = headerLength_ = recordLength_ = recordCount_ = 0;
  fields_.clear();
  memoKind_ = MemoKind::None;
  memoSize_ = memoBlockSize_ = 0;
  position_ = 0;
  haveRecord_ = false;
  record_.clear();
  cache_.clear();
  cacheFirst_ = cacheCount_ = 0;
}

int DbfTable::fieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (compareNoCase(fields_[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

bool DbfTable::isMemoField(const DbfField& f) const {
  return f.type == 'M' || f.type == 'G' || f.type == 'P' || (f.type == 'B' && f.length == 10);
}

bool DbfTable::readRecord(int64_t n) {
  haveRecord_ = false;
  // With a 97-byte header and 20-byte records, record 3 starts at 97 + 2 * 20 = 137.
  int64_t offset = headerLength_ + (n - 1) * recordLength_;
  if (offset + recordLength_ > fileSize_) {
    setError(ErrBadFormat, "Damaged table: record " + std::to_string(n) + " lies beyond the end of the file");
    return false;
  }
  if (n < cacheFirst_ || n >= cacheFirst_ + cacheCount_) {
    int64_t count = std::max<int64_t>(1, static_cast<int64_t>(kReadAheadBytes) / recordLength_);
    // Capped by the records the header counts and by those the file holds whole, so the read below
    // stays within the file. Both caps are at least 1 here. For 200-byte records the starting
    // value is 65536 / 200 = 327.
    count = std::min({count, recordCount_ - n + 1, (fileSize_ - offset) / recordLength_});
    cache_.resize(static_cast<std::size_t>(count * recordLength_));
    // The buffer is about to be overwritten, so the range is marked empty first; a failed read
    // then leaves no stale records that look valid.
    cacheCount_ = 0;
    if (!readAt(fd_, offset, cache_.data(), cache_.size())) {
      setError(ErrIo, "Cannot read the table");
      return false;
    }
    cacheFirst_ = n;
    cacheCount_ = count;
  }
  std::size_t at = static_cast<std::size_t>((n - cacheFirst_) * recordLength_);
  record_.assign(cache_.data() + at, static_cast<std::size_t>(recordLength_));
  haveRecord_ = true;
  clearError();
  return true;
}

bool DbfTable::read(int64_t recordNumber) {
  if (fd_ < 0) {
    setError(ErrFileNotOpen);
    return false;
  }
  if (recordNumber < 1 || recordNumber > recordCount_) {
    haveRecord_ = false;
    setError(ErrRecordNotFound);
    return false;
  }
  // Set before the attempt, so next() moves past a record that could not be read.
  position_ = recordNumber;
  return readRecord(recordNumber);
}

bool DbfTable::next() {
  if (fd_ < 0) {
    setError(ErrFileNotOpen);
    return false;
  }
  if (position_ >= recordCount_) {
    haveRecord_ = false;
    setError(ErrRecordNotAvailable);
    return false;
  }
  return read(position_ + 1);
}

bool DbfTable::deleted() const { return haveRecord_ && record_[0] == '*'; }

const DbfField* DbfTable::resolve(DbfFieldRef f) const {
  int i = f.index() >= 0 ? f.index() : fieldIndex(f.name());
  if (i < 0 || i >= fieldCount()) {
    setError(ErrInvalidFieldType,
             f.index() >= 0 ? "No field number " + std::to_string(f.index()) : "No field named " + std::string(f.name()));
    return nullptr;
  }
  // Points into fields_, so it is valid only while the table stays open.
  return &fields_[static_cast<std::size_t>(i)];
}

const DbfField* DbfTable::current(DbfFieldRef f) const {
  if (!haveRecord_) {
    setError(fd_ < 0 ? ErrFileNotOpen : ErrRecordNotAvailable);
    return nullptr;
  }
  return resolve(f);
}

// A view into record_, valid until another record is read or the table is closed.
std::string_view DbfTable::raw(const DbfField& fd) const {
  return std::string_view(record_).substr(static_cast<std::size_t>(fd.offset), static_cast<std::size_t>(fd.length));
}

std::string DbfTable::text(DbfFieldRef f) const {
  const DbfField* fd = current(f);
  if (!fd) return {};
  clearError();
  return std::string(raw(*fd));
}

double DbfTable::number(DbfFieldRef f) const {
  const DbfField* fd = current(f);
  if (!fd) return 0;
  std::string_view v = raw(*fd);
  const unsigned char* p = bytes(v.data());
  switch (fd->type) {
    case 'N':
    case 'F':
    case 'C': {
      std::string_view s = trimBlanks(v);
      clearError();
      if (s.empty()) return 0;
      // from_chars() accepts a minus sign but no plus sign.
      if (s.front() == '+') s.remove_prefix(1);
      double value = 0;
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
      // The whole text must be consumed, so "12x" and a field of asterisks are errors.
      // from_chars() also parses "inf" and "nan", which isfinite() turns away.
      if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        setError(ErrBadFormat, "Field " + fd->name + " holds no number");
        return 0;
      }
      return value;
    }
    case 'B':
      if (fd->length != 8) break;
      clearError();
      return std::bit_cast<double>(le64(p));
    case 'I':
      clearError();
      // The signed cast comes before widening to double: FF FF FF FF is -1, not 4294967295.
      return static_cast<int32_t>(le32(p));
    case 'Y':
      clearError();
      // A 64-bit integer with four implied decimals: 123456 stands for 12.3456.
      return static_cast<double>(static_cast<int64_t>(le64(p))) / 10000.0;
    default:
      break;
  }
  setError(ErrInvalidFieldType, "Field " + fd->name + " is not numeric");
  return 0;
}

int32_t DbfTable::date(DbfFieldRef f) const {
  const DbfField* fd = current(f);
  if (!fd) return 0;
  std::string_view v = raw(*fd);
  if (fd->type == 'T') {
    clearError();
    // Only the first four bytes, the Julian day, are used; the rest of the field is ignored.
    // Julian day 2378497 gives 1, and a zero or earlier day gives 0.
    int64_t day = static_cast<int32_t>(le32(bytes(v.data()))) - kJulianDayOffset;
    return day > 0 ? static_cast<int32_t>(day) : 0;
  }
  if (fd->type != 'D') {
    setError(ErrInvalidFieldType, "Field " + fd->name + " is not a date");
    return 0;
  }
  clearError();
  std::string_view s = trimBlanks(v);
  if (s.empty() || s == "00000000") return 0;
  int y = 0, m = 0, dd = 0;
  // Exactly eight digits are required before the fixed slices below are parsed, so those cannot
  // reach outside the text.
  bool digits = s.size() == 8 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) {
    std::from_chars(s.data(), s.data() + 4, y);
    std::from_chars(s.data() + 4, s.data() + 6, m);
    std::from_chars(s.data() + 6, s.data() + 8, dd);
  }
  using namespace std::chrono;
  // The calendar check catches digits that form no real day, such as 20230229.
  if (!digits || !year_month_day(year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(dd))).ok()) {
    setError(ErrBadFormat, "Field " + fd->name + " holds no date");
    return 0;
  }
  return dayNumber(y, m, dd);  // 0 for a date before the first day number
}

bool DbfTable::logical(DbfFieldRef f) const {
  const DbfField* fd = current(f);
  if (!fd) return false;
  if (fd->type != 'L') {
    setError(ErrInvalidFieldType, "Field " + fd->name + " is not logical");
    return false;
  }
  clearError();
  char c = raw(*fd)[0];
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// Yields the block number from either stored form. A blank field succeeds with block 0, meaning no
// memo; block is 0 after a failure too, so only the return value and the error tell the two apart.
bool DbfTable::memoPointerOf(const DbfField& fd, int64_t& block) const {
  block = 0;
  if (!isMemoField(fd)) {
    setError(ErrInvalidFieldType, "Field " + fd.name + " is not a memo");
    return false;
  }
  std::string_view v = raw(fd);
  if (fd.length == 4) {
    block = le32(bytes(v.data()));
  } else {
    std::string_view s = trimBlanks(v);
    if (!s.empty()) {
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), block);
      if (ec != std::errc() || end != s.data() + s.size() || block < 0) {
        block = 0;
        setError(ErrBadFormat, "Damaged table: field " + fd.name + " holds no memo block number");
        return false;
      }
    }
  }
  // Ten digits or four unsigned bytes can exceed this bound. It keeps the cast in memoPointer()
  // exact and the product with the block size in memo() far from 64-bit overflow.
  if (block > INT32_MAX) {
    block = 0;
    setError(ErrBadFormat, "Damaged table: field " + fd.name + " holds an impossible memo block number");
    return false;
  }
  clearError();
  return true;
}

int32_t DbfTable::memoPointer(DbfFieldRef f) const {
  const DbfField* fd = current(f);
  if (!fd) return 0;
  int64_t block;
  memoPointerOf(*fd, block);
  return static_cast<int32_t>(block);
}

bool DbfTable::readMemoBytes(int64_t offset, char* buf, std::size_t len) const {
  if (readAt(memoFd_, offset, buf, len)) return true;
  setError(ErrIo, "Cannot read the memo file");
  return false;
}

std::string DbfTable::memo(DbfFieldRef f, std::size_t limit) const {
  const DbfField* fd = current(f);
  if (!fd) return {};
  int64_t block;
  if (!memoPointerOf(*fd, block) || block == 0) return {};
  // With 64-byte blocks, block 9 starts at 576; block 5 would be 320, inside the header, and is
  // refused.
  int64_t offset = block * memoBlockSize_;
  std::string where = "memo block " + std::to_string(block);
  if (offset < kMemoHeaderSize) {
    setError(ErrBadFormat, "Damaged table: " + where + " lies inside the memo file header");
    return {};
  }
  if (offset >= memoSize_) {
    setError(ErrBadFormat, "Damaged table: " + where + " lies beyond the end of the memo file");
    return {};
  }
  if (memoKind_ == MemoKind::FoxPro) return memoLengthPrefixed(offset, true, limit);
  // A .dbt block of dBase IV starts with a signature and a length; one without
  // it holds dBase III text ending at two end-of-file marks.
  unsigned char sig[4] = {0, 0, 0, 0};
  // With fewer than four bytes left the signature stays zero and the block is read as dBase III
  // text.
  if (offset + 4 <= memoSize_ && !readMemoBytes(offset, reinterpret_cast<char*>(sig), 4)) return {};
  if (sig[0] == 0xFF && sig[1] == 0xFF && sig[2] == 0x08 && sig[3] == 0x00)
    return memoLengthPrefixed(offset, false, limit);
  return memoDBase3(offset, limit);
}

// The block starts with an 8-byte header whose last four bytes hold the length. For FoxPro it is
// big-endian and counts the text alone; otherwise it is little-endian and includes the header, so
// a stored 108 means 100 bytes of text.
std::string DbfTable::memoLengthPrefixed(int64_t offset, bool foxPro, std::size_t limit) const {
  if (offset + 8 > memoSize_) {
    setError(ErrBadFormat, "Damaged memo file: a block header is cut short");
    return {};
  }
  unsigned char head[8];
  if (!readMemoBytes(offset, reinterpret_cast<char*>(head), 8)) return {};
  int64_t length;
  if (foxPro) {
    length = be32(head + 4);
  } else {
    length = static_cast<int64_t>(le32(head + 4)) - 8;  // the stored length counts the block header
    if (length < 0) {
      setError(ErrBadFormat, "Damaged memo file: a block has an impossible length");
      return {};
    }
  }
  // Tested on the full length before allocating, even when limit would shorten the read, so a
  // damaged length is reported whatever the limit.
  if (length > memoSize_ - offset - 8) {
    setError(ErrBadFormat, "Damaged memo file: a memo runs past the end of the file");
    return {};
  }
  std::size_t wanted = static_cast<uint64_t>(length) < limit ? static_cast<std::size_t>(length) : limit;
  std::string out(wanted, '\0');
  if (!out.empty() && !readMemoBytes(offset + 8, out.data(), out.size())) return {};
  clearError();
  return out;
}

// No length is stored, so the text is read chunk by chunk until the end mark appears. With the
// default limit of 65280 and no mark, 16 chunks (65536 bytes) are read before the text is cut.
std::string DbfTable::memoDBase3(int64_t offset, std::size_t limit) const {
  std::string out;
  std::size_t searchFrom = 0;
  int64_t pos = offset;
  for (;;) {
    std::size_t end = out.find("\x1A\x1A", searchFrom, 2);
    if (end != std::string::npos) {
      out.resize(std::min(end, limit));
      break;
    }
    if (out.size() > limit) {  // no end mark within the first limit bytes
      out.resize(limit);
      break;
    }
    if (pos >= memoSize_) {
      setError(ErrBadFormat, "Damaged memo file: a memo has no end mark");
      return {};
    }
    // Step back one byte, because the mark may straddle two chunks, with its first 0x1A last in
    // the old one.
    searchFrom = out.empty() ? 0 : out.size() - 1;
    std::size_t chunk = static_cast<std::size_t>(std::min<int64_t>(kMemoChunk, memoSize_ - pos));
    std::size_t at = out.size();
    out.resize(at + chunk);
    if (!readMemoBytes(pos, out.data() + at, chunk)) return {};
    pos += static_cast<int64_t>(chunk);
  }
  clearError();
  return out;
}

}  // namespace rt
