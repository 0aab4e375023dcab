// Source files: the message files of other programs that the readers of the
// import take in through the file table, always read-only, under the name
// in FileTmpName. Four are dBase/FoxPro tables with memo files, read through
// the dBase-style table driver: NavCisFile (file 11), CiscommForum (20),
// CiscommMail (21) and OuiFile (40). Two are read in blocks of up to 10000
// bytes through the block driver: RawFile (12), any source read as bytes,
// and TocFile (31), the companion table-of-contents file of a mailbox.
//
// In the record buffers of the tables a numeric column is a REAL (8-byte
// floating point), a date column a day number, a logical column a BYTE (1
// true, 0 false), a character column of n characters a STRING(n); each memo
// column has a LONG field named after it with "_PTR" (its block number in the
// memo file) and a text buffer of up to 65280 characters (PREFIX_COLUMN). A
// column that a table lacks reads as blank or 0. Which columns each reader
// uses is the reader's business.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/records/dbf.h"
#include "runtime/records/rawfile.h"
#include "runtime/records/textfile.h"
#include "runtime/text/str.h"
#include "vmfil32/store/sourcefile.h"

namespace vm {

// A dBase-style table read record by record into its record buffer.
class SourceTable : public SourceFile {
 public:
  static constexpr std::size_t kMemoLimit = 65280;
  enum Kind : char { Text = 'C', Number = 'N', Date = 'D', Logical = 'L', Memo = 'M' };
  struct Column {
    const char* name;    // the column's name in the table
    Kind kind;
    std::size_t offset;  // of its field in the record buffer (a memo: of its _PTR field)
    std::size_t size;    // of that field
    int memo = -1;       // a memo: its text buffer
  };

  SourceTable(void* buffer, std::size_t recordSize, std::vector<Column> columns);
  int open(const std::string& path) override;
  void close() override;
  bool isOpen() const override { return table_.isOpen(); }
  const std::string& name() const override { return name_; }

  // Reads the next record (the first after open) or record n (from 1) into
  // the record buffer and the memo buffers: 0, 33 after the last record, 35
  // when there is no record n, or the driver's error. A record whose memo
  // pointer or memo length lies outside the memo file is filled as far as
  // it can be and fails with 90 (the memo empty): a bad record.
  int next();
  int read(int64_t recordNumber);
  bool deleted() const { return table_.deleted(); }
  // The records the header claims, but at most one more than the file
  // holds: a table cut short yields one bad record where its records end,
  // not one for every record a damaged header makes up.
  int64_t records() const { return std::min(table_.recordCount(), table_.storedRecords() + 1); }
  std::string& memo(int i) { return memos_.at(static_cast<std::size_t>(i)); }
  const rt::DbfTable& table() const { return table_; }

 private:
  int fill();

  char* buffer_;
  std::size_t recordSize_;
  std::vector<Column> columns_;
  std::vector<int> index_;  // each column's index in the open table, -1 when missing
  std::vector<std::string> memos_;
  std::string name_;
  rt::DbfTable table_;
};

// A file read in blocks into its record buffer.
class BlockFile : public SourceFile {
 public:
  BlockFile(char* buffer, std::size_t size) : buffer_(buffer), size_(size) {}
  int open(const std::string& path) override;
  void close() override { file_.close(); }
  bool isOpen() const override { return file_.isOpen(); }
  const std::string& name() const override { return file_.path(); }
  // Reads up to len bytes at offset into the record buffer, blank-filling
  // the rest; the number of bytes read (0 at the end, with error 33).
  int read(int64_t offset, int len = rt::RawFile::kBlockSize);
  int64_t size() { return file_.size(); }

