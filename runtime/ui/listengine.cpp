/*
 * Shows a record file's view as a Qt table model that holds a single page of rows. A fill or move
 * positions a fresh Cursor, read() turns records into rows through the fill hook, and setPage()
 * swaps the result in and signals it. No cursor is kept between calls: the image and position
 * stored in the page's rows tell the next one where to go on. The columns and the source have to
 * be set before a fill can show anything.
 */
#include "runtime/ui/listengine.h"

#include <QBrush>
#include <algorithm>
#include <cstring>

#include "runtime/ui/listkeys.h"

namespace rt::ui {

ListEngine::ListEngine(QObject* parent) : QAbstractTableModel(parent) {}

void ListEngine::setColumns(std::vector<ListColumn> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  // The cells of the old rows were sized for the old columns.
  rows_.clear();
  selected_ = -1;
  endResetModel();
  emit columnsChanged();
}

void ListEngine::setColumnHidden(int column, bool hidden) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  columns_[static_cast<size_t>(column)].hidden = hidden;
  emit columnsChanged();
}

void ListEngine::setSource(ListSource source) {
  source_ = std::move(source);
  clear();
}

void ListEngine::setRange(int parts, const char* image) {
  source_.rangeParts = parts;
  // The copy is as long as the file's record, so setSource() has to come before setRange().
  source_.range = image && source_.file ? std::string(image, source_.file->recordSize()) : std::string();
  if (parts <= 0) source_.range.clear();
  clear();
}

void ListEngine::setPageSize(int rows) { pageSize_ = std::max(1, rows); }

void ListEngine::clear() { setPage({}, -1); }

// ---- reading ----------------------------------------------------------------

Cursor ListEngine::cursor() const {
  Cursor c(*source_.file, source_.key);
  c.setWithMemos(false);
  return c;
}

bool ListEngine::inRange(const std::string& image) const {
  if (source_.rangeParts <= 0 || !source_.key) return true;
  // Only the leading rangeParts parts are compared: with 1 on a key of two parts, the second may
  // have any value.
  return compareKeyParts(source_.key->decl(), source_.file->decl(), image.data(),
                         source_.range.data(), source_.rangeParts) == 0;
}

// Positions `c` so that next() reads the view's first record, or previous()
// its last.
void ListEngine::seekBound(Cursor& c, bool first) const {
  if (source_.rangeParts <= 0 || !source_.key) {
    if (first)
      c.toStart();
    else
      c.toEnd();
    return;
  }
  // setKeyBound() gets a writable copy, because inRange() still needs source_.range as it was
  // given.
  std::string image = source_.range;
  setKeyBound(source_.key->decl(), source_.file->decl(), image.data(), source_.rangeParts, first);
  c.seek(image.data());
}

// Reads up to `count` rows in one direction through the fill hook. True when
// the view ended in that direction (its end, its range, or the hook).
bool ListEngine::read(Cursor& c, bool forward, int count, std::vector<ListRow>& out) {
  RecordFile& file = *source_.file;
  // Only rows that are taken count. Records the hook passes over are read on top, so a strict hook
  // can make one page run through much of the file.
  for (int taken = 0; taken < count;) {
    Row r;
    if (int e = forward ? c.next(r) : c.previous(r)) {
      // Running out of records is the normal end; any other code is kept in error_, and the rows
      // read so far are still used.
      if (e != ErrRecordNotAvailable) error_ = e;
      return true;
    }
    if (!inRange(r.image)) return true;
    ListRow row;
    row.position = r.position;
    row.image = std::move(r.image);
    // Sized before the hook runs, so it can set cells and colours by column index.
    row.cells.resize(columns_.size());
    row.colors.resize(columns_.size());
    // The hook finds the record's fields in the file's own buffer. Whatever the buffer held before
    // a fill or move is therefore lost.
    std::memcpy(file.buffer(), row.image.data(), std::min(row.image.size(), file.recordSize()));
    Fill f = source_.fill ? source_.fill(row) : Fill::Take;
    if (f == Fill::Outside) return true;
    if (f == Fill::Take) {
      out.push_back(std::move(row));
      ++taken;
    }
  }
  // The count was reached, so more rows may follow in this direction.
  return false;
}

