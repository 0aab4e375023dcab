/*
 * Shows the engine's single page in a table beside a scroll bar of its own, and turns keys, wheel,
 * scroll bar and posted events into engine moves. Most input ends in move(), which announces the
 * move and calls the engine; the engine's pageFilled signal then brings the table's selection and
 * the bar back in line with it. The flag syncing_ keeps that update from being taken for a choice
 * by the user. Column widths run alongside: setWidths_ remembers what the list last set, so that a
 * later difference shows that a column was sized by hand.
 */
#include "runtime/ui/listview.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>
#include <cmath>

#include "runtime/ui/event.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/units.h"

namespace rt::ui {

namespace {

// The bar counts thousandths of the view rather than rows: an engine position of 0.25 stands at
// 250.
constexpr int kScrollRange = 1000;
constexpr int kWheelRows = 3;

// Draws a selected cell in the row's selected colours, where it gives them.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  using QStyledItemDelegate::initStyleOption;

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    // An unselected cell keeps the colours the base class took from the model.
    if (!(o->state & QStyle::State_Selected)) return;
    QVariant fg = index.data(ListEngine::SelectedForegroundRole);
    QVariant bg = index.data(ListEngine::SelectedBackgroundRole);
    // An invalid value means the row gives no colour, and the palette's own highlight stays.
    if (fg.isValid()) o->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
    if (bg.isValid()) o->palette.setColor(QPalette::Highlight, bg.value<QColor>());
  }
};

// Opens the protected initStyleOption to cellStyle, so that it reports the style by the same code
// that prepares a cell for painting.
class StyleProbe : public CellDelegate {
 public:
  using CellDelegate::CellDelegate;
  void probe(QStyleOptionViewItem* o, const QModelIndex& index) const { initStyleOption(o, index); }
};

}  // namespace

// The table part: keys and the wheel go to the list, the page fits the height.
class ListTable : public QTableView {
 public:
  explicit ListTable(ListView* list) : QTableView(list), list_(list) {}

 protected:
  // Bypasses the table's own key navigation, which knows just the rows of the loaded page and
  // could not go past its edge.
  void keyPressEvent(QKeyEvent* e) override { list_->key(e); }
  void wheelEvent(QWheelEvent* e) override {
    // Qt reports 120 for a usual wheel notch, while finer devices send less. The sum is kept
    // between events: three of 40 make one step, and 150 makes one step with 30 left over.
    wheel_ += e->angleDelta().y();
    for (; wheel_ >= 120; wheel_ -= 120)
      for (int i = 0; i < kWheelRows; ++i) list_->move(ListScrollUp);
    for (; wheel_ <= -120; wheel_ += 120)
      for (int i = 0; i < kWheelRows; ++i) list_->move(ListScrollDown);
    e->accept();
  }
  void resizeEvent(QResizeEvent* e) override {
    // The base class goes first so that the viewport has its new size when the width and the page
    // size are worked out from it.
    QTableView::resizeEvent(e);
    list_->fillWidth();
    list_->updatePageSize();
  }
  void keyboardSearch(const QString&) override {}  // typing belongs to the window

 private:
  ListView* list_;
  int wheel_ = 0;
};

ListView::ListView(QWidget* parent)
    : QWidget(parent), engine_(new ListEngine(this)), table_(new ListTable(this)),
      bar_(new QScrollBar(Qt::Vertical, this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(table_);
  layout->addWidget(bar_);
  // Focus given to the list goes to the table, whose keyPressEvent hands the keys back to key().
  setFocusProxy(table_);

  table_->setModel(engine_);
  table_->setItemDelegate(new CellDelegate(table_));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Leaves Tab for moving between controls instead of between cells.
  table_->setTabKeyNavigation(false);
  // The table's own bar would describe the loaded page alone; bar_ stands for the whole view.
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->setWordWrap(false);
  table_->setShowGrid(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setHighlightSections(false);
  setListFont(font());

  bar_->setRange(0, kScrollRange);
  bar_->setPageStep(kScrollRange / 10);
  bar_->setSingleStep(1);
  // Without tracking, the bar's value does not follow a drag; the engine is asked once, when the
  // thumb is released.
  bar_->setTracking(false);

  connect(engine_, &ListEngine::columnsChanged, this, &ListView::applyColumns);
  connect(engine_, &ListEngine::selectedRowChanged, this, &ListView::showSelection);
  // The selection and the bar are brought in line after each settled page, whichever input or
  // program call caused it.
  connect(engine_, &ListEngine::pageFilled, this, [this] {
    showSelection();
    updateScrollBar();
  });
  // Must come after setModel, which gives the table the selection model connected here.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) {
            // Changes made by showSelection itself are left out, and so is the invalid index that
            // comes when the selection is cleared.
            if (!syncing_ && now.isValid()) userSelected(now.row());
          });
  connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    Procedure::Busy busy(Procedure::owning(this));
    emit rowActivated(i.row());
  });
  connect(bar_, &QScrollBar::actionTriggered, this, &ListView::scrollAction);
  connect(bar_, &QScrollBar::sliderReleased, this, [this] {
    Procedure::Busy busy(Procedure::owning(this));
    engine_->scrollTo(static_cast<double>(bar_->sliderPosition()) / kScrollRange);
  });
}

