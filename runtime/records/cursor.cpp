// Keyset cursors: each batch is read by a query that starts after the key
// values and position of the last row, so no statement stays open between calls.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "runtime/records/recordfile.h"
#include "runtime/records/sql.h"
#include "runtime/records/store.h"
#include "runtime/records/transaction.h"

namespace rt {
namespace {

constexpr int kMinBatch = 2;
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
    // Rows read ahead and dropped unread (a write in between, or a turn):
    // the next batch reads about as many as were used, so that a walk that
    // writes after every row does not read hundreds of rows for each.
    if (aheadCount_ > aheadNext_) batch_ = std::max(kMinBatch, 2 * static_cast<int>(aheadNext_));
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
// keeps the first L-1 parts equal and moves past part L. Levels that would
// leave the rows of equalParts_ equal parts are not read.
int Cursor::fill(bool forward) {
  int parts = key_ ? static_cast<int>(key_->decl().parts.size()) : 0;
  int n = batch_;
  if (batch_ < kMaxBatch) batch_ *= 2;
  if (anchor_ == Anchor::Start) return query(forward, 0, false, false, n);
  int lowest = std::max(1, std::min(equalParts_, parts) + 1);
  int level = parts;
  if (anchor_ == Anchor::Before && parts > 0 && parts >= lowest) {
    // The rows equal to the anchor and those past its last part, in one query.
    if (int e = query(forward, parts, false, true, n)) return e;
    --level;
  } else {
    if (int e = query(forward, parts + 1, anchor_ == Anchor::At, false, n)) return e;
  }
  for (; level >= lowest && static_cast<int>(aheadCount_) < n; --level)
    if (int e = query(forward, level, false, false, n - static_cast<int>(aheadCount_))) return e;
  return 0;
}

// The SQL text of one cursor query, built once per file and schema.
// `orEqual` (level 1..parts): the part of the level may also equal the anchor's.
int Cursor::query(bool forward, int level, bool inclusive, bool orEqual, int limit) {
  const FileDecl& d = file_.decl();
  db::Route r = db::route(*file_.store());
  const KeyDecl* k = key_ ? &key_->decl() : nullptr;
  int parts = k ? static_cast<int>(k->parts.size()) : 0;
  int equal = level == parts + 1 ? parts : std::max(level - 1, 0);
  int bound = level == 0 ? 0 : level <= parts ? level : parts;  // key parts bound from values_
  bool ridCond = level == parts + 1 && level > 0 && anchor_ != Anchor::Before;
  const bool keyOnly = keyFieldsOnly_ && k;
  int id = (1 << 20) + (((((((key_ ? key_->index() + 1 : 0) * 64 + level) * 2 + forward) * 2 +
                           inclusive) * 2 + orEqual) * 2 + ridCond) * 2 + withMemos_) * 2 + keyOnly;
  const std::string& sql = file_.sql(r.schema, id, [&] {
    std::string where, order;
    for (int i = 0; i < equal; ++i)
      where += (i ? " AND " : "") + db::partExpr(d, *k, k->parts[static_cast<size_t>(i)]) + "=?";
    if (level > 0 && level <= parts) {
      const KeyPart& p = k->parts[static_cast<size_t>(level - 1)];
      bool up = forward != p.descending;
      where += (equal ? " AND " : "") + db::partExpr(d, *k, p) +
               (up ? (orEqual ? ">=?" : ">?") : (orEqual ? "<=?" : "<?"));
    } else if (ridCond) {
      where += std::string(equal ? " AND " : "") +
               file_.positionIs(forward ? (inclusive ? ">=" : ">") : (inclusive ? "<=" : "<"));
    }
    order = k ? file_.keyOrder(*k, forward) : file_.positionOrder(forward);
    return "SELECT " + (keyOnly ? file_.selectKeyColumns(*k) : file_.selectColumns(withMemos_)) +
           " FROM " + file_.rowsFrom(r.schema) + (where.empty() ? "" : " WHERE " + where) +
           " ORDER BY " + order + " LIMIT ?";
  });
  sqlite3_stmt* st = r.conn->prepare(sql);
  if (!st) return errorCode();
  if (bound) file_.bindKey(st, 1, *k, values_.data(), bound);
  int param = bound + 1;
  if (ridCond) param = file_.bindPosition(st, param, pos_);
  sqlite3_bind_int(st, param, limit);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (aheadCount_ == ahead_.size()) ahead_.emplace_back();
    Row& row = ahead_[aheadCount_++];
    row.position = sqlite3_column_int64(st, 0);
    row.image.resize(file_.recordSize());
    if (keyOnly)
      file_.readKeyRow(st, 1, *k, row.image.data());
    else
      file_.readRow(st, 1, row.image.data(), withMemos_ ? &row.memos : nullptr);
    if (!withMemos_ || keyOnly) row.memos.clear();
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return db::setSqliteError(r.conn->db, rc, "read");
  return 0;
}

}  // namespace rt
