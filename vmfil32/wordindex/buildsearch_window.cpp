// The " Professional Search " window: STEP 1 the looked-up words, STEP 2 the
// OR and AND lists, STEP 3 the search; a thin widget over ProSearchSession.
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/wordindex/buildsearch.h"
#include "vmfil32/wordindex/prosearch_session.h"
#include "vmfil32/wordindex/word_lookup.h"
#include "vmfil32/store/windowsettings.h"

namespace {

// run() restores and stores the window's place under this slot; both calls must use the same one.
constexpr uint8_t kWindowSlot = 10;

// The word list as the finder reads it, prepared once in the process (again
// after a failure).
bool gScanPrepared = false;
vm::WordListScanInfo gScanInfo;

// The progress window " Building Message List".
class BuildListWindow : public vm::SearchProgress {
 public:
  void open() override {
    dialog_ = std::make_unique<QDialog>();
    dialog_->setObjectName(QStringLiteral("P1$BUILDLISTWINDOW"));
    dialog_->setWindowTitle(QStringLiteral(" Building Message List"));
    auto* layout = new QVBoxLayout(dialog_.get());
    layout->addWidget(new QLabel(QStringLiteral("Building a List of Messages that Contain")));
    layout->addWidget(new QLabel(QStringLiteral("the Requested Information.")));
    caption_ = new QLabel(QStringLiteral("Messages Found: "));
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("count"));
    phrase_ = new QLabel(QStringLiteral("Phrase Matching..."));
    phrase_->hide();
    layout->addWidget(caption_);
    layout->addWidget(count_);
    layout->addWidget(phrase_);
    dialog_->show();
  }
  void count(int32_t found) override {
    // Without an open dialog there is no label, and the call does nothing.
    if (!count_) return;
    count_->setText(found == 0 ? QString() : QString::number(found));
    // repaint() draws at once, so the number shows even while the search keeps the event loop
    // waiting.
    count_->repaint();
  }
  void phraseMatching() override {
    if (!dialog_) return;
    caption_->hide();
    count_->hide();
    phrase_->show();
    phrase_->repaint();
  }
  void close() override {
    dialog_.reset();
    // The labels belong to the dialog and are deleted with it. count() tests its pointer, which
    // would otherwise point to a deleted label.
    caption_ = count_ = phrase_ = nullptr;
  }

 private:
  std::unique_ptr<QDialog> dialog_;
  QLabel* caption_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* phrase_ = nullptr;
};

// Takes drops of STEP 1 words on an OR or AND list.
class DropTarget : public QObject {
 public:
  // Only the fact of the drop is used: the callback takes no data, and the session works out from
  // its own marks which words are meant.
  DropTarget(QTreeWidget* source, std::function<void()> dropped)
      : source_(source), dropped_(std::move(dropped)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      // Qt derives the drag enter and drag move events from QDropEvent, so one cast serves both.
      auto* d = static_cast<QDropEvent*>(e);
      // A drag from another list, or from another program, where source() is null, is not accepted
      // here.
      if (d->source() != source_) return false;
      d->acceptProposedAction();
      return true;
    }
    if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      if (d->source() != source_) return false;
      d->acceptProposedAction();
      dropped_();
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QTreeWidget* source_;
  std::function<void()> dropped_;
};

// Hands a list's key presses and mouse presses to a handler first.
class InputFilter : public QObject {
 public:
  // A true from the handler ends the event, so the list itself neither moves nor selects.
  explicit InputFilter(std::function<bool(QEvent*)> handler) : handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) && handler_(e))
      return true;
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<bool(QEvent*)> handler_;
};

// The row a navigation key moves to from `row` in a list of `n` rows; -1 for
// another key.
int navigationTarget(const QKeyEvent* k, int row, int n, int page) {
  switch (k->key()) {
    case Qt::Key_Up: return std::max(0, row - 1);
    case Qt::Key_Down: return std::min(n - 1, row + 1);
    case Qt::Key_PageUp: return std::max(0, row - page);
    case Qt::Key_PageDown: return std::min(n - 1, row + page);
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return n - 1;
    default: return -1;
  }
}

