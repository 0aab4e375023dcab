// The list control over a ListEngine: a table of one page and a scroll bar
// that moves by page and by approximate position.
//
// The list handles its navigation itself: Up and Down move a row, Page Up
// and Page Down a page, Home and End (also with Ctrl, and Ctrl+Page Up and
// Ctrl+Page Down) go to the first and the last record; the scroll bar's
// arrows, page areas and thumb do the same, the thumb by key values. Enter
// and a double click choose the selected row. Every other key goes to the
// window (type-ahead locators, mark keys, Ctrl+F). The list follows the
// height it is given: its page holds the rows it shows.
//
// Numbered events posted to the list: the moves (ListEvent), the insert,
// change and delete requests 1026, 1027, 1028 (signal requested()), and any
// other number, which the list hands to its window (signal listEvent()):
// Locate (9), a refill, the window's own numbers. Like the window's own
// events they wait while a dialog runs under the window, and every signal
// runs inside the window's handler (Procedure::Busy).
#pragma once

#include <QFont>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <vector>

#include "runtime/ui/columnwidths.h"
#include "runtime/ui/listengine.h"

class QScrollBar;
class QTableView;

namespace rt::ui {

// Events posted to a list that move it.
enum ListEvent : int {
  ListScrollUp = 3,      // previous row
  ListScrollDown = 4,    // next row
  ListPageUp = 5,
  ListPageDown = 6,
  ListScrollTop = 7,     // the first record of the view
  ListScrollBottom = 8,  // the last record of the view
  ListLocate = 9,        // handed to the window
};

class ListView : public QWidget {
  Q_OBJECT

 public:
  explicit ListView(QWidget* parent = nullptr);

  ListEngine* engine() const { return engine_; }
  QTableView* table() const { return table_; }
  QScrollBar* scrollBar() const { return bar_; }
  // The control number by which the window knows this list.
  void setControlNumber(int n) { control_ = n; }
  int controlNumber() const { return control_; }

  void setListFont(const QFont& font);
  // Whether the engine's page size follows the rows the list shows (on by default).
  void setAutoPageSize(bool on) { autoPageSize_ = on; }
  int visibleRows() const;
  // The height in pixels at which the list shows `rows` whole rows (with
  // room for a horizontal scroll bar).
  int heightForRows(int rows) const;

  // Column widths in dialog units of the list's font. A column's own width
  // and a built-in stored one are widened to what its heading and the
  // widest value of its picture need in the fonts in use, and the column
  // that fills (ListColumn::fills) takes the width the others leave, also
  // as the list is sized, until the user sizes a column; a width the user
  // stored is kept as it is. Built-in widths the user left alone go back to
  // the store as they came, so that they stay built-in.
  std::vector<int> columnWidthsDu() const;
  void setColumnWidthsDu(const std::vector<int>& widths);  // 0 keeps a width
  // The pixels the column needs to show its heading and its widest value.
  int neededWidth(int column) const;
  void applyColumnWidths(ColumnWidthStore& store, int slot);
  void storeColumnWidths(ColumnWidthStore& store, int slot) const;

  // The width at which it shows its columns whole (a filling column at its
  // own width).
  int wholeWidth() const;

  // The style a cell is drawn with (the selected colours of a selected row).
  QStyleOptionViewItem cellStyle(int row, int column) const;

  // Runs a move as if the user made it (also what the posted moves do),
  // after moveBegins(), so that the window can first bring in what the
  // page is waiting for.
  void move(int listEvent);

 signals:
  void requested(ListRequest request, int row);  // 1026, 1027, 1028; row -1 when the page is empty
  void listEvent(int number);                     // any other event posted to the list
  void keyPressed(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  void rowActivated(int row);                     // Enter or a double click
  void moveBegins();                              // a move of the list (a key, the scroll bar, a posted move)

 protected:
  bool event(QEvent* e) override;

 private:
  friend class ListTable;
  void applyColumns();
  void fillWidth();
  std::vector<int> pixelWidths() const;
  bool widthsAsSet() const;
  void showSelection();
  void updateScrollBar();
  void scrollAction(int action);
  void updatePageSize();
  void userSelected(int row);
  void key(QKeyEvent* e);

  ListEngine* engine_;
  QTableView* table_;
  QScrollBar* bar_;
  int control_ = 0;
  bool autoPageSize_ = true;
  bool syncing_ = false;
  // Whether the widths are built-in ones (not the user's stored ones), the
  // widths in pixels as the list last set them, the filling column's own
  // width and the built-in widths the store gave.
  bool builtInWidths_ = true;
  std::vector<int> setWidths_;
  int fillBase_ = 0;
  std::vector<int> givenWidths_;
};

}  // namespace rt::ui
