// The page-loading list engine: one page of rows of a record file's view.
//
// A list shows a view of one file in the order of one key (or in file
// order): all its records, or, with a range, those whose leading key
// components equal fixed values. The engine never holds more than the page
// the list shows: it reads the rows of one page with a cursor of its own,
// which remembers only the key values of a row, so paging, seeking and the
// approximate scroll position cost the same on ten records and on a million.
// It never counts records and never skips by an offset.
//
// Every record read goes into the file's record buffer and then through the
// window's fill hook, which fills the row's cells, colours and data from it
// (it may read other files, such as the header of an index row) and says
// whether the record is taken, skipped, or outside the view; a record
// outside the view ends the page in that direction.
//
// After every fill and move the engine emits pageFilled(): the page has
// settled and the window does its work for the selected row.
#pragma once

#include <QAbstractTableModel>
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/records/recordfile.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/picture.h"

namespace rt::ui {

// The four colours of a cell, 0x00BBGGRR; -1 takes the list's default.
struct CellColors {
  int32_t normalFg = kDefaultColor;
  int32_t normalBg = kDefaultColor;
  int32_t selectedFg = kDefaultColor;
  int32_t selectedBg = kDefaultColor;
  friend bool operator==(const CellColors&, const CellColors&) = default;
};

struct ListColumn {
  QString heading;
  int width = 50;  // dialog units
  Picture picture;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  Qt::Alignment headingAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool resizable = true;
  bool hidden = false;
  // Takes the width the other columns leave in the list (the subject of a
  // message list), as long as the list shows built-in widths.
  bool fills = false;
};

// One row of the page.
struct ListRow {
  std::vector<CellValue> cells;    // one per column, filled by the hook
  std::vector<CellColors> colors;  // one per column
  std::any data;                   // the window's own fields of the row (identifiers, marks)
  int64_t position = 0;            // the record's position: by it the record is read again
  std::string image;               // the record as read: the engine re-positions by its key values
};

enum class Fill {
  Take,     // the row belongs to the page
  Skip,     // leave this record out and go on
  Outside,  // the record is outside the view: the page ends in this direction
};

struct ListSource {
  RecordFile* file = nullptr;  // must be open while the list reads
  const Key* key = nullptr;    // nullptr: file order
  // Range: the first `rangeParts` key components are fixed to their values in
  // `range` (a record image); 0: the whole file.
  int rangeParts = 0;
  std::string range;
  // The fill hook; the record is in the file's buffer and in row.image. None: every record taken.
  std::function<Fill(ListRow& row)> fill;
};

// The request codes of events 1026, 1027 and 1028 posted to a list.
enum class ListRequest { Insert = 1026, Change = 1027, Delete = 1028 };

class ListEngine : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Role {
    SelectedForegroundRole = Qt::UserRole + 1,  // QColor, or nothing for the default
    SelectedBackgroundRole,
  };

  explicit ListEngine(QObject* parent = nullptr);

  void setColumns(std::vector<ListColumn> columns);
  const std::vector<ListColumn>& columns() const { return columns_; }
  void setColumnHidden(int column, bool hidden);

  // The view. Setting it empties the page; nothing is read until a fill.
  void setSource(ListSource source);
  const ListSource& source() const { return source_; }
  // A new range on the same file and key (the page is emptied).
  void setRange(int parts, const char* image);
  void setFillHook(std::function<Fill(ListRow&)> hook) { source_.fill = std::move(hook); }

  // The number of rows of a page (the list's visible rows).
  void setPageSize(int rows);
  int pageSize() const { return pageSize_; }

  // Fills; each replaces the page and selects a row.
  void fillFirst();  // from the first record of the view, first row selected
  void fillLast();   // the view's last page, last row selected
  // From the first record at or after these key values (a record image):
  // that record is selected and stands first unless the view ends before
  // the page is full.
  void fillFromKey(const char* image);
  void fillFromBuffer() { fillFromKey(source_.file->buffer()); }
  // From the record at `position` (whose key values are in `image`); when
  // that record is gone, from where its key values would stand.
  void fillAt(const char* image, int64_t position);
  void fillAtBuffer() { fillAt(source_.file->buffer(), source_.file->position()); }
  // Reads the page again where it stands, keeping the selected row (or the
  // row that took its place) at its place on the page.
  void refresh();
  void clear();  // an empty page; the next fill starts anew

  // Moves.
  void pageDown();
  void pageUp();
  void nextRow();
  void previousRow();
  // About `fraction` (0 to 1) of the way through the view, by key values.
  void scrollTo(double fraction);
  // The selected row's approximate place in the view, 0 to 1.
  double position() const;

  // The page.
  int rows() const { return static_cast<int>(rows_.size()); }
  const ListRow& row(int i) const { return rows_.at(static_cast<size_t>(i)); }
  ListRow& row(int i) { return rows_.at(static_cast<size_t>(i)); }
  // Shows a row again after the window changed it (a new mark, new colours).
  void rowChanged(int i);
  int selectedRow() const { return selected_; }  // -1 when the page is empty
  void setSelectedRow(int i);
  // A move within the page (the user chose a row): selects it, and the page settles.
  void select(int i);
  const ListRow* selected() const { return selected_ >= 0 ? &rows_[static_cast<size_t>(selected_)] : nullptr; }
  // The error of the last read that failed otherwise than at the end; 0 for none.
  int lastError() const { return error_; }

  // QAbstractTableModel.
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void pageFilled();
  void selectedRowChanged(int row);
  void columnsChanged();

 private:
  enum class Anchor { Key, At };
  Cursor cursor() const;
  void seekBound(Cursor& c, bool first) const;
  bool read(Cursor& c, bool forward, int count, std::vector<ListRow>& out);
  void load(Anchor anchor, const char* image, int64_t position, int before);
  void setPage(std::vector<ListRow> page, int selected);
  bool bounds(Row& first, Row& last) const;
  bool inRange(const std::string& image) const;

  std::vector<ListColumn> columns_;
  ListSource source_;
  std::vector<ListRow> rows_;
  int pageSize_ = 10;
  int selected_ = -1;
  int error_ = 0;
};

}  // namespace rt::ui