QTreeWidget* makeList(const QString& name, const QStringList& headers) {
  auto* list = new QTreeWidget;
  list->setFont(vm::configuredFont(CfgListFont));
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  // Several rows can be selected at once, as every selected row stands for a mark in the queue.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setHeaderLabels(headers);
  list->header()->setStretchLastSection(true);
  return list;
}

QPushButton* makeButton(const char* text, const char* name) {
  auto* b = new QPushButton(QString::fromLatin1(text));
  b->setObjectName(QString::fromLatin1(name));
  // In a dialog, push buttons are auto-default unless told otherwise, and Enter pressed in a list
  // could then trigger one of them.
  b->setAutoDefault(false);
  return b;
}

using List = vm::ProSearchSession::List;

// The " Professional Search " window over its session: the three step
// panels, each built by a function of its own, and the wiring of their
// buttons from tables.
class ProSearchWindow {
 public:
  ProSearchWindow(vm::ProSearchSession& session, ProSearchQueues& queues)
      : session_(session), q_(queues) {
    dialog_.setObjectName(QStringLiteral("P1$WINDOW"));
    dialog_.setWindowTitle(QStringLiteral(" Professional Search "));
    auto* grid = new QGridLayout(&dialog_);
    auto* step1 = new QGroupBox(QStringLiteral(" STEP 1 - Input Search Words "));
    auto* step2 = new QGroupBox(QStringLiteral(" STEP 2 - Build Search Expression "));
    auto* step3 = new QGroupBox(QStringLiteral(" STEP 3 - Get the Messages "));
    grid->addWidget(step1, 0, 0, 2, 1);
    grid->addWidget(step2, 0, 1);
    grid->addWidget(step3, 1, 1);
    // The builders come before the connect functions, because the widget pointers have no value
    // until the builders set them.
    buildWords(step1);
    buildLists(step2);
    buildGetMessages(step3);
    colourPanels({step1, step2, step3});
    auto* help = new QShortcut(QKeySequence::HelpContents, &dialog_);
    QObject::connect(help, &QShortcut::activated, &dialog_,
                     [] { rt::ui::showHelp("~Professional_Search"); });
    connectDrops();
    connectMarking();
    connectSelections();
    connectButtons();
  }

  // Shows the window until it closes; 1 after a search, 2 otherwise.
  int run();

 private:
  void buildWords(QGroupBox* step1);
  void buildLists(QGroupBox* step2);
  void buildGetMessages(QGroupBox* step3);
  static void colourPanels(std::initializer_list<QGroupBox*> panels);
  void connectDrops();
  void connectMarking();
  void connectSelections();
  void connectButtons();
  void insertWords();
  bool markingInput(QTreeWidget* view, List id, QEvent* e);
  void fill();
  void close(int r) {
    // Set before done(), which ends the exec() in run(). run() returns this value and not the
    // dialog's own code, so closing the window by its frame or with Escape leaves the initial 2.
    result_ = r;
    dialog_.done(r == 1 ? QDialog::Accepted : QDialog::Rejected);
  }

  vm::ProSearchSession& session_;
  ProSearchQueues& q_;
  QDialog dialog_;
  int result_ = 2;
  // Not owned here: the layouts make the widgets children of dialog_, which deletes them.
  QTreeWidget *wordList_, *orView_, *andView_;
  QPushButton *insert_, *selectAll_, *deleteWords_;
  QPushButton *toOr_, *toAnd_, *deleteList_, *deleteAll_, *not_;
  QPushButton *getMsgs_, *nextBlock_, *cancel_;
  // Declared after dialog_, so the filters are destroyed before the lists they watch; Qt then
  // drops them from those lists by itself.
  std::unique_ptr<DropTarget> dropOr_, dropAnd_;
  // Held by pointer so that a filter keeps its address when the vector grows, since the lists
  // refer to it by address.
  std::vector<std::unique_ptr<InputFilter>> inputs_;
};