 private:
  char* buffer_;
  std::size_t size_;
  rt::RawFile file_;
};

// A text file read line by line (capture texts): each line without its
// line end, a line longer than 64000 characters in pieces of 64000.
class LineFile : public SourceFile {
 public:
  int open(const std::string& path) override;
  void close() override { file_.reset(); }
  bool isOpen() const override { return file_ && file_->isOpen(); }
  const std::string& name() const override { return name_; }
  // The next line; false at the end of the file or on a failure.
  bool next(std::string& line) { return file_ && file_->next(line); }
  // Back to the first line.
  int rewind() { return file_ ? file_->rewind() : 37; }
  // The bytes of the lines delivered so far.
  int64_t position() const { return file_ ? file_->position() : 0; }
  // The size of each read from the file, from the next open on (tests use small ones).
  void setBlockSize(std::size_t bytes) { blockSize_ = bytes; }

 private:
  std::unique_ptr<rt::TextFile> file_;
  std::size_t blockSize_ = rt::TextFile::kDefaultBlockSize;
  std::string name_;
};

}  // namespace vm

#pragma pack(push, 1)

// NavCisFile, prefix HRE, 549 bytes: a message table of a forum-service reader.
struct NavCisRecord {
  rt::Str<1> IS_MAIL;
  rt::Str<20> FORUM_NAME;
  double INTERNAL;         // numeric 8.0
  double SEC_NUMBER;       // numeric 3.0
  rt::Str<20> SEC_NAME;
  rt::Str<60> SUBJECT;
  rt::Str<60> SEND_ID;
  double FROMNET;          // numeric 2.0
  rt::Str<40> SEND_NAME;
  rt::Str<60> RECV_ID;
  rt::Str<40> RECV_NAME;
  double MSG_NUMBER;       // numeric 8.0
  double MSG_PARENT;       // numeric 8.0
  rt::Str<1> RECEIVED;
  rt::Str<1> IS_PRIVATE;
  rt::Str<1> REPLIED;
  rt::Str<1> SAVED;
  rt::Str<1> REPLIES;
  rt::Str<1> RECEIPT;
  rt::Str<1> BINARY;
  rt::Str<1> DL;
  rt::Str<128> BFILENAME;
  rt::Str<1> KEEP;
  rt::Str<1> IS_DELETE;
  rt::Str<10> MSG_DATE;
  rt::Str<10> MSG_TIME;
  rt::Str<5> TIME_ZONE;
  int32_t MSG_TEXT_PTR;    // memo MSG_TEXT
  rt::Str<1> IS_NAVCIS;
  int32_t NAV_CODES_PTR;   // memo NAV_CODES
  double SESSION;          // numeric 8.0
  rt::Str<8> REC_DATE;
  rt::Str<8> REC_TIME;
  double GROUP_CNT;        // numeric 4.0
  int32_t GROUP_LIST_PTR;  // memo GROUP_LIST
};
static_assert(sizeof(NavCisRecord) == 549);

// CiscommForum, prefix CCO, 191 bytes: forum messages of another reader.
struct CiscommForumRecord {
  rt::Str<10> MSG_NUMBER;
  int32_t MSG_DATE;        // date
  rt::Str<5> MSG_TIME;
  rt::Str<24> MSG_SUBJEC;
  rt::Str<25> MSG_SENDER;
  rt::Str<11> MSG_SENDID;
  rt::Str<25> MSG_RECVR;
  rt::Str<11> MSG_RECVID;
  rt::Str<10> MSG_PARENT;
  double MSG_NXTSIB;       // numeric 10.0
  double MSG_FSTCHD;       // numeric 10.0
  double MSG_THRDID;       // numeric 10.0
  rt::Str<2> MSG_SECTNO;
  rt::Str<20> MSG_SECT;
  int32_t MSG_TEXT_PTR;    // memo MSG_TEXT
  rt::Str<2> MSG_FLAGS;
  double MSG_SEQ;          // numeric 10.0
  uint8_t MSG_ISFROM;      // logical
  uint8_t MSG_ISTO;        // logical
  uint8_t MSG_TAGGED;      // logical
  uint8_t MSG_MARKED;      // logical
  uint8_t MSG_UNREAD;      // logical
  uint8_t MSG_ISROOT;      // logical
};
static_assert(sizeof(CiscommForumRecord) == 191);