// Row height, dialog units and needed widths all depend on the font, so the columns are laid out
// again. That brings back the built-in widths, and stored widths have to be applied after this
// call.
void ListView::setListFont(const QFont& font) {
  table_->setFont(font);
  table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
  applyColumns();
}

int ListView::visibleRows() const {
  int h = table_->viewport()->height();
  int row = table_->verticalHeader()->defaultSectionSize();
  // A row that is cut off does not count: a height of 205 with rows of 20 gives 10. The result is
  // at least 1, even before the table has a height.
  return std::max(1, row > 0 ? h / row : 1);
}

int ListView::heightForRows(int rows) const {
  const QHeaderView* header = table_->horizontalHeader();
  const int headerHeight = header->isHidden() ? 0 : header->sizeHint().height();
  // Leaves room for the horizontal scroll bar whether or not it is showing, so that its appearance
  // does not cost a row.
  return rows * table_->verticalHeader()->defaultSectionSize() + headerHeight +
         2 * table_->frameWidth() + table_->horizontalScrollBar()->sizeHint().height();
}

void ListView::updatePageSize() {
  if (!autoPageSize_) return;
  int n = visibleRows();
  // A resize that changes just the width, or less than a row of height, ends here without reading
  // records.
  if (n == engine_->pageSize()) return;
  engine_->setPageSize(n);
  // An empty list is not filled from here; it takes the new page size and waits for its first
  // fill.
  if (engine_->rows() > 0) {
    Procedure::Busy busy(Procedure::owning(this));
    engine_->refresh();
  }
}

void ListView::applyColumns() {
  const auto& cols = engine_->columns();
  QHeaderView* header = table_->horizontalHeader();
  DialogUnits du(table_->font());
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
    const ListColumn& c = cols[static_cast<size_t>(i)];
    table_->setColumnHidden(i, c.hidden);
    header->setSectionResizeMode(i, c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    // The declared width is a minimum that grows to fit the picture's widest value and the
    // heading. A width of 0 leaves the column as it is.
    if (c.width > 0) table_->setColumnWidth(i, std::max(du.toPixelsX(c.width), neededWidth(i)));
  }
  builtInWidths_ = true;
  // Clearing the base makes fillWidth take the new column width as its base. The widths must be
  // recorded before that call, as it does nothing when they differ from setWidths_.
  fillBase_ = 0;
  setWidths_ = pixelWidths();
  fillWidth();
}

std::vector<int> ListView::pixelWidths() const {
  std::vector<int> widths;
  for (int i = 0; i < engine_->columnCount(); ++i) widths.push_back(table_->columnWidth(i));
  return widths;
}

// Whether no column was sized since the list last set the widths.
bool ListView::widthsAsSet() const { return pixelWidths() == setWidths_; }

// Stretches the first visible column marked `fills` over the space the others leave. Further
// marked columns count as ordinary ones. Once the user has sized a column, or the widths came from
// the user's store, nothing is stretched.
void ListView::fillWidth() {
  const auto& cols = engine_->columns();
  int fill = -1, others = 0;
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
    if (table_->isColumnHidden(i)) continue;
    if (cols[static_cast<size_t>(i)].fills && fill < 0) {
      fill = i;
    } else {
      others += table_->columnWidth(i);
    }
  }
  if (fill < 0 || !builtInWidths_ || !widthsAsSet()) return;
  // The unstretched width is kept from the first call, so that the column can shrink again with
  // the list, though not below it.
  if (fillBase_ <= 0) fillBase_ = table_->columnWidth(fill);
  // With a viewport of 500, others of 300 and a base of 120 the column gets 200; at a viewport of
  // 380 it stays at 120 and the table scrolls sideways.
  table_->setColumnWidth(fill, std::max(fillBase_, table_->viewport()->width() - others));
  // Records the stretch as the list's own doing; otherwise the next widthsAsSet would take it for
  // sizing by the user.
  setWidths_ = pixelWidths();
}