// STEP 1: the looked-up words and the buttons under them.
void ProSearchWindow::buildWords(QGroupBox* step1) {
  auto* l1 = new QVBoxLayout(step1);
  // The columns must stay in the order in which fill() supplies them, the count and then the word.
  wordList_ = makeList(QStringLiteral("words"), {"Hits", " Search Word"});
  l1->addWidget(wordList_);
  insert_ = makeButton("Insert", "insert");
  selectAll_ = makeButton("SelectAll", "selectAll");
  deleteWords_ = makeButton("Delete", "deleteWords");
  for (QPushButton* b : {insert_, selectAll_, deleteWords_}) l1->addWidget(b);
}

// STEP 2: the OR and the AND list, the buttons that fill them and those that
// change their rows.
void ProSearchWindow::buildLists(QGroupBox* step2) {
  auto* l2 = new QGridLayout(step2);
  l2->addWidget(new QLabel(QStringLiteral("Must Contain One or More of These:")), 0, 1);
  // The column without a heading takes the CONDITION text of each entry.
  orView_ = makeList(QStringLiteral("orList"), {"", " Search Word"});
  l2->addWidget(orView_, 1, 1);
  l2->addWidget(new QLabel(QStringLiteral("Add Highlighted")), 0, 0);
  l2->addWidget(new QLabel(QStringLiteral("word(s) to a list:")), 1, 0, Qt::AlignTop);
  toOr_ = makeButton("OR ---->", "toOr");
  toAnd_ = makeButton("AND ---->", "toAnd");
  l2->addWidget(toOr_, 2, 0);
  l2->addWidget(new QLabel(QStringLiteral("Must Contain ALL of These:")), 2, 1);
  andView_ = makeList(QStringLiteral("andList"), {"", " Search Word"});
  l2->addWidget(andView_, 3, 1);
  l2->addWidget(toAnd_, 3, 0, Qt::AlignTop);
  deleteList_ = makeButton("Delete", "deleteList");
  deleteAll_ = makeButton("DeleteAll", "deleteAll");
  not_ = makeButton("Not", "not");
  auto* l2b = new QHBoxLayout;
  for (QPushButton* b : {deleteList_, deleteAll_, not_}) l2b->addWidget(b);
  l2->addLayout(l2b, 4, 1);
}

// STEP 3: the buttons that close the window.
void ProSearchWindow::buildGetMessages(QGroupBox* step3) {
  auto* l3 = new QHBoxLayout(step3);
  getMsgs_ = makeButton("Get Msgs", "getMsgs");
  nextBlock_ = makeButton("Next Block", "nextBlock");
  cancel_ = makeButton("Cancel", "cancel");
  for (QPushButton* b : {getMsgs_, nextBlock_, cancel_}) l3->addWidget(b);
}

void ProSearchWindow::colourPanels(std::initializer_list<QGroupBox*> panels) {
  const QColor panel = vm::configuredColor(CfgReadOnlyColor);
  // Without a valid configured colour the panels keep their normal look.
  if (!panel.isValid()) return;
  for (QGroupBox* g : panels) {
    QPalette p = g->palette();
    p.setColor(QPalette::Window, panel);
    g->setPalette(p);
    // A child widget does not paint its Window colour unless this is on, so the palette alone
    // would show nothing.
    g->setAutoFillBackground(true);
  }
}

