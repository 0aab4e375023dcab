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
    if (!count_) return;
    count_->setText(found == 0 ? QString() : QString::number(found));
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
  DropTarget(QTreeWidget* source, std::function<void()> dropped)
      : source_(source), dropped_(std::move(dropped)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* d = static_cast<QDropEvent*>(e);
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
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setHeaderLabels(headers);
  list->header()->setStretchLastSection(true);
  return list;
}

}  // namespace

void BUILDSEARCH(ProSearchQueues& queues, int32_t databaseType) {
  SearchWordQ& words = queues.words;
  PhraseWordQ& phrase = queues.phrase;
  ProSearchState& state = queues.state;
  GlobalRequest = 0;
  GlobalResponse = 2;
  if (vm::wordIndexBusy()) return;
  OP_CLOSE(OpOpenShared, FnMsgText, FnMasIdx, FnWordList);
  if (!gScanPrepared) gScanPrepared = vm::prepareWordListScan(gScanInfo);

  BuildListWindow progress;
  vm::ProSearchSession session(queues, databaseType, &progress);
  session.begin();

  QDialog dialog;
  dialog.setObjectName(QStringLiteral("P1$WINDOW"));
  dialog.setWindowTitle(QStringLiteral(" Professional Search "));
  auto* grid = new QGridLayout(&dialog);
  auto* step1 = new QGroupBox(QStringLiteral(" STEP 1 - Input Search Words "));
  auto* step2 = new QGroupBox(QStringLiteral(" STEP 2 - Build Search Expression "));
  auto* step3 = new QGroupBox(QStringLiteral(" STEP 3 - Get the Messages "));
  grid->addWidget(step1, 0, 0, 2, 1);
  grid->addWidget(step2, 0, 1);
  grid->addWidget(step3, 1, 1);

  auto* l1 = new QVBoxLayout(step1);
  QTreeWidget* wordList = makeList(QStringLiteral("words"), {"Hits", " Search Word"});
  l1->addWidget(wordList);
  auto button = [](const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* insert = button("Insert", "insert");
  QPushButton* selectAll = button("SelectAll", "selectAll");
  QPushButton* deleteWords = button("Delete", "deleteWords");
  for (QPushButton* b : {insert, selectAll, deleteWords}) l1->addWidget(b);

  auto* l2 = new QGridLayout(step2);
  l2->addWidget(new QLabel(QStringLiteral("Must Contain One or More of These:")), 0, 1);
  QTreeWidget* orView = makeList(QStringLiteral("orList"), {"", " Search Word"});
  l2->addWidget(orView, 1, 1);
  l2->addWidget(new QLabel(QStringLiteral("Add Highlighted")), 0, 0);
  l2->addWidget(new QLabel(QStringLiteral("word(s) to a list:")), 1, 0, Qt::AlignTop);
  QPushButton* toOr = button("OR ---->", "toOr");
  QPushButton* toAnd = button("AND ---->", "toAnd");
  l2->addWidget(toOr, 2, 0);
  l2->addWidget(new QLabel(QStringLiteral("Must Contain ALL of These:")), 2, 1);
  QTreeWidget* andView = makeList(QStringLiteral("andList"), {"", " Search Word"});
  l2->addWidget(andView, 3, 1);
  l2->addWidget(toAnd, 3, 0, Qt::AlignTop);
  QPushButton* deleteList = button("Delete", "deleteList");
  QPushButton* deleteAll = button("DeleteAll", "deleteAll");
  QPushButton* notButton = button("Not", "not");
  auto* l2b = new QHBoxLayout;
  for (QPushButton* b : {deleteList, deleteAll, notButton}) l2b->addWidget(b);
  l2->addLayout(l2b, 4, 1);

  auto* l3 = new QHBoxLayout(step3);
  QPushButton* getMsgs = button("Get Msgs", "getMsgs");
  QPushButton* nextBlock = button("Next Block", "nextBlock");
  QPushButton* cancel = button("Cancel", "cancel");
  for (QPushButton* b : {getMsgs, nextBlock, cancel}) l3->addWidget(b);
  {
    const QColor panel = vm::configuredColor(CfgReadOnlyColor);
    for (QGroupBox* g : {step1, step2, step3}) {
      if (!panel.isValid()) break;
      QPalette p = g->palette();
      p.setColor(QPalette::Window, panel);
      g->setPalette(p);
      g->setAutoFillBackground(true);
    }
  }
  auto* help = new QShortcut(QKeySequence::HelpContents, &dialog);
  QObject::connect(help, &QShortcut::activated, &dialog,
                   [] { rt::ui::showHelp("~Professional_Search"); });

  int result = 2;
  auto close = [&](int r) {
    result = r;
    dialog.done(r == 1 ? QDialog::Accepted : QDialog::Rejected);
  };
  auto fill = [&] {
    const QSignalBlocker b1(wordList), b2(orView), b3(andView);
    wordList->clear();
    for (const SearchWordEntry& w : words) {
      auto* item = new QTreeWidgetItem(
          wordList, {QString::number(w.WORDCOUNT), rt::toQt(w.THEWORD.clipped())});
      item->setSelected(w.MARKFLAG == 1);
    }
    for (auto [view, list] : {std::pair{orView, &session.orQ}, std::pair{andView, &session.andQ}}) {
      view->clear();
      for (const SearchListEntry& e : *list) {
        auto* item = new QTreeWidgetItem(
            view, {rt::toQt(e.CONDITION.clipped()), rt::toQt(e.THEWORD.clipped())});
        item->setSelected(e.MARKFLAG == 1);
      }
    }
    selectAll->setEnabled(session.wordsPresent());
    deleteWords->setEnabled(session.wordsPresent());
    toOr->setEnabled(session.wordsPresent());
    toAnd->setEnabled(session.wordsPresent());
    for (QPushButton* b : {getMsgs, deleteList, deleteAll, notButton})
      b->setEnabled(session.listsPresent());
    nextBlock->setEnabled(session.nextBlockEnabled());
  };
  wordList->setDragEnabled(true);
  wordList->setDragDropMode(QAbstractItemView::DragOnly);
  DropTarget dropOr(wordList, [&] {
    session.drop(vm::ProSearchSession::List::Or);
    fill();
  });
  DropTarget dropAnd(wordList, [&] {
    session.drop(vm::ProSearchSession::List::And);
    fill();
  });
  for (auto [view, target] : {std::pair{orView, &dropOr}, std::pair{andView, &dropAnd}}) {
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(target);
  }
  // Marking keys and Shift+click: the window marks the rows itself.
  std::vector<std::unique_ptr<InputFilter>> inputs;
  for (auto [view, id] : {std::pair{wordList, vm::ProSearchSession::List::None},
                          std::pair{orView, vm::ProSearchSession::List::Or},
                          std::pair{andView, vm::ProSearchSession::List::And}}) {
    auto handler = [&, view = view, id = id](QEvent* e) {
      const int n = view->topLevelItemCount();
      if (n == 0) return false;
      const int row = std::max(0, view->indexOfTopLevelItem(view->currentItem()));
      int to = -1;
      bool shift = false, ctrl = false;
      if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        shift = k->modifiers() & Qt::ShiftModifier;
        ctrl = k->modifiers() & Qt::ControlModifier;
        const QString text = k->text();
        if (!ctrl && text.size() == 1 && text[0].isLetterOrNumber() && text[0].unicode() < 128) {
          to = session.markByLetter(id, row, static_cast<char>(text[0].toLatin1()));
          fill();
          if (to >= 0)
            view->setCurrentItem(view->topLevelItem(to), 0, QItemSelectionModel::NoUpdate);
          return true;
        }
        const int rowsPerPage = std::max(1, view->viewport()->height() /
                                                std::max(1, view->sizeHintForRow(0)));
        to = navigationTarget(k, row, n, rowsPerPage);
        if (to < 0 || (shift && k->key() != Qt::Key_Up && k->key() != Qt::Key_Down)) return false;
      } else {
        auto* m = static_cast<QMouseEvent*>(e);
        if (!(m->modifiers() & Qt::ShiftModifier)) return false;
        QTreeWidgetItem* item = view->itemAt(m->position().toPoint());
        if (!item) return false;
        to = view->indexOfTopLevelItem(item);
        shift = true;
        ctrl = m->modifiers() & Qt::ControlModifier;
      }
      session.markMove(id, row, to, shift, ctrl);
      fill();
      view->setCurrentItem(view->topLevelItem(to), 0, QItemSelectionModel::NoUpdate);
      return true;
    };
    inputs.push_back(std::make_unique<InputFilter>(handler));
    view->installEventFilter(inputs.back().get());
    view->viewport()->installEventFilter(inputs.back().get());
  }
  // The marks follow the lists' selections.
  QObject::connect(wordList, &QTreeWidget::itemSelectionChanged, &dialog, [&] {
    for (int i = 0; i < wordList->topLevelItemCount() && i < static_cast<int>(words.size()); ++i)
      words[static_cast<size_t>(i)].MARKFLAG = wordList->topLevelItem(i)->isSelected() ? 1 : 0;
    session.current = vm::ProSearchSession::List::None;
  });
  for (auto [view, list, id] :
       {std::tuple{orView, &session.orQ, vm::ProSearchSession::List::Or},
        std::tuple{andView, &session.andQ, vm::ProSearchSession::List::And}}) {
    QObject::connect(view, &QTreeWidget::itemSelectionChanged, &dialog, [&, view = view, list = list, id = id] {
      for (int i = 0; i < view->topLevelItemCount() && i < static_cast<int>(list->size()); ++i)
        (*list)[static_cast<size_t>(i)].MARKFLAG = view->topLevelItem(i)->isSelected() ? 1 : 0;
      session.current = id;
    });
  }
  QObject::connect(selectAll, &QPushButton::clicked, &dialog, [&] {
    session.selectAll();
    fill();
  });
  QObject::connect(deleteWords, &QPushButton::clicked, &dialog, [&] {
    if (!session.deleteMarkedWords()) wordList->setFocus();
    fill();
  });
  QObject::connect(toOr, &QPushButton::clicked, &dialog, [&] {
    session.takeWords(vm::ProSearchSession::List::Or);
    fill();
  });
  QObject::connect(toAnd, &QPushButton::clicked, &dialog, [&] {
    session.takeWords(vm::ProSearchSession::List::And);
    fill();
  });
  QObject::connect(deleteList, &QPushButton::clicked, &dialog, [&] {
    session.deleteMarked();
    fill();
  });
  QObject::connect(deleteAll, &QPushButton::clicked, &dialog, [&] {
    session.deleteAll();
    fill();
  });
  QObject::connect(notButton, &QPushButton::clicked, &dialog, [&] {
    session.toggleNot();
    fill();
  });
  QObject::connect(insert, &QPushButton::clicked, &dialog, [&] {
    if (!gScanPrepared) gScanPrepared = vm::prepareWordListScan(gScanInfo);
    if (!gScanPrepared) {
      rt::ui::message("Search Could not be initialized.|Try Again Later.", "Search Not Available");
      return;
    }
    vm::FoundWordQ found;
    FindIndexedWords(found, gScanInfo, state, phrase);
    if (GlobalResponse != 1) return;
    const int r = session.lookupDone(found);
    fill();
    if (r != 0) close(r);
  });
  QObject::connect(getMsgs, &QPushButton::clicked, &dialog,
                   [&] { close(session.getMessages() ? 1 : 2); });
  QObject::connect(nextBlock, &QPushButton::clicked, &dialog,
                   [&] { close(session.nextBlock() ? 1 : 2); });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] { close(2); });

  vm::restorePlace(dialog, vm::PositionTable::Second, kWindowSlot);
  fill();
  if (session.wordsPresent())
    wordList->setFocus();
  else
    insert->setFocus();
  if (session.lookupFirst()) QTimer::singleShot(0, insert, &QPushButton::click);
  {
    rt::ui::ModalScope modal;
    dialog.exec();
  }
  progress.close();
  session.finish(result);
  vm::storePlace(dialog, vm::PositionTable::Second, kWindowSlot);
  OP_CLOSE(OpCloseCounted, FnMsgText, FnMasIdx, FnWordList);
}
