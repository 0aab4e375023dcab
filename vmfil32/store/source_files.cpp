/*
 * Reads the files that messages are imported from into fixed global record buffers. A SourceTable
 * matches the columns of a table file by name to the fields of a record struct and keeps memo
 * texts in strings beside it. Its open looks up the column positions, and next or read then
 * fetches a record that fill copies into the buffer. BlockFile and LineFile do the simpler work
 * for raw blocks and for text lines.
 */
#include "vmfil32/store/source_files.h"

#include <algorithm>
#include <cstring>

#include "runtime/records/error.h"

namespace vm {

// The buffer belongs to the caller and must live as long as the table. The highest memo number
// sets how many strings are made: numbers 0, 1 and 2 give max(2 + 1) = 3. That count must stay
// fixed, because the global references at the end of the code point at these strings.
SourceTable::SourceTable(void* buffer, std::size_t recordSize, std::vector<Column> columns)
    : buffer_(static_cast<char*>(buffer)), recordSize_(recordSize), columns_(std::move(columns)) {
  int memos = 0;
  for (const Column& c : columns_) memos = std::max(memos, c.memo + 1);
  memos_.resize(static_cast<std::size_t>(memos));
}

// Can be called for one file after another, since the column positions are looked up again each
// time. The columns may stand in any order in the file, and one that is absent gets a negative
// position, which fill skips.
int SourceTable::open(const std::string& path) {
  name_ = path;
  if (int e = table_.open(path)) return e;
  index_.clear();
  for (const Column& c : columns_) index_.push_back(table_.fieldIndex(c.name));
  // An unsuccessful column lookup must not look like a failed open to a caller that checks the
  // error state later.
  rt::clearError();
  return 0;
}

void SourceTable::close() {
  table_.close();
  rt::clearError();
}

// When no record comes, the current error code is returned and fill isn't reached, so the buffer
// still holds the previous record.
int SourceTable::next() {
  if (!table_.next()) return rt::errorCode();
  return fill();
}

int SourceTable::read(int64_t recordNumber) {
  if (!table_.read(recordNumber)) return rt::errorCode();
  return fill();
}

namespace {

// A memo whose pointer or length does not add up (or cannot be read) spoils
// its record; a column of another type than declared does not.
bool damagedMemo() { return rt::errorCode() == rt::ErrBadFormat || rt::errorCode() == rt::ErrIo; }

}  // namespace

// Builds the buffer anew for each record. A damaged memo doesn't stop the loop: the other columns
// are still filled, and the damage is returned at the end.
int SourceTable::fill() {
  int damage = rt::NoError;
  std::string damageText;
  // Without this, a column that the file lacks would keep the value of the record before.
  std::memset(buffer_, 0, recordSize_);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    char* p = buffer_ + c.offset;
    int col = index_[i];
    // Done before the test for a missing column, so an absent text field reads as spaces and not
    // as zero bytes.
    if (c.kind == Text) std::memset(p, ' ', c.size);
    // The memo strings lie outside the buffer, so the memset above doesn't clear them.
    if (c.kind == Memo) memos_[static_cast<std::size_t>(c.memo)].clear();
    if (col < 0) continue;
    switch (c.kind) {
      case Text: {
        std::string v = table_.text(col);
        // Longer text is cut at the field's size. Shorter text keeps the spaces set above behind
        // it: 3 characters in an 8-byte field leave 5 spaces.
        std::memcpy(p, v.data(), std::min(v.size(), c.size));
        break;
      }
      case Number: {
        double v = table_.number(col);
        // Copied as bytes, so the field needs no particular alignment inside the record.
        std::memcpy(p, &v, sizeof v);
        break;
      }
      case Date: {
        int32_t v = table_.date(col);
        std::memcpy(p, &v, sizeof v);
        break;
      }
      case Logical:
        *reinterpret_cast<uint8_t*>(p) = table_.logical(col) ? 1 : 0;
        break;
      case Memo: {
        // The record gets only the memo's pointer; the text goes into the string with the column's
        // memo number, up to kMemoLimit.
        int32_t v = table_.memoPointer(col);
        std::memcpy(p, &v, sizeof v);
        memos_[static_cast<std::size_t>(c.memo)] = table_.memo(col, kMemoLimit);
        // Keeps the first damage with its text, because reading the columns that follow may change
        // the error state.
        if (damagedMemo() && damage == rt::NoError) {
          damage = rt::errorCode();
          damageText = rt::errorText();
        }
        break;
      }
    }
  }
  // A column of another type than declared reads as blank or 0; the record was read.
  if (damage != rt::NoError) return rt::fail(damage, damageText);
  rt::clearError();
  return rt::NoError;
}

int BlockFile::open(const std::string& path) { return file_.open(path, rt::RawFile::ReadOnly); }