// CiscommMail, prefix CMA, 146 bytes: mail of the same reader.
struct CiscommMailRecord {
  rt::Str<10> MSG_NUMBER;
  int32_t MSG_DATE;        // date
  rt::Str<5> MSG_TIME;
  rt::Str<40> MSG_SUBJEC;
  rt::Str<25> MSG_SENDER;
  int32_t MSG_SENDID_PTR;  // memo MSG_SENDID
  rt::Str<25> MSG_RECVR;
  int32_t MSG_RECVID_PTR;  // memo MSG_RECVID
  rt::Str<10> MSG_PARENT;
  int32_t MSG_TEXT_PTR;    // memo MSG_TEXT
  rt::Str<2> MSG_FLAGS;
  double MSG_SEQ;          // numeric 10.0
  uint8_t MSG_ISFROM;      // logical
  uint8_t MSG_ISTO;        // logical
  uint8_t MSG_TAGGED;      // logical
  uint8_t MSG_MARKED;      // logical
  uint8_t MSG_UNREAD;      // logical
};
static_assert(sizeof(CiscommMailRecord) == 146);

// OuiFile, prefix OUI, 369 bytes: a message table of a third reader.
struct OuiRecord {
  rt::Str<10> IDENTIFIER;
  double INSTANCE;         // numeric 4.0
  rt::Str<1> READ;
  rt::Str<40> MSG_NUMBER;
  rt::Str<40> MSG_PARENT;
  rt::Str<40> ID_TOPMOST;
  double SECT_NUMB;        // numeric 10.0
  rt::Str<20> SECT_NAME;
  rt::Str<80> SUBJECT;
  double SESSION;          // numeric 8.0
  rt::Str<1> REPLIES;
  rt::Str<1> PARENT;
  double REPLY_NUM;        // numeric 4.0
  rt::Str<1> KEEP;
  rt::Str<1> DELETE;
  int32_t MSG_DATE;        // date
  rt::Str<14> MSG_TIME;
  rt::Str<5> MSG_ZONE;
  int32_t RECV_DATE;       // date
  rt::Str<14> RECV_TIME;
  double STATUS;           // numeric 10.0
  rt::Str<5> NETWORK;
  double EXTRA;            // numeric 10.0
  rt::Str<10> RECV_IDPAR;
  int32_t RECV_ID_PTR;     // memo RECV_ID
  rt::Str<10> SEND_IDPAR;
  int32_t SEND_ID_PTR;     // memo SEND_ID
  int32_t MSG_BODY_PTR;    // memo MSG_BODY
  int32_t MSG_EXTRA_PTR;   // memo MSG_EXTRA
  int32_t MSG_ATTACH_PTR;  // memo MSG_ATTACH
};
static_assert(sizeof(OuiRecord) == 369);

// RawFile (prefix DOS) and TocFile (prefix TOC): one block of bytes.
struct BlockRecord {
  rt::Str<10000> CHAR;
};
static_assert(sizeof(BlockRecord) == 10000);

#pragma pack(pop)

extern NavCisRecord HRE;
extern vm::SourceTable NavCisFile;
extern std::string& HRE_MSG_TEXT;
extern std::string& HRE_NAV_CODES;
extern std::string& HRE_GROUP_LIST;

extern CiscommForumRecord CCO;
extern vm::SourceTable CiscommForum;
extern std::string& CCO_MSG_TEXT;

extern CiscommMailRecord CMA;
extern vm::SourceTable CiscommMail;
extern std::string& CMA_MSG_SENDID;
extern std::string& CMA_MSG_RECVID;
extern std::string& CMA_MSG_TEXT;

extern OuiRecord OUI;
extern vm::SourceTable OuiFile;
extern std::string& OUI_RECV_ID;
extern std::string& OUI_SEND_ID;
extern std::string& OUI_MSG_BODY;
extern std::string& OUI_MSG_EXTRA;
extern std::string& OUI_MSG_ATTACH;

extern BlockRecord DOS;
extern vm::BlockFile RawFile;

extern BlockRecord TOC;
extern vm::BlockFile TocFile;

// TextFile: the capture text being imported, read line by line.
extern vm::LineFile TextFile;
