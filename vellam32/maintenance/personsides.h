// The headers that name a person, side by side: the sender and receiver of
// a forum or newsgroup message, the sender, receiver and partner of a mail.
// Each side is a key over a short name and a person ID. Giving a person's
// headers to another person (duplicate merging, the merge window) or a new
// last name (the name form, an address repaired) walks every side on its
// own, so a mail between two spellings of one person is re-pointed on both
// sides. The walk can run in slices across timer ticks; the caller holds
// the transaction over the headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vmfil32/store/person_files.h"

namespace vm::maintenance {

class HeaderRepoint {
 public:
  // The headers of the person `from` under the short name `fromName`
  // (compared without regard to case) are to name `to`, `toName`; Mail
  // open for a mail database, else MsgNmbr.
  HeaderRepoint(bool mail, uint32_t from, std::string fromName, uint32_t to, std::string toName);
  ~HeaderRepoint();
  HeaderRepoint(const HeaderRepoint&) = delete;
  HeaderRepoint& operator=(const HeaderRepoint&) = delete;

  enum class Result : uint8_t { More, Done, Failed };
  // Up to `rows` more headers read (0: all that are left) and those that
  // change written. Failed after the report of the failure; the
  // transaction is rolled back then.
  Result step(uint32_t rows = 0);
  int64_t read() const { return read_; }
  int32_t written() const { return written_; }

 private:
  struct Walk;
  bool mail_;
  uint32_t from_, to_;
  std::string fromName_, toName_;
  std::size_t side_ = 0;
  std::unique_ptr<Walk> walk_;
  int64_t read_ = 0;
  int32_t written_ = 0;
};

// The whole re-pointing in one call; `written` grows by the headers
// written. False after the report of a failure (the transaction is rolled
// back).
bool repointHeaders(bool mail, uint32_t from, const std::string& fromName, uint32_t to,
                    const std::string& toName, int32_t& written);

// The messages a person sent and the date of the latest (the short name
// without regard to case).
struct SentCount {
  uint32_t count = 0;
  int32_t lastDate = 0;
};
SentCount countSent(bool mail, uint32_t id, const std::string& name);

// The PLINK rows that lead to the person, in file order, with their
// positions (PLINK open).
struct AliasRow {
  PlinkRecord record;
  int64_t position;
};
std::vector<AliasRow> aliasesOf(uint32_t personId);

// The aliases of the person `from` lead to `to`, and so does `spelling`
// (the name-and-address string of `from`): a string the alias file holds
// already is led to `to` once, never added twice. PLINK open, inside the
// caller's transaction; `changes` grows by the records written. False
// after the report of a failure (the transaction is rolled back).
bool moveAliases(uint32_t from, uint32_t to, const std::string& spelling, int32_t& changes);

}  // namespace vm::maintenance