// Builds the three lists afresh from the queues, which hold the real content, and sets the buttons
// to match. Rows go in queue order, so a row number is also the index in the queue; takeMarks()
// depends on that. Every item is replaced, so no item pointer may be kept across a call.
void ProSearchWindow::fill() {
  // Clearing and selecting would otherwise raise itemSelectionChanged, so that marks were read
  // from half-built lists and session_.current moved to a list the user had not touched.
  const QSignalBlocker b1(wordList_), b2(orView_), b3(andView_);
  wordList_->clear();
  for (const SearchWordEntry& w : q_.words) {
    auto* item = new QTreeWidgetItem(
        wordList_, {QString::number(w.WORDCOUNT), rt::toQt(w.THEWORD.clipped())});
    item->setSelected(w.MARKFLAG == 1);
  }
  for (auto [view, list] :
       {std::pair{orView_, &session_.orQ}, std::pair{andView_, &session_.andQ}}) {
    view->clear();
    for (const SearchListEntry& e : *list) {
      auto* item = new QTreeWidgetItem(
          view, {rt::toQt(e.CONDITION.clipped()), rt::toQt(e.THEWORD.clipped())});
      item->setSelected(e.MARKFLAG == 1);
    }
  }
  // Insert and Cancel are in none of these groups, so they stay usable while the queues are empty.
  for (QPushButton* b : {selectAll_, deleteWords_, toOr_, toAnd_})
    b->setEnabled(session_.wordsPresent());
  for (QPushButton* b : {getMsgs_, deleteList_, deleteAll_, not_})
    b->setEnabled(session_.listsPresent());
  nextBlock_->setEnabled(session_.nextBlockEnabled());
}

// STEP 1 words dragged onto the OR or the AND list.
void ProSearchWindow::connectDrops() {
  wordList_->setDragEnabled(true);
  wordList_->setDragDropMode(QAbstractItemView::DragOnly);
  dropOr_ = std::make_unique<DropTarget>(wordList_, [this] {
    session_.drop(List::Or);
    fill();
  });
  dropAnd_ = std::make_unique<DropTarget>(wordList_, [this] {
    session_.drop(List::And);
    fill();
  });
  for (auto [view, target] :
       {std::pair{orView_, dropOr_.get()}, std::pair{andView_, dropAnd_.get()}}) {
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    // Item views receive their drag and drop events at the viewport, so a filter on the list alone
    // would miss them.
    view->viewport()->installEventFilter(target);
  }
}

// Marking keys and Shift+click: the window marks the rows itself.
void ProSearchWindow::connectMarking() {
  for (auto [view, id] : {std::pair{wordList_, List::None}, std::pair{orView_, List::Or},
                          std::pair{andView_, List::And}}) {
    // The copies `view = view` and `id = id` are needed because C++17 does not let a lambda
    // capture structured bindings directly.
    inputs_.push_back(std::make_unique<InputFilter>(
        [this, view = view, id = id](QEvent* e) { return markingInput(view, id, e); }));
    // Keys arrive at the list and mouse presses at its viewport, hence the same filter on both.
    view->installEventFilter(inputs_.back().get());
    view->viewport()->installEventFilter(inputs_.back().get());
  }
}