// Fills a page around an anchor: rows from the anchor on (the anchor row
// included), with up to `before` rows before it; when the view ends first,
// the page is completed from the other side. The first row read from the
// anchor on is selected.
void ListEngine::load(Anchor anchor, const char* image, int64_t position, int before) {
  if (!source_.file) return;
  error_ = 0;
  const int n = pageSize_;
  // Leaves room for at least one row from the anchor on.
  before = std::clamp(before, 0, n - 1);
  auto setup = [&](Cursor& c) {
    if (anchor == Anchor::At)
      c.seekAt(image, position);
    else
      c.seek(image);
  };
  Cursor fwd = cursor();
  setup(fwd);
  std::vector<ListRow> after, prior;
  bool afterEnded = read(fwd, true, n - before, after);

  Cursor back = cursor();
  // Goes back from the first row really taken, which may lie beyond the anchor when the hook
  // passed records over. With no such row, the way back starts at the anchor itself.
  if (!after.empty())
    back.seekAfter(after.front().image.data(), after.front().position);
  else if (anchor == Anchor::At)
    back.seekAfter(image, position);
  else
    setup(back);
  // Asks for all that is missing, not just `before` rows. With a page of 10 and 3 before, the
  // forward read wants 7; if it finds 4, this one asks for 6.
  read(back, false, n - static_cast<int>(after.size()), prior);
  int total = static_cast<int>(after.size() + prior.size());
  // The start of the view cut the rows above short. The forward cursor still stands behind its
  // last row and goes on from there: 7 after and 2 prior leave 1 to read.
  if (total < n && !afterEnded) read(fwd, true, n - total, after);

  // The anchor's row comes right behind the prior ones, so their count is its index; with none
  // after, the last prior row is selected.
  int selected = after.empty() ? static_cast<int>(prior.size()) - 1 : static_cast<int>(prior.size());
  // Read backwards, the prior rows came nearest first.
  std::vector<ListRow> page(std::make_move_iterator(prior.rbegin()), std::make_move_iterator(prior.rend()));
  for (ListRow& r : after) page.push_back(std::move(r));
  setPage(std::move(page), selected);
}

// ---- fills ------------------------------------------------------------------

void ListEngine::fillFirst() {
  if (!source_.file) return;
  error_ = 0;
  Cursor c = cursor();
  seekBound(c, true);
  std::vector<ListRow> page;
  read(c, true, pageSize_, page);
  setPage(std::move(page), 0);
}

void ListEngine::fillLast() {
  if (!source_.file) return;
  error_ = 0;
  Cursor c = cursor();
  seekBound(c, false);
  std::vector<ListRow> back;
  read(c, false, pageSize_, back);
  // The read began at the last record, so the rows are turned round into view order.
  std::reverse(back.begin(), back.end());
  int last = static_cast<int>(back.size()) - 1;
  setPage(std::move(back), last);
}

void ListEngine::fillFromKey(const char* image) {
  if (!source_.file) return;
  // Copied because read() overwrites the file's buffer, and the caller's image may point into it.
  std::string at(image, source_.file->recordSize());
  // Key values outside the range stand before its first or after its last record.
  if (source_.rangeParts > 0 && source_.key) {
    int c = compareKeyParts(source_.key->decl(), source_.file->decl(), at.data(),
                            source_.range.data(), source_.rangeParts);
    if (c < 0) return fillFirst();
    if (c > 0) return fillLast();
  }
  load(Anchor::Key, at.data(), 0, 0);
}

void ListEngine::fillAt(const char* image, int64_t position) {
  if (!source_.file) return;
  std::string at(image, source_.file->recordSize());
  // fillFromKey() then shows the end of the range that lies nearer.
  if (!inRange(at)) return fillFromKey(at.data());
  load(Anchor::At, at.data(), position, 0);
}

void ListEngine::refresh() {
  if (!source_.file) return;
  if (rows_.empty()) return fillFirst();
  int keep = std::max(selected_, 0);
  ListRow anchor = rows_[static_cast<size_t>(keep)];
  // Passing the row's index as `before` keeps the selection on its line: with index 4, up to four
  // rows are read above it.
  load(Anchor::At, anchor.image.data(), anchor.position, keep);
}

// ---- moves ------------------------------------------------------------------

