/*
 * Shows the thread of the browse's current message as a tree and sends the browse to a row on
 * request. The shared context names a message and the message its thread; load reads that thread's
 * messages, build turns them into rows and showRows turns the rows into tree items. Rows and items
 * share one index, which selection and double clicks rely on. The user's moves in the tree are not
 * kept: they are posted to the browse or undone, and the selection follows the context.
 */
#include "vellam32/browse/threadtree.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/picture.h"
#include "runtime/ui/registry.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/browse/forumbrowse.h"
#include "vellam32/browse/searchstate.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr size_t kSenderLength = 35;
constexpr size_t kDateLength = 10;
constexpr const char* kBrowse = "BrowseMsgNmbr";

const bool treeRegistered = registerBrowseTool("ThreadTree", [] { return new ThreadTreeWindow; });

// The record buffers are shared with the browse beside the tree: what the
// tree reads into them is put back when it is done.
struct KeptBuffers {
  // Copied when the object is made and written back when its scope ends, early returns included,
  // so it must be made before the first read.
  MsgNmbrRecord msg = MSG;
  ThreadsRecord thr = THR;
  PersonRecord per = PER;
  ~KeptBuffers() {
    MSG = msg;
    THR = thr;
    PER = per;
  }
};

int32_t configured(uint8_t item) {
  int32_t value = 0;
  std::string text;
  Konfig(KonfigGet1, item, value, text);
  return value;
}

}  // namespace

// ---- the tree's logic -------------------------------------------------------------

ThreadTreeLogic::ThreadTreeLogic() {
  // The formats are read once here, so a changed setting shows only in a newly made object.
  OP_CLOSE(OpOpenShared, FnMsgNmbr, FnThreads, FnPerson);
  treeFormat_ = configured(CfgTreeFormat);
  std::string description;
  dateFormat_ = SetDate(description, datePicture_);
}

ThreadTreeLogic::~ThreadTreeLogic() { OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnThreads, FnPerson); }

bool ThreadTreeLogic::synchronise(bool& rebuilt) {
  rebuilt = false;
  ContextGroup now;
  Context(ContextFetch, now);
  // The whole context is compared, not just the message: a change of SORTORDER alone gets past
  // this line and returns true without a rebuild.
  if (std::memcmp(&now, &last_, sizeof now) == 0) return false;
  last_ = now;
  KeptBuffers kept;
  MsgNmbr.clear();
  MSG.MSGNUMBER = uint32_t{now.XMSGID};
  // After a failed read the record is cleared, so the thread number taken below is not left over
  // from an earlier message.
  if (MsgNmbr.get(MSG_IdKey) != 0) MsgNmbr.clear();
  const uint32_t thread = MSG.THREADNUMBER;
  if (thread == thread_) return true;
  thread_ = thread;
  load();
  rebuilt = true;
  return true;
}

// Every message of the thread by the thread key, in message-number order.
void ThreadTreeLogic::load() {
  Threads.clear();
  THR.THREADNUMBER = thread_;
  if (Threads.get(THR_ThreadKey) != 0) Threads.clear();
  MsgNmbr.clear();
  MSG.THREADALPHA = THR.ALPHA.view();
  MSG.THREADNUMBER = uint32_t{THR.THREADNUMBER};
  std::vector<Entry> entries;
  rt::Cursor c(MsgNmbr, &MSG_Threadkey);
  c.setWithMemos(false);
  c.seek(MsgNmbr.buffer());
  c.setEqualParts(2);
  rt::Row row;
  while (c.next(row) == rt::NoError) {
    // The row goes into a local record, so the loop does not write to MSG. The copy stops at the
    // smaller of the two sizes, and what a short row lacks stays zero.
    MsgNmbrRecord m{};
    std::memcpy(static_cast<void*>(&m), row.image.data(), std::min(row.image.size(), sizeof m));
    Entry e;
    e.number = m.MSGNUMBER;
    e.replyTo = m.REFNUMBER == m.MSGNUMBER ? 0 : uint32_t{m.REFNUMBER};
    e.sender = senderName(m.FROMID);
    e.date = m.DATE;
    entries.push_back(std::move(e));
  }
  // build looks messages up by binary search and takes the lower index for the lower number, so it
  // needs this order.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.number < b.number; });
  build(entries);
}