// Turns a key or a click into a move from the current row to a target row, lets the session set
// the marks and shows them. True means the event is used up; with false the list handles it in its
// usual way, and a change of selection comes back through connectSelections().
bool ProSearchWindow::markingInput(QTreeWidget* view, List id, QEvent* e) {
  const int n = view->topLevelItemCount();
  if (n == 0) return false;
  // With no current item the index is -1, and marking starts from the first row.
  const int row = std::max(0, view->indexOfTopLevelItem(view->currentItem()));
  int to = -1;
  bool shift = false, ctrl = false;
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    shift = k->modifiers() & Qt::ShiftModifier;
    ctrl = k->modifiers() & Qt::ControlModifier;
    const QString text = k->text();
    // Letters and digits go to markByLetter(), which takes a single char, so other characters are
    // left to the list. Ctrl combinations are not counted as letters.
    if (!ctrl && text.size() == 1 && text[0].isLetterOrNumber() && text[0].unicode() < 128) {
      to = session_.markByLetter(id, row, static_cast<char>(text[0].toLatin1()));
      fill();
      // A negative row means there is nowhere to go. The key is used up all the same, which keeps
      // the list's own keyboard search from running.
      if (to >= 0) view->setCurrentItem(view->topLevelItem(to), 0, QItemSelectionModel::NoUpdate);
      return true;
    }
    // A viewport 200 high with rows of 18 makes a page of 11. The inner limit prevents a division
    // by zero, and the outer one makes a page key move at least one row in a very low list.
    const int rowsPerPage =
        std::max(1, view->viewport()->height() / std::max(1, view->sizeHintForRow(0)));
    to = navigationTarget(k, row, n, rowsPerPage);
    // Shift is handled here only with Up and Down; with the page keys, Home and End the list
    // extends its selection itself.
    if (to < 0 || (shift && k->key() != Qt::Key_Up && k->key() != Qt::Key_Down)) return false;
  } else {
    auto* m = static_cast<QMouseEvent*>(e);
    // A click without Shift, with or without Ctrl, is an ordinary selection and is left to the
    // list.
    if (!(m->modifiers() & Qt::ShiftModifier)) return false;
    QTreeWidgetItem* item = view->itemAt(m->position().toPoint());
    if (!item) return false;
    to = view->indexOfTopLevelItem(item);
    shift = true;
    ctrl = m->modifiers() & Qt::ControlModifier;
  }
  session_.markMove(id, row, to, shift, ctrl);
  // Comes before the current row is set: the rebuild deletes the old items, the clicked one
  // included, so the item is looked up again by its number. NoUpdate moves the current row without
  // disturbing the selection just made from the marks.
  fill();
  view->setCurrentItem(view->topLevelItem(to), 0, QItemSelectionModel::NoUpdate);
  return true;
}

// The marks of `rows` as the list shows them selected.
template <class Row>
void takeMarks(const QTreeWidget* view, std::vector<Row>& rows) {
  // Limited by both lengths, so that neither side is read past its end should the list and the
  // queue differ.
  for (int i = 0; i < view->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i)
    rows[static_cast<size_t>(i)].MARKFLAG = view->topLevelItem(i)->isSelected() ? 1 : 0;
}

// The marks follow the lists' selections.
void ProSearchWindow::connectSelections() {
  QObject::connect(wordList_, &QTreeWidget::itemSelectionChanged, &dialog_, [this] {
    takeMarks(wordList_, q_.words);
    session_.current = List::None;
  });
  for (auto [view, list, id] : {std::tuple{orView_, &session_.orQ, List::Or},
                                std::tuple{andView_, &session_.andQ, List::And}}) {
    QObject::connect(view, &QTreeWidget::itemSelectionChanged, &dialog_,
                     [this, view = view, list = list, id = id] {
                       takeMarks(view, *list);
                       // Remembers the STEP 2 list used last; deleteMarked() and toggleNot() are
                       // called without being told which list is meant.
                       session_.current = id;
                     });
  }
}

// The buttons that change the lists and show them again.
struct ListButton {
  // A pointer to member, because the table is one for all windows while the buttons belong to each
  // window.
  QPushButton* ProSearchWindow::*button;
  void (*act)(vm::ProSearchSession&);
};
// The buttons that close the window: with 1 when their search ran.
struct CloseButton {
  QPushButton* ProSearchWindow::*button;
  bool (*search)(vm::ProSearchSession&);
};