// The width at which the visible columns fit without stretching: the filling column counts with
// its base, not with the width it has at the moment, so the result does not grow with the list.
int ListView::wholeWidth() const {
  const auto& cols = engine_->columns();
  int width = 2 * table_->frameWidth() + bar_->sizeHint().width();
  bool filled = false;
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
    if (table_->isColumnHidden(i)) continue;
    const bool fills = cols[static_cast<size_t>(i)].fills && !filled;
    filled = filled || fills;
    width += fills && builtInWidths_ && fillBase_ > 0 ? fillBase_ : table_->columnWidth(i);
  }
  return width;
}

// Returns 0 for a column the engine does not have. Otherwise the larger of the widest value the
// picture can show and the heading's own size hint.
int ListView::neededWidth(int column) const {
  const auto& cols = engine_->columns();
  if (column < 0 || column >= static_cast<int>(cols.size())) return 0;
  const QFontMetrics metrics(table_->font());
  int text = 0;
  for (const QString& v : widestValues(cols[static_cast<size_t>(column)].picture))
    text = std::max(text, metrics.horizontalAdvance(v));
  // The delegate keeps a margin on either side of a cell's text.
  const int margin = table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1;
  // A text of 40 pixels with a margin of 3 needs 40 + 6 + 2 = 48.
  const int cell = text > 0 ? text + 2 * margin + 2 : 0;
  return std::max(cell, table_->horizontalHeader()->sectionSizeHint(column));
}

std::vector<int> ListView::columnWidthsDu() const {
  DialogUnits du(table_->font());
  std::vector<int> widths;
  for (int i = 0; i < engine_->columnCount(); ++i) widths.push_back(du.fromPixelsX(table_->columnWidth(i)));
  return widths;
}

// Surplus widths are ignored, and an entry of 0 or less leaves its column unchanged.
void ListView::setColumnWidthsDu(const std::vector<int>& widths) {
  DialogUnits du(table_->font());
  for (int i = 0; i < static_cast<int>(widths.size()) && i < engine_->columnCount(); ++i)
    if (widths[static_cast<size_t>(i)] > 0) table_->setColumnWidth(i, du.toPixelsX(widths[static_cast<size_t>(i)]));
}

// Takes the widths of one slot in one of two ways. Widths chosen by the user are set exactly, even
// where they cut off text. Built-in ones are widened to what the text needs and then stretched by
// fillWidth.
void ListView::applyColumnWidths(ColumnWidthStore& store, int slot) {
  std::vector<int> widths = store.columnWidths(slot, engine_->columnCount());
  builtInWidths_ = !store.widthsOfTheUser(slot);
  // Cleared first, so that storeColumnWidths cannot write back built-in values from an earlier
  // call in place of the user's.
  givenWidths_.clear();
  if (!builtInWidths_) {
    setColumnWidthsDu(widths);
    setWidths_ = pixelWidths();
    return;
  }
  DialogUnits du(table_->font());
  for (int i = 0; i < static_cast<int>(widths.size()) && i < engine_->columnCount(); ++i) {
    const int w = widths[static_cast<size_t>(i)];
    if (w > 0) table_->setColumnWidth(i, std::max(du.toPixelsX(w), neededWidth(i)));
  }
  // Kept as the store gave them, before widening and stretching, for storeColumnWidths to return.
  givenWidths_ = widths;
  fillBase_ = 0;
  setWidths_ = pixelWidths();
  fillWidth();
}

void ListView::storeColumnWidths(ColumnWidthStore& store, int slot) const {
  // If nobody sized a column, the given widths go back unchanged. Measured ones would carry the
  // widening, the stretch and the rounding between pixels and dialog units into the store.
  const bool untouched = builtInWidths_ && widthsAsSet() && !givenWidths_.empty();
  store.storeColumnWidths(slot, untouched ? givenWidths_ : columnWidthsDu());
}

QStyleOptionViewItem ListView::cellStyle(int row, int column) const {
  QStyleOptionViewItem o;
  o.initFrom(table_);
  QModelIndex i = engine_->index(row, column);
  // The selected state must be set before the probe runs, because the delegate applies the
  // selected colours on that condition.
  if (table_->selectionModel()->isSelected(i)) o.state |= QStyle::State_Selected;
  StyleProbe probe;
  probe.probe(&o, i);
  return o;
}