void ListEngine::pageDown() {
  if (rows_.empty()) return fillFirst();
  error_ = 0;
  Cursor c = cursor();
  c.seekAfter(rows_.back().image.data(), rows_.back().position);
  std::vector<ListRow> more;
  read(c, true, pageSize_, more);
  int k = static_cast<int>(more.size());
  // Nothing follows, so the page stays and the selection drops to its last row.
  if (k == 0) return select(rows() - 1);
  std::vector<ListRow> page;
  // With a page of 10 and 3 new rows, the last 7 old ones stay above them and the last row is
  // selected. A full page of new rows keeps none, and the selection stays on its line.
  int keep = std::min(rows(), pageSize_ - k);  // rows of the old page still shown
  for (int i = rows() - keep; i < rows(); ++i) page.push_back(rows_[static_cast<size_t>(i)]);
  for (ListRow& r : more) page.push_back(std::move(r));
  int selected = k < pageSize_ ? static_cast<int>(page.size()) - 1 : selected_;
  setPage(std::move(page), selected);
}

void ListEngine::pageUp() {
  if (rows_.empty()) return fillFirst();
  error_ = 0;
  Cursor c = cursor();
  c.seekAfter(rows_.front().image.data(), rows_.front().position);
  std::vector<ListRow> more;
  read(c, false, pageSize_, more);
  int k = static_cast<int>(more.size());
  if (k == 0) return select(0);
  std::vector<ListRow> page(std::make_move_iterator(more.rbegin()), std::make_move_iterator(more.rend()));
  // The mirror of pageDown(): with 3 new rows in a page of 10, the first 7 old ones stay below
  // them and the top row is selected.
  int keep = std::min(rows(), pageSize_ - k);
  for (int i = 0; i < keep; ++i) page.push_back(rows_[static_cast<size_t>(i)]);
  setPage(std::move(page), k < pageSize_ ? 0 : selected_);
}

void ListEngine::nextRow() {
  if (rows_.empty()) return fillFirst();
  // Inside the page only the selection moves and no record is read.
  if (selected_ + 1 < rows()) return select(selected_ + 1);
  error_ = 0;
  Cursor c = cursor();
  c.seekAfter(rows_.back().image.data(), rows_.back().position);
  std::vector<ListRow> more;
  read(c, true, 1, more);
  if (more.empty()) return select(selected_);
  // The top row gives way only when the page is full; a short page grows by one.
  std::vector<ListRow> page(rows_.begin() + (rows() >= pageSize_ ? 1 : 0), rows_.end());
  page.push_back(std::move(more.front()));
  int last = static_cast<int>(page.size()) - 1;
  setPage(std::move(page), last);
}

void ListEngine::previousRow() {
  if (rows_.empty()) return fillFirst();
  if (selected_ > 0) return select(selected_ - 1);
  error_ = 0;
  Cursor c = cursor();
  c.seekAfter(rows_.front().image.data(), rows_.front().position);
  std::vector<ListRow> more;
  read(c, false, 1, more);
  if (more.empty()) return select(selected_);
  std::vector<ListRow> page;
  page.push_back(std::move(more.front()));
  // Here the bottom row gives way, again only from a full page.
  page.insert(page.end(), rows_.begin(), rows_.end() - (rows() >= pageSize_ ? 1 : 0));
  setPage(std::move(page), 0);
}

// ---- approximate position -----------------------------------------------------

// The view's first and last records, read without the fill hook.
bool ListEngine::bounds(Row& first, Row& last) const {
  if (!source_.file || !source_.file->isOpen()) return false;
  Cursor a = cursor(), b = cursor();
  seekBound(a, true);
  seekBound(b, false);
  if (a.next(first) != 0 || b.previous(last) != 0) return false;
  // For a range without records the seeks land beside it and read its neighbours, which this check
  // turns down.
  return inRange(first.image) && inRange(last.image);
}

double ListEngine::position() const {
  const ListRow* sel = selected();
  Row first, last;
  if (!sel || !bounds(first, last)) return 0;
  Row at;
  at.position = sel->position;
  at.image = sel->image;
  // bounds() has already made sure that there is an open file.
  const KeyDecl* key = source_.key ? &source_.key->decl() : nullptr;
  return keyFraction(key, source_.file->decl(), source_.rangeParts, first, last, at);
}

