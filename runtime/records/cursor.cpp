// Keyset cursors: each batch is read by a query that starts after the key
// values and position of the last row, so no statement stays open between calls.
#include <sqlite3.h>

#include <cstring>

#include "runtime/records/recordfile.h"
#include "runtime/records/sql.h"
#include "runtime/records/store.h"
#include "runtime/records/transaction.h"

namespace rt {
namespace {

constexpr int kMaxBatch = 512;

}  // namespace

Cursor::Cursor(RecordFile& file, const Key* key) : file_(file), key_(key) {}

void Cursor::toStart() {
  anchor_ = Anchor::Start;
  aheadCount_ = 0;
  aheadNext_ = 0;
}

void Cursor::toEnd() { toStart(); }

void Cursor::seek(const char* image) {
  anchor_ = Anchor::Before;
  values_.assign(image, file_.recordSize());
  pos_ = 0;
  aheadCount_ = 0;
  aheadNext_ = 0;
}

void Cursor::seekAfter(const char* image, int64_t pos) {
  seek(image);
  anchor_ = Anchor::After;
  pos_ = pos;
}

void Cursor::seekAt(const char* image, int64_t pos) {
  seek(image);
  anchor_ = Anchor::At;
  pos_ = pos;
}

int Cursor::next(Row& row) { return fetch(true, row); }
int Cursor::previous(Row& row) { return fetch(false, row); }

int Cursor::fetch(bool forward, Row& row) {
  if (!file_.isOpen()) return fail(ErrFileNotOpen);
  if (forward != aheadForward_ || generation_ != writeGeneration()) {
    aheadCount_ = 0;
    aheadNext_ = 0;
  }
  if (aheadNext_ >= aheadCount_) {
    aheadCount_ = 0;
    aheadNext_ = 0;
    aheadForward_ = forward;
    generation_ = writeGeneration();
    if (int e = fill(forward)) return e;
    if (aheadCount_ == 0) return fail(ErrRecordNotAvailable);
  }
  std::swap(row, ahead_[aheadNext_++]);  // the rows' buffers are used again
  anchor_ = Anchor::After;
  values_ = row.image;
  pos_ = row.position;
  clearError();
  return 0;
}

// Reads up to one batch from the anchor on. Level 0 is an unbounded scan; level
// parts+1 stays among rows with the anchor's key values; level L (1..parts)
// keeps the first L-1 parts equal and moves past part L.
int Cursor::fill(bool forward) {
  int parts = key_ ? static_cast<int>(key_->decl().parts.size()) : 0;
  int n = batch_;
  if (batch_ < kMaxBatch) batch_ *= 2;
  if (anchor_ == Anchor::Start) return query(forward, 0, false, n);
  bool inclusive = anchor_ == Anchor::At;
  if (int e = query(forward, parts + 1, inclusive, n)) return e;
  for (int level = parts; level >= 1 && static_cast<int>(aheadCount_) < n; --level)
    if (int e = query(forward, level, false, n - static_cast<int>(aheadCount_))) return e;
  return 0;
}

int Cursor::query(bool forward, int level, bool inclusive, int limit) {
  const FileDecl& d = file_.decl();
  db::Route r = db::route(*file_.store());
  const KeyDecl* k = key_ ? &key_->decl() : nullptr;
  int parts = k ? static_cast<int>(k->parts.size()) : 0;
  std::string where, order;
  int bound = 0;  // key parts bound from values_
  bool ridCond = false;
  if (level > 0) {
    int equal = level == parts + 1 ? parts : level - 1;
    for (int i = 0; i < equal; ++i)
      where += (i ? " AND " : "") + db::partExpr(d, *k, k->parts[static_cast<size_t>(i)]) + "=?";
    bound = equal;
    if (level <= parts) {
      const KeyPart& p = k->parts[static_cast<size_t>(level - 1)];
      bool up = forward != p.descending;
      where += (equal ? " AND " : "") + db::partExpr(d, *k, p) + (up ? ">?" : "<?");
      bound = level;
    } else if (anchor_ != Anchor::Before) {
      where += std::string(equal ? " AND " : "") + "rid" +
               (forward ? (inclusive ? ">=?" : ">?") : (inclusive ? "<=?" : "<?"));
      ridCond = true;
    }
  }
  for (int i = 0; i < parts; ++i) {
    const KeyPart& p = k->parts[static_cast<size_t>(i)];
    order += db::partExpr(d, *k, p) + ((forward != p.descending) ? " ASC," : " DESC,");
  }
  order += forward ? "rid ASC" : "rid DESC";
  std::string sql = "SELECT " + file_.selectColumns(withMemos_) + " FROM " +
                    db::quoteIdent(r.schema) + "." + db::quoteIdent(file_.table()) +
                    (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + order + " LIMIT ?";
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return errorCode();
  if (bound) file_.bindKey(st, 1, *k, values_.data(), bound);
  int param = bound + 1;
  if (ridCond) sqlite3_bind_int64(st, param++, pos_);
  sqlite3_bind_int(st, param, limit);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (aheadCount_ == ahead_.size()) ahead_.emplace_back();
    Row& row = ahead_[aheadCount_++];
    row.position = sqlite3_column_int64(st, 0);
    row.image.resize(file_.recordSize());
    file_.readRow(st, 1, row.image.data(), withMemos_ ? &row.memos : nullptr);
    if (!withMemos_) row.memos.clear();
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, "read");
  return 0;
}

}  // namespace rt