const std::string& ThreadTreeLogic::senderName(uint32_t person) {
  // Person is read once for each sender: 50 messages by 3 people take three reads. A sender that
  // cannot be read is kept too, with the name of a cleared record.
  auto it = senders_.find(person);
  if (it != senders_.end()) return it->second;
  Person.clear();
  PER.PERSONID = person;
  if (Person.get(PER_PersonKey) != 0) Person.clear();
  std::string name = PER.FIRSTNAME.clip() + " " + PER.LASTNAME.clip();
  if (name.size() > kSenderLength) name.resize(kSenderLength);
  return senders_.emplace(person, std::move(name)).first->second;
}

// Depths by the reply chains, then the rows depth-first: each message under
// the one it replies to, replies in ascending number, and the messages that
// reply to none of the thread (or to themselves) at the top in ascending
// number. A chain that loops is cut at its lowest message, which then
// stands at the top, so that no message of the thread is left out.
void ThreadTreeLogic::build(const std::vector<Entry>& entries) {
  const int n = static_cast<int>(entries.size());
  auto indexOf = [&entries](uint32_t number) {
    auto it = std::lower_bound(entries.begin(), entries.end(), number,
                               [](const Entry& e, uint32_t v) { return e.number < v; });
    return it != entries.end() && it->number == number ? static_cast<int>(it - entries.begin()) : -1;
  };
  std::vector<int> parent(static_cast<size_t>(n));
  // -1 marks a top message: it replies to nothing, or to a message that is not among the entries.
  for (int i = 0; i < n; ++i)
    parent[size_t(i)] = entries[size_t(i)].replyTo ? indexOf(entries[size_t(i)].replyTo) : -1;

  enum : uint8_t { Unknown, OnPath, Known };
  std::vector<uint8_t> state(static_cast<size_t>(n), Unknown);
  std::vector<int> path;
  for (int i = 0; i < n; ++i) {
    // Follows the parents from i until the chain ends, meets a Known entry or comes back to its
    // own path. Only the last is a loop. An entry has one parent, so one cut opens the loop, and
    // the path is then walked again from Unknown.
    while (state[size_t(i)] != Known) {
      path.clear();
      int j = i;
      while (j >= 0 && state[size_t(j)] == Unknown) {
        state[size_t(j)] = OnPath;
        path.push_back(j);
        j = parent[size_t(j)];
      }
      if (j >= 0 && state[size_t(j)] == OnPath) {
        // A loop: it runs from j to the end of the path.
        const auto from = std::find(path.begin(), path.end(), j);
        // Say 10 replies to 12, 11 to 10 and 12 to 11: from 10 the path is entries 0, 2, 1 and
        // returns to 0. Entry 0 loses its parent, which puts 10 at the top, 11 under it and 12
        // under 11. Entries before `from` only lead into the loop and keep their parents.
        parent[size_t(*std::min_element(from, path.end()))] = -1;
        for (int p : path) state[size_t(p)] = Unknown;
        continue;
      }
      for (int p : path) state[size_t(p)] = Known;
    }
  }

  std::vector<std::vector<int>> children(static_cast<size_t>(n));
  std::vector<int> tops;
  for (int i = 0; i < n; ++i) {
    if (parent[size_t(i)] < 0)
      tops.push_back(i);
    else
      children[size_t(parent[size_t(i)])].push_back(i);
  }

  rows_.clear();
  rowOf_.clear();
  rows_.reserve(static_cast<size_t>(n) + 1);
  // The blank row takes index 0, so the first message is row 1. It is not entered in rowOf_, and
  // currentRow cannot return it.
  rows_.push_back({});
  struct Step {
    int entry;
    int32_t level;
  };
  std::vector<Step> stack;
  for (int top : tops) {
    stack.assign(1, {top, 0});
    while (!stack.empty()) {
      const Step s = stack.back();
      stack.pop_back();
      const Entry& e = entries[size_t(s.entry)];
      Row r;
      r.message = e.number;
      r.level = s.level;
      r.icon = s.level == 0 ? FileIcon : FolderIcon;
      r.text = rowText(treeFormat_, e.sender, e.number, dateText(e.date));
      rowOf_[e.number] = static_cast<int>(rows_.size());
      rows_.push_back(std::move(r));
      const std::vector<int>& kids = children[size_t(s.entry)];
      // Pushed in reverse so that the lowest number is popped first: replies 11 and 14 go on as
      // 14, 11, and 11 comes out with all its replies before 14.
      for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back({*k, s.level + 1});
    }
  }
}