// Limits the request to the buffer's size and pads the rest with spaces. With a 100-byte buffer
// and 25 bytes read, positions 25 to 99 are blank; only the returned count tells data from
// padding.
int BlockFile::read(int64_t offset, int len) {
  len = std::clamp(len, 0, static_cast<int>(size_));
  int n = file_.read(offset, buffer_, len);
  std::memset(buffer_ + n, ' ', size_ - static_cast<std::size_t>(n));
  return n;
}

// Refuses to open over a file that is still open, so the current reader isn't lost. The name is
// taken over only after success, whereas SourceTable::open stores it before trying.
int LineFile::open(const std::string& path) {
  if (isOpen()) {
    rt::setError(52);
    return 52;
  }
  file_ = std::make_unique<rt::TextFile>(blockSize_);
  int rc = file_->open(path, rt::TextFile::ReadOnly);
  if (rc != 0) {
    // Drops the object of the failed attempt, so no reader is left behind without an open file.
    file_.reset();
    return rc;
  }
  name_ = path;
  return 0;
}

}  // namespace vm

namespace {

using vm::SourceTable;
using K = SourceTable::Kind;

// The field name is also turned into the column name to look up. Renaming a struct field therefore
// changes which column of the file is read.
#define SRC_TEXT(R, f) SourceTable::Column{#f, K::Text, offsetof(R, f), sizeof(R::f)}
#define SRC_NUM(R, f) SourceTable::Column{#f, K::Number, offsetof(R, f), sizeof(double)}
#define SRC_DATE(R, f) SourceTable::Column{#f, K::Date, offsetof(R, f), sizeof(int32_t)}
#define SRC_BOOL(R, f) SourceTable::Column{#f, K::Logical, offsetof(R, f), 1}
// Here the two names differ: MSG_TEXT looks up the column MSG_TEXT but stores its pointer in the
// field MSG_TEXT_PTR. The last argument is the number of the memo string.
#define SRC_MEMO(R, f, i) SourceTable::Column{#f, K::Memo, offsetof(R, f##_PTR), sizeof(int32_t), i}

// The memo numbers 0 to 2 must agree with the HRE references below, which pick the strings by
// number.
std::vector<SourceTable::Column> navCisColumns() {
  using R = NavCisRecord;
  return {SRC_TEXT(R, IS_MAIL),    SRC_TEXT(R, FORUM_NAME), SRC_NUM(R, INTERNAL),
          SRC_NUM(R, SEC_NUMBER),  SRC_TEXT(R, SEC_NAME),   SRC_TEXT(R, SUBJECT),
          SRC_TEXT(R, SEND_ID),    SRC_NUM(R, FROMNET),     SRC_TEXT(R, SEND_NAME),
          SRC_TEXT(R, RECV_ID),    SRC_TEXT(R, RECV_NAME),  SRC_NUM(R, MSG_NUMBER),
          SRC_NUM(R, MSG_PARENT),  SRC_TEXT(R, RECEIVED),   SRC_TEXT(R, IS_PRIVATE),
          SRC_TEXT(R, REPLIED),    SRC_TEXT(R, SAVED),      SRC_TEXT(R, REPLIES),
          SRC_TEXT(R, RECEIPT),    SRC_TEXT(R, BINARY),     SRC_TEXT(R, DL),
          SRC_TEXT(R, BFILENAME),  SRC_TEXT(R, KEEP),       SRC_TEXT(R, IS_DELETE),
          SRC_TEXT(R, MSG_DATE),   SRC_TEXT(R, MSG_TIME),   SRC_TEXT(R, TIME_ZONE),
          SRC_MEMO(R, MSG_TEXT, 0), SRC_TEXT(R, IS_NAVCIS), SRC_MEMO(R, NAV_CODES, 1),
          SRC_NUM(R, SESSION),     SRC_TEXT(R, REC_DATE),   SRC_TEXT(R, REC_TIME),
          SRC_NUM(R, GROUP_CNT),   SRC_MEMO(R, GROUP_LIST, 2)};
}

std::vector<SourceTable::Column> ciscommForumColumns() {
  using R = CiscommForumRecord;
  return {SRC_TEXT(R, MSG_NUMBER), SRC_DATE(R, MSG_DATE),   SRC_TEXT(R, MSG_TIME),
          SRC_TEXT(R, MSG_SUBJEC), SRC_TEXT(R, MSG_SENDER), SRC_TEXT(R, MSG_SENDID),
          SRC_TEXT(R, MSG_RECVR),  SRC_TEXT(R, MSG_RECVID), SRC_TEXT(R, MSG_PARENT),
          SRC_NUM(R, MSG_NXTSIB),  SRC_NUM(R, MSG_FSTCHD),  SRC_NUM(R, MSG_THRDID),
          SRC_TEXT(R, MSG_SECTNO), SRC_TEXT(R, MSG_SECT),   SRC_MEMO(R, MSG_TEXT, 0),
          SRC_TEXT(R, MSG_FLAGS),  SRC_NUM(R, MSG_SEQ),     SRC_BOOL(R, MSG_ISFROM),
          SRC_BOOL(R, MSG_ISTO),   SRC_BOOL(R, MSG_TAGGED), SRC_BOOL(R, MSG_MARKED),
          SRC_BOOL(R, MSG_UNREAD), SRC_BOOL(R, MSG_ISROOT)};
}

// The sender and receiver IDs are memos here, unlike in the forum layout, so the message text has
// memo number 2 instead of 0.
std::vector<SourceTable::Column> ciscommMailColumns() {
  using R = CiscommMailRecord;
  return {SRC_TEXT(R, MSG_NUMBER),   SRC_DATE(R, MSG_DATE),     SRC_TEXT(R, MSG_TIME),
          SRC_TEXT(R, MSG_SUBJEC),   SRC_TEXT(R, MSG_SENDER),   SRC_MEMO(R, MSG_SENDID, 0),
          SRC_TEXT(R, MSG_RECVR),    SRC_MEMO(R, MSG_RECVID, 1), SRC_TEXT(R, MSG_PARENT),
          SRC_MEMO(R, MSG_TEXT, 2),  SRC_TEXT(R, MSG_FLAGS),    SRC_NUM(R, MSG_SEQ),
          SRC_BOOL(R, MSG_ISFROM),   SRC_BOOL(R, MSG_ISTO),     SRC_BOOL(R, MSG_TAGGED),
          SRC_BOOL(R, MSG_MARKED),   SRC_BOOL(R, MSG_UNREAD)};
}

// Has five memos, numbered 0 to 4 in the order in which the OUI references below take them.
std::vector<SourceTable::Column> ouiColumns() {
  using R = OuiRecord;
  return {SRC_TEXT(R, IDENTIFIER),  SRC_NUM(R, INSTANCE),     SRC_TEXT(R, READ),
          SRC_TEXT(R, MSG_NUMBER),  SRC_TEXT(R, MSG_PARENT),  SRC_TEXT(R, ID_TOPMOST),
          SRC_NUM(R, SECT_NUMB),    SRC_TEXT(R, SECT_NAME),   SRC_TEXT(R, SUBJECT),
          SRC_NUM(R, SESSION),      SRC_TEXT(R, REPLIES),     SRC_TEXT(R, PARENT),
          SRC_NUM(R, REPLY_NUM),    SRC_TEXT(R, KEEP),        SRC_TEXT(R, DELETE),
          SRC_DATE(R, MSG_DATE),    SRC_TEXT(R, MSG_TIME),    SRC_TEXT(R, MSG_ZONE),
          SRC_DATE(R, RECV_DATE),   SRC_TEXT(R, RECV_TIME),   SRC_NUM(R, STATUS),
          SRC_TEXT(R, NETWORK),     SRC_NUM(R, EXTRA),        SRC_TEXT(R, RECV_IDPAR),
          SRC_MEMO(R, RECV_ID, 0),  SRC_TEXT(R, SEND_IDPAR),  SRC_MEMO(R, SEND_ID, 1),
          SRC_MEMO(R, MSG_BODY, 2), SRC_MEMO(R, MSG_EXTRA, 3), SRC_MEMO(R, MSG_ATTACH, 4)};
}

}  // namespace