void ListEngine::scrollTo(double fraction) {
  // The two ends are filled directly, so they show the true first and last page and not an
  // estimate.
  if (fraction <= 0) return fillFirst();
  if (fraction >= 1) return fillLast();
  Row first, last;
  if (!bounds(first, last)) return fillFirst();
  const KeyDecl* key = source_.key ? &source_.key->decl() : nullptr;
  std::string image;
  int64_t position = 0;
  keyAtFraction(key, source_.file->decl(), source_.rangeParts, first, last, fraction, image, position);
  // With a position the page starts from that very record; with 0 only the key values in the image
  // decide.
  if (position > 0)
    load(Anchor::At, image.data(), position, 0);
  else
    load(Anchor::Key, image.data(), 0, 0);
}

// ---- the page as a model ----------------------------------------------------

// Replaces the rows without resetting the model, so the list keeps its
// column widths and scroll state.
void ListEngine::setPage(std::vector<ListRow> page, int selected) {
  int before = rows(), now = static_cast<int>(page.size());
  // The change in length is announced at the end of the page. Going from 10 rows to 7 removes rows
  // 7 to 9, and dataChanged then covers 0 to 6, whose contents were replaced.
  if (now < before) {
    beginRemoveRows({}, now, before - 1);
    rows_.resize(static_cast<size_t>(now));
    endRemoveRows();
    rows_ = std::move(page);
  } else if (now > before) {
    beginInsertRows({}, before, now - 1);
    rows_ = std::move(page);
    endInsertRows();
  } else {
    rows_ = std::move(page);
  }
  int common = std::min(before, now);
  if (common > 0 && !columns_.empty())
    emit dataChanged(index(0, 0), index(common - 1, columnCount() - 1));
  selected_ = rows_.empty() ? -1 : std::clamp(selected, 0, rows() - 1);
  // Sent even when the index is the same, because another record may now stand there;
  // setSelectedRow() signals only a changed index.
  emit selectedRowChanged(selected_);
  emit pageFilled();
}

void ListEngine::select(int selected) {
  setSelectedRow(selected);
  // Sent although the rows are the same, so a move that finds no further record still ends with
  // this signal.
  emit pageFilled();
}

void ListEngine::rowChanged(int i) {
  if (i < 0 || i >= rows() || columns_.empty()) return;
  emit dataChanged(index(i, 0), index(i, columnCount() - 1));
}

void ListEngine::setSelectedRow(int i) {
  int s = rows_.empty() ? -1 : std::clamp(i, 0, rows() - 1);
  if (s == selected_) return;
  selected_ = s;
  emit selectedRowChanged(selected_);
}

// A table has no child rows, so a valid parent gets 0.
int ListEngine::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows(); }

int ListEngine::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListEngine::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows() || index.column() >= columnCount()) return {};
  const ListRow& r = rows_[static_cast<size_t>(index.row())];
  const auto c = static_cast<size_t>(index.column());
  // The hook has had the row in hand and may have left fewer colours than columns; missing ones
  // fall back to the defaults.
  const CellColors colors = c < r.colors.size() ? r.colors[c] : CellColors{};
  auto color = [](int32_t bgr) -> QVariant {
    QColor q = toQColor(bgr);
    return q.isValid() ? QVariant(q) : QVariant();
  };
  switch (role) {
    case Qt::DisplayRole:
      return c < r.cells.size() ? formatValue(columns_[c].picture, r.cells[c]) : QString();
    case Qt::ForegroundRole: {
      QColor q = toQColor(colors.normalFg);
      // An empty QVariant, as for a negative stored colour, leaves the choice to the view's
      // palette.
      return q.isValid() ? QVariant(QBrush(q)) : QVariant();
    }
    case Qt::BackgroundRole: {
      QColor q = toQColor(colors.normalBg);
      return q.isValid() ? QVariant(QBrush(q)) : QVariant();
    }
    // Qt's standard delegate does not ask for these two roles; whatever paints the selected row
    // has to fetch them.
    case SelectedForegroundRole: return color(colors.selectedFg);
    case SelectedBackgroundRole: return color(colors.selectedBg);
    case Qt::TextAlignmentRole: return QVariant::fromValue(columns_[c].alignment);
    default: return {};
  }
}

QVariant ListEngine::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const ListColumn& col = columns_[static_cast<size_t>(section)];
  if (role == Qt::DisplayRole) return col.heading;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(col.headingAlignment);
  return {};
}

Qt::ItemFlags ListEngine::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace rt::ui