std::string ThreadTreeLogic::dateText(int32_t day) const {
  if (dateFormat_ != 2 && dateFormat_ != 6 && dateFormat_ != 10 && dateFormat_ != 17) return {};
  std::string text = rt::fromQt(rt::ui::formatDate(day, datePicture_));
  text.resize(kDateLength, ' ');
  return text;
}

std::string ThreadTreeLogic::rowText(int32_t format, const std::string& sender, uint32_t number,
                                     const std::string& date) {
  return vm::treeRowText(format, sender, number, date);
}

int ThreadTreeLogic::currentRow() const {
  auto it = rowOf_.find(uint32_t{last_.XMSGID});
  return it == rowOf_.end() ? -1 : it->second;
}

int ThreadTreeLogic::goTo(int row) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return 0;
  const uint32_t message = rows_[size_t(row)].message;
  SearchState.FoundMsgId = message;
  // The context read last stays as it was: the browse's answer, whatever
  // it shows, then reaches the tree as a change.
  ContextGroup ctx = last_;
  ctx.XMSGID = message;
  int event = EvTreeGoto;
  switch (ctx.SORTORDER) {
    case ForumMsgNo:
    case ForumThread:
    case ForumSection:
    case ForumDate: break;
    default:
      // The view of the tab may not hold the message: the browse shows it on
      // its thread tab.
      ctx.SORTORDER = ForumThread;
      event = EvRestoreContext;
      break;
  }
  // Stored before the caller posts the returned event, so the new message is in the context by the
  // time the event is handled.
  Context(ContextStore, ctx);
  return event;
}

// ---- the window --------------------------------------------------------------------