void ListView::showSelection() {
  int row = engine_->selectedRow();
  // Setting the current index raises currentRowChanged at once. Without the flag that would run
  // userSelected, which makes the engine settle the page and leads back here.
  syncing_ = true;
  if (row < 0) {
    table_->selectionModel()->clear();
  } else {
    QModelIndex i = engine_->index(row, 0);
    table_->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  syncing_ = false;
}

void ListView::updateScrollBar() {
  int v = static_cast<int>(std::lround(engine_->position() * kScrollRange));
  // Moving the bar to follow the engine must not raise the bar's signals, which stand for input by
  // the user.
  QSignalBlocker block(bar_);
  bar_->setValue(v);
  bar_->setSliderPosition(v);
}

void ListView::userSelected(int row) {
  Procedure::Busy busy(Procedure::owning(this));
  engine_->select(row);
}

void ListView::move(int listEvent) {
  Procedure::Busy busy(Procedure::owning(this));
  // Sent before the engine moves, while the old row is still selected and its data can be read.
  emit moveBegins();
  switch (listEvent) {
    case ListScrollUp: engine_->previousRow(); break;
    case ListScrollDown: engine_->nextRow(); break;
    case ListPageUp: engine_->pageUp(); break;
    case ListPageDown: engine_->pageDown(); break;
    case ListScrollTop: engine_->fillFirst(); break;
    case ListScrollBottom: engine_->fillLast(); break;
    default: break;
  }
}

void ListView::scrollAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: move(ListScrollUp); break;
    case QAbstractSlider::SliderSingleStepAdd: move(ListScrollDown); break;
    case QAbstractSlider::SliderPageStepSub: move(ListPageUp); break;
    case QAbstractSlider::SliderPageStepAdd: move(ListPageDown); break;
    case QAbstractSlider::SliderToMinimum: move(ListScrollTop); break;
    case QAbstractSlider::SliderToMaximum: move(ListScrollBottom); break;
    default: return;  // a drag: the list moves when the thumb is released
  }
  // The slider applies the action to its own position after this slot: put
  // it where the list now stands.
  bar_->setSliderPosition(static_cast<int>(std::lround(engine_->position() * kScrollRange)));
}

void ListView::key(QKeyEvent* e) {
  // Dropping the keypad bit lets the arrows and Enter of the numeric pad count as plain keys.
  Qt::KeyboardModifiers mods =
      e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  bool plain = mods == Qt::NoModifier, ctrl = mods == Qt::ControlModifier;
  // 0 means no move. A navigation key with other modifiers, such as Shift+Up, keeps 0 and is
  // reported through keyPressed below.
  int go = 0;
  switch (e->key()) {
    case Qt::Key_Up: go = plain ? ListScrollUp : 0; break;
    case Qt::Key_Down: go = plain ? ListScrollDown : 0; break;
    case Qt::Key_PageUp: go = plain ? ListPageUp : ctrl ? ListScrollTop : 0; break;
    case Qt::Key_PageDown: go = plain ? ListPageDown : ctrl ? ListScrollBottom : 0; break;
    case Qt::Key_Home: go = plain || ctrl ? ListScrollTop : 0; break;
    case Qt::Key_End: go = plain || ctrl ? ListScrollBottom : 0; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (plain || mods == Qt::KeypadModifier) {
        Procedure::Busy busy(Procedure::owning(this));
        // The row is -1 when the page is empty, so receivers must be ready for that.
        emit rowActivated(engine_->selectedRow());
        return;
      }
      break;
    case Qt::Key_Tab:
    // An ignored Tab passes on to the parent widget and is not reported as a key of the list.
    case Qt::Key_Backtab: e->ignore(); return;
    default: break;
  }
  if (go) {
    move(go);
    return;
  }
  Procedure::Busy busy(Procedure::owning(this));
  // Sends the event's full modifiers, including the keypad bit that was masked out above.
  emit keyPressed(e->key(), e->modifiers(), e->text());
}

bool ListView::event(QEvent* e) {
  if (e->type() != NumberedEvent::eventType()) return QWidget::event(e);
  const auto& n = *static_cast<NumberedEvent*>(e);
  Procedure* owner = Procedure::owning(this);
  // An event the owner does not admit counts as handled: returning true ends it here without a
  // move or a signal. A list without an owning procedure skips this check.
  if (owner && !owner->admit(this, n)) return true;
  Procedure::Busy busy(owner);
  switch (n.number()) {
    case ListScrollUp:
    case ListScrollDown:
    case ListPageUp:
    case ListPageDown:
    case ListScrollTop:
    case ListScrollBottom: move(n.number()); break;
    case static_cast<int>(ListRequest::Insert):
    case static_cast<int>(ListRequest::Change):
    case static_cast<int>(ListRequest::Delete):
      // The request is passed on with the row selected now, not when the event was posted; it is
      // -1 on an empty page.
      emit requested(static_cast<ListRequest>(n.number()), engine_->selectedRow());
      break;
    // Numbers the list has no use for go out unchanged, for the window to act on.
    default: emit listEvent(n.number()); break;
  }
  return true;
}

}  // namespace rt::ui