void ProSearchWindow::connectButtons() {
  using S = vm::ProSearchSession;
  using W = ProSearchWindow;
  // The lambdas capture nothing, so they convert to plain function pointers and the table can be
  // constexpr. An entry needs no call to fill(), as the loop below makes it after each action.
  static constexpr ListButton kListButtons[] = {
      {&W::selectAll_, [](S& s) { s.selectAll(); }},
      {&W::toOr_, [](S& s) { s.takeWords(List::Or); }},
      {&W::toAnd_, [](S& s) { s.takeWords(List::And); }},
      {&W::deleteList_, [](S& s) { s.deleteMarked(); }},
      {&W::deleteAll_, [](S& s) { s.deleteAll(); }},
      {&W::not_, [](S& s) { s.toggleNot(); }},
  };
  // The window closes whatever the search returns, and a false gives the result 2. Cancel fits in
  // as a search that does not run.
  static constexpr CloseButton kCloseButtons[] = {
      {&W::getMsgs_, [](S& s) { return s.getMessages(); }},
      {&W::nextBlock_, [](S& s) { return s.nextBlock(); }},
      {&W::cancel_, [](S&) { return false; }},
  };
  for (const ListButton& b : kListButtons)
    QObject::connect(this->*b.button, &QPushButton::clicked, &dialog_, [this, act = b.act] {
      act(session_);
      fill();
    });
  for (const CloseButton& b : kCloseButtons)
    QObject::connect(this->*b.button, &QPushButton::clicked, &dialog_,
                     [this, search = b.search] { close(search(session_) ? 1 : 2); });
  // Not in the table, because here the return value decides whether the focus goes back to the
  // word list.
  QObject::connect(deleteWords_, &QPushButton::clicked, &dialog_, [this] {
    if (!session_.deleteMarkedWords()) wordList_->setFocus();
    fill();
  });
  QObject::connect(insert_, &QPushButton::clicked, &dialog_, [this] { insertWords(); });
}

// "Insert": the word lookup; in phrase mode its search closes the window.
void ProSearchWindow::insertWords() {
  // BUILDSEARCH has already tried this, so it is only a second chance after a failure there.
  if (!gScanPrepared) gScanPrepared = vm::prepareWordListScan(gScanInfo);
  if (!gScanPrepared) {
    rt::ui::message("Search Could not be initialized.|Try Again Later.", "Search Not Available");
    return;
  }
  vm::FoundWordQ found;
  FindIndexedWords(found, gScanInfo, q_.state, q_.phrase);
  // Any other response leaves the queues, the marks and the lists as they are.
  if (GlobalResponse != 1) return;
  const int r = session_.lookupDone(found);
  fill();
  // 0 keeps the window open; any other value becomes its result, as if a STEP 3 button had closed
  // it.
  if (r != 0) close(r);
}

int ProSearchWindow::run() {
  vm::restorePlace(dialog_, vm::PositionTable::Second, kWindowSlot);
  fill();
  if (session_.wordsPresent())
    wordList_->setFocus();
  else
    insert_->setFocus();
  // The click waits for the event loop that exec() starts, so the lookup opens over a window
  // already on the screen.
  if (session_.lookupFirst()) QTimer::singleShot(0, insert_, &QPushButton::click);
  {
    rt::ui::ModalScope modal;
    dialog_.exec();
  }
  // The dialog is a member and still exists after exec(), so its last place can be read here. The
  // modal scope has ended by then.
  vm::storePlace(dialog_, vm::PositionTable::Second, kWindowSlot);
  return result_;
}

}  // namespace

void BUILDSEARCH(ProSearchQueues& queues, int32_t databaseType) {
  GlobalRequest = 0;
  // Starts as cancelled, so the return for a busy index already carries the right answer. That
  // return precedes the opening of the files and has nothing to close.
  GlobalResponse = 2;
  if (vm::wordIndexBusy()) return;
  OP_CLOSE(OpOpenShared, FnMsgText, FnMasIdx, FnWordList);
  if (!gScanPrepared) gScanPrepared = vm::prepareWordListScan(gScanInfo);

  // Declared before the session, which is given its address, so that it outlives the session.
  BuildListWindow progress;
  vm::ProSearchSession session(queues, databaseType, &progress);
  session.begin();
  int result = 2;
  {
    // The window refers to the session and the queues; the inner block destroys it before the
    // session is finished.
    ProSearchWindow window(session, queues);
    result = window.run();
  }
  // Removes the progress dialog if it is still open, and does nothing when there is none.
  progress.close();
  // Runs while the three files are still open; they are closed only after it.
  session.finish(result);
  OP_CLOSE(OpCloseCounted, FnMsgText, FnMasIdx, FnWordList);
}