ThreadTreeWindow::ThreadTreeWindow() {
  (void)treeRegistered;
  GlobalRequest = 0;
  GlobalResponse = 0;
  setRegistration(std::string(rt::ui::FindGroup), "ThreadTree");
  setHelpTopic("~The_Thread_Tree_Window");
  setWindowTitle(QStringLiteral(" Thread Tree"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  tree_ = new QTreeWidget;
  tree_->setObjectName(QStringLiteral("P1$TREEWINDOW"));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setFont(vm::configuredFont(CfgTreeFont));
  tree_->installEventFilter(this);
  layout->addWidget(tree_);
  logic_ = std::make_unique<ThreadTreeLogic>();
  // Needs both tree_ and logic_, and runs before the signals below are connected.
  synchronise();
  setMinimumSizeDu(100, 60);
  vm::restorePlace(*this, vm::PositionTable::First, static_cast<uint8_t>(positionSlot()));
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
    // selecting_ tells the window's own changes from the user's. A move by the user is answered by
    // selecting the browse's message again.
    if (!selecting_) selectCurrentLater();
  });
  connect(tree_, &QTreeWidget::itemClicked, this, [this] { refreshBrowse(); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { doubleClicked(item); });
}

ThreadTreeWindow::~ThreadTreeWindow() = default;

int ThreadTreeWindow::positionSlot() const { return Mem.ScrRes == 1 ? 3 : 4; }

QTreeWidgetItem* ThreadTreeWindow::item(int row) const {
  return row >= 0 && static_cast<size_t>(row) < items_.size() ? items_[size_t(row)] : nullptr;
}

void ThreadTreeWindow::onOpen() {
  if (vm::configuredValue(CfgTreeFloating) == 1) {
    QWidget* outer = outerWidget();
    outer->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Qt hides a window when its flags are changed, so it has to be shown again.
    outer->show();
  }
  update();
  selectCurrentLater();
}

void ThreadTreeWindow::synchronise() {
  bool rebuilt = false;
  if (!logic_->synchronise(rebuilt)) return;
  if (rebuilt) showRows();
  selectCurrentLater();
}

void ThreadTreeWindow::showRows() {
  selecting_ = true;
  tree_->clear();
  // The tree has just deleted its items, so the pointers to them must go too.
  items_.clear();
  const QIcon file = style()->standardIcon(QStyle::SP_FileIcon);
  const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
  std::vector<QTreeWidgetItem*> parents;  // the last item of each level
  for (const ThreadTreeLogic::Row& r : logic_->rows()) {
    auto* it = new QTreeWidgetItem(QStringList{rt::toQt(r.text)});
    if (r.icon == ThreadTreeLogic::FileIcon) it->setIcon(0, file);
    if (r.icon == ThreadTreeLogic::FolderIcon) it->setIcon(0, folder);
    const size_t level = static_cast<size_t>(r.level);
    // Cuts the list to the levels above this row, which leaves its parent last: after levels 0, 1,
    // 2 a row of level 1 keeps only the level 0 item. Rows come depth-first, so a level is at most
    // one more than the level before it and resize adds no null pointers.
    parents.resize(level);
    if (level == 0)
      tree_->addTopLevelItem(it);
    else
      parents.back()->addChild(it);
    parents.push_back(it);
    items_.push_back(it);
  }
  tree_->expandAll();
  selecting_ = false;
}

// Once the events before it are handled, the row of the browse's current
// message is selected again: the tree moves only with the browse.
void ThreadTreeWindow::selectCurrentLater() {
  QMetaObject::invokeMethod(this, [this] { selectCurrent(); }, Qt::QueuedConnection);
}

void ThreadTreeWindow::selectCurrent() {
  // The queued call can arrive after onClosing has released logic_.
  if (!logic_) return;
  QTreeWidgetItem* it = item(logic_->currentRow());
  if (!it || tree_->currentItem() == it) return;
  selecting_ = true;
  tree_->setCurrentItem(it);
  tree_->scrollToItem(it);
  selecting_ = false;
}

void ThreadTreeWindow::doubleClicked(QTreeWidgetItem* it) {
  const auto found = std::find(items_.begin(), items_.end(), it);
  // onClosing empties items_, so a double click after it ends here, before logic_ is used.
  if (found == items_.end()) return;
  const int event = logic_->goTo(static_cast<int>(found - items_.begin()));
  if (event && rt::ui::TmGetId("", "", kBrowse)) rt::ui::postEvent(event, 0, std::string(kBrowse));
  refreshBrowse();
}

void ThreadTreeWindow::refreshBrowse() {
  if (rt::ui::TmGetId("", "", kBrowse)) rt::ui::postEvent(EvBrowseRefresh, 0, std::string(kBrowse));
}

bool ThreadTreeWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched == tree_) {
    auto* key = static_cast<QKeyEvent*>(e);
    const int button = navigationButton(key->key(), key->modifiers() & Qt::ControlModifier);
    // A key that gives 0 goes on to the tree. For the others, returning true keeps the tree from
    // moving its own selection.
    if (button) {
      // The keys move the browse; its move reaches the tree as EvShowThread.
      rt::ui::postToFrame(rt::ui::EvAccepted, button);
      refreshBrowse();
      return true;
    }
  }
  return rt::ui::Window::eventFilter(watched, e);
}

void ThreadTreeWindow::onUserEvent(int number, int control) {
  (void)control;
  switch (number) {
    case EvShowThread: synchronise(); break;
    // The event goes both ways: onClosing posts it to the browse, and received here it closes this
    // window.
    case EvTreeClosed: rt::ui::postTo(this, rt::ui::EvCloseDown); break;
    default: break;
  }
}

void ThreadTreeWindow::onClosing() {
  // The place of an iconized window is not stored, so the one stored before remains.
  if (!isIconized())
    vm::storePlace(*this, vm::PositionTable::First, static_cast<uint8_t>(positionSlot()));
  if (rt::ui::TmGetId("", "", kBrowse)) rt::ui::postEvent(EvTreeClosed, 0, std::string(kBrowse));
  // Destroying the logic closes its three files.
  logic_.reset();
  items_.clear();
  GlobalResponse = 2;
}

}  // namespace v32