// The order of definition matters in each of these sets, because globals of one source file are
// initialised from top to bottom: first the record, then the table that fills it, then the
// references to its memos.
NavCisRecord HRE;
vm::SourceTable NavCisFile(&HRE, sizeof HRE, navCisColumns());
// Refers to the table's own string, so its text changes with each record read. Copy it if it is
// needed after the next read.
std::string& HRE_MSG_TEXT = NavCisFile.memo(0);
std::string& HRE_NAV_CODES = NavCisFile.memo(1);
std::string& HRE_GROUP_LIST = NavCisFile.memo(2);

CiscommForumRecord CCO;
vm::SourceTable CiscommForum(&CCO, sizeof CCO, ciscommForumColumns());
std::string& CCO_MSG_TEXT = CiscommForum.memo(0);

CiscommMailRecord CMA;
vm::SourceTable CiscommMail(&CMA, sizeof CMA, ciscommMailColumns());
std::string& CMA_MSG_SENDID = CiscommMail.memo(0);
std::string& CMA_MSG_RECVID = CiscommMail.memo(1);
std::string& CMA_MSG_TEXT = CiscommMail.memo(2);

OuiRecord OUI;
vm::SourceTable OuiFile(&OUI, sizeof OUI, ouiColumns());
std::string& OUI_RECV_ID = OuiFile.memo(0);
std::string& OUI_SEND_ID = OuiFile.memo(1);
std::string& OUI_MSG_BODY = OuiFile.memo(2);
std::string& OUI_MSG_EXTRA = OuiFile.memo(3);
std::string& OUI_MSG_ATTACH = OuiFile.memo(4);

// Each block file reads straight into its own record, so a block read through one leaves the
// other's untouched.
BlockRecord DOS;
vm::BlockFile RawFile(DOS.CHAR.data(), sizeof DOS.CHAR);

BlockRecord TOC;
vm::BlockFile TocFile(TOC.CHAR.data(), sizeof TOC.CHAR);

vm::LineFile TextFile;
