/*
 * Shows the active database's topics in a tree, tags those linked to the browse's current message,
 * and adds or deletes the link when a row is activated. ClassifyTree reads the topics from Codes
 * into topics_, and rebuild() derives rows_ from them and from the links in SIndex. A row's index
 * is also its tree item's index, so the window must call showRows() after each change of the rows.
 * Events from outside lead to synchronise() or reload(), and a changed link is announced to the
 * browses that are open. Link and count updates go through the shared record buffers SIN and COD,
 * which are cleared and filled anew each time.
 */
#include "vellam32/browse/classify.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "runtime/records/error.h"
#include "runtime/text/cp1252.h"
#include "runtime/text/upper.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vellam32/browse/browsetools.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr uint8_t kPlaceSlot = 6;  // of the second window position table
constexpr size_t kShownLength = 200;

// Runs during static initialisation and registers a factory, so the window can be created by its
// name.
const bool classifyRegistered = registerBrowseTool("Classify", [] { return new ClassifyWindow; });

}  // namespace

// ---- the tree's logic -------------------------------------------------------------

ClassifyTree::ClassifyTree() : mail_(Mem.ForumType == KindMail) {
  OP_CLOSE(OpOpenShared, FnCodes, FnSIndex);
  loadTopics();
}

ClassifyTree::~ClassifyTree() { OP_CLOSE(OpCloseCounted, FnCodes, FnSIndex); }

void ClassifyTree::loadTopics() {
  topics_.clear();
  CodesRecord probe{};
  // Only TYPE is set, so the seek lands at the start of the topics, and one equal key part ends
  // the loop at the first record of another type.
  probe.TYPE = CodeTopic;
  rt::Cursor c(Codes, &COD_ClassKey);
  c.seek(reinterpret_cast<const char*>(&probe));
  c.setEqualParts(1);
  c.setWithMemos(false);
  rt::Row row;
  while (c.next(row) == rt::NoError) {
    CodesRecord topic{};
    // A row image shorter than the record leaves the remaining fields zero; a longer one is cut at
    // the record's size.
    std::memcpy(static_cast<void*>(&topic), row.image.data(), std::min(row.image.size(), sizeof topic));
    topics_.push_back({topic.INDEX.clip(), topic.ID});
  }
}

bool ClassifyTree::synchronise() {
  uint32_t message = 0;
  // The first call counts as a change whatever the context holds, because rows_ is empty until
  // then. Later, a difference in any byte of the context triggers a rebuild, even if the message
  // is the same.
  bool changed = !synchronised_;
  if (mail_) {
    MailContextGroup now;
    MailContext(ContextFetch, now);
    changed = changed || std::memcmp(&now, &mailContext_, sizeof now) != 0;
    mailContext_ = now;
    message = now.XMAILID;
  } else {
    ContextGroup now;
    Context(ContextFetch, now);
    changed = changed || std::memcmp(&now, &context_, sizeof now) != 0;
    context_ = now;
    message = now.XMSGID;
  }
  synchronised_ = true;
  if (!changed) return false;
  message_ = message;
  rebuild();
  return true;
}

void ClassifyTree::reload() {
  loadTopics();
  rebuild();
}

void ClassifyTree::rebuild() {
  std::vector<uint32_t> attached;
  if (message_ != 0) {
    SIndexRecord probe{};
    probe.MSGNUMBER = message_;
    rt::Cursor c(SIndex, &SIN_MsgKey);
    c.seek(reinterpret_cast<const char*>(&probe));
    c.setEqualParts(1);
    rt::Row row;
    while (c.next(row) == rt::NoError) {
      SIndexRecord link{};
      std::memcpy(static_cast<void*>(&link), row.image.data(), std::min(row.image.size(), sizeof link));
      attached.push_back(link.ID);
    }
    // Sorted for the binary search below. Links 9 and 4 become 4, 9, so of the topics 4, 5 and 9
    // the first and last are marked. Without a message the list is empty and no row is marked.
    std::sort(attached.begin(), attached.end());
  }
  rows_.clear();
  rows_.reserve(topics_.size());
  for (const Topic& t : topics_)
    rows_.push_back({t.text, t.id, std::binary_search(attached.begin(), attached.end(), t.id)});
}

void ClassifyTree::hide(int row) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
  // The id is copied because rebuild() replaces rows_. The topic is erased from topics_, not just
  // from rows_, so it also stays away when synchronise() rebuilds.
  const uint32_t id = rows_[static_cast<size_t>(row)].id;
  std::erase_if(topics_, [id](const Topic& t) { return t.id == id; });
  rebuild();
}

bool ClassifyTree::toggle(int row) {
  if (message_ == 0 || row < 0 || static_cast<size_t>(row) >= rows_.size()) return false;
  Row& r = rows_[static_cast<size_t>(row)];
  return r.attached ? detach(r) : attach(r);
}

// The row and the topic's count change only after the link has been written; a failed add leaves
// both as they were.
bool ClassifyTree::attach(Row& row) {
  SIndex.clear();
  SIN.ID = row.id;
  SIN.MSGNUMBER = message_;
  if (!UppDat(SIndex, UpdAdd, UpdRelease)) return false;
  row.attached = true;
  adjustCount(row.text, +1);
  return true;
}

bool ClassifyTree::detach(Row& row) {
  SIndex.clear();
  SIN.ID = row.id;
  SIN.MSGNUMBER = message_;
  // The link has to be held before it can be deleted; if the hold fails, no delete is tried.
  if (!HoldRec(SIndex, &SIN_IdKey, 1, 0, "") || !UppDat(SIndex, UpdDelete, UpdRelease)) return false;
  row.attached = false;
  adjustCount(row.text, -1);
  return true;
}

// Finds the topic by type and name, not by id. If it cannot be held, the count stays as it is
// although the link has changed. A count of 0 is not lowered, so it cannot wrap.
void ClassifyTree::adjustCount(const std::string& text, int delta) {
  Codes.clear();
  COD.TYPE = CodeTopic;
  COD.INDEX = text;
  if (!HoldRec(Codes, &COD_ClassKey, 1, 0, "")) return;
  if (delta > 0)
    ++COD.COUNT;
  else if (COD.COUNT > 0)
    --COD.COUNT;
  UppDat(Codes, UpdPut, UpdRelease);
}

// ---- the window --------------------------------------------------------------------

ClassifyWindow::ClassifyWindow() {
  (void)classifyRegistered;
  GlobalResponse = 2;
  setRegistration(std::string(rt::ui::FindGroup), "Classify");
  setHelpTopic("~Attach_Topics");
  setWindowTitle(QStringLiteral(" Topics"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  tree_ = new QTreeWidget;
  tree_->setObjectName(QStringLiteral("P1$TREEWINDOW"));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(false);
  tree_->setFont(vm::configuredFont(CfgTreeFont));
  // Keys arrive at the tree itself but mouse events at its viewport, so both need the filter.
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
  layout->addWidget(tree_);
  logic_ = std::make_unique<ClassifyTree>();
  logic_->synchronise();
  showRows();
  setMinimumSizeDu(100, 60);
  vm::restorePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { activated(item); });
}

ClassifyWindow::~ClassifyWindow() = default;

void ClassifyWindow::showRows() {
  // The position is kept as an index because clear() destroys the items. If row 7 of 8 was current
  // and has been hidden, 7 rows remain and the clamp selects row 6.
  const int current = tree_->currentItem() ? tree_->indexOfTopLevelItem(tree_->currentItem()) : 0;
  const QIcon tag = style()->standardIcon(QStyle::SP_DialogApplyButton);
  tree_->clear();
  for (const ClassifyTree::Row& r : logic_->rows()) {
    // Only the display is cut to 200 characters; the row keeps the full name, which adjustCount()
    // needs as its key.
    std::string shown = r.text.substr(0, std::min(r.text.size(), kShownLength));
    auto* item = new QTreeWidgetItem(QStringList{rt::toQt(shown)});
    item->setData(0, Qt::UserRole, r.attached);
    if (r.attached) item->setIcon(0, tag);
    tree_->addTopLevelItem(item);
  }
  if (tree_->topLevelItemCount() > 0)
    tree_->setCurrentItem(tree_->topLevelItem(std::clamp(current, 0, tree_->topLevelItemCount() - 1)));
}

int ClassifyWindow::rowOf(QTreeWidgetItem* item) const {
  return item ? tree_->indexOfTopLevelItem(item) : -1;
}

void ClassifyWindow::activated(QTreeWidgetItem* item) {
  // The row is looked up before showRows(), which destroys the item. When nothing changed, no
  // window is told and the tree is not redrawn.
  if (!logic_->toggle(rowOf(item))) return;
  if (rt::ui::TmGetId(rt::ui::NotToolsGroup, "", "BrowseTopics"))
    rt::ui::postEvent(EvTopicsChanged, 0, std::string("BrowseTopics"));
  showRows();
  refreshBrowse();
}

void ClassifyWindow::refreshBrowse() {
  const std::string browse = messagesBrowseName();
  if (rt::ui::TmGetId(rt::ui::NotToolsGroup, "", browse)) rt::ui::postEvent(EvBrowseRefresh, 0, browse);
}

bool ClassifyWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched == tree_) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      activated(tree_->currentItem());
      return true;
    }
    const int button = navigationButton(key->key(), key->modifiers() & Qt::ControlModifier);
    if (button) {
      // The keys move the browse; the tree follows its current message.
      rt::ui::postToFrame(rt::ui::EvAccepted, button);
      return true;
    }
  }
  if (watched == tree_->viewport() && (e->type() == QEvent::MouseButtonPress ||
                                       e->type() == QEvent::MouseButtonDblClick)) {
    auto* mouse = static_cast<QMouseEvent*>(e);
    if (mouse->button() == Qt::RightButton) {
      // Qt sends a plain press before the double click, so a right double click first hides the
      // row under the mouse and then reloads, which brings back all hidden topics.
      if (e->type() == QEvent::MouseButtonDblClick) {
        logic_->reload();
      } else {
        logic_->hide(rowOf(tree_->itemAt(mouse->position().toPoint())));
      }
      showRows();
      return true;
    }
  }
  return rt::ui::Window::eventFilter(watched, e);
}

void ClassifyWindow::onUserEvent(int number, int control) {
  (void)control;
  switch (number) {
    case EvShowThread:
    case EvAttachTopics:
      // Redrawn only when the context has changed; EvTopicsChanged below reads the topics again in
      // any case and so also restores hidden ones.
      if (logic_->synchronise()) showRows();
      break;
    case EvTopicsChanged:
      logic_->reload();
      showRows();
      break;
    case EvClassifyClosed: closeWindow(); break;
    default: break;
  }
}

void ClassifyWindow::onClosing() {
  // The place of an iconized window is not stored, so the last normal one is kept.
  if (!isIconized()) vm::storePlace(*this, vm::PositionTable::Second, kPlaceSlot);
  const std::string browse = messagesBrowseName();
  if (rt::ui::TmGetId(rt::ui::NotToolsGroup, "", browse)) rt::ui::postEvent(EvClassifyClosed, 0, browse);
  // Destroying the logic closes Codes and SIndex now, without waiting for the window's destructor.
  logic_.reset();
  GlobalResponse = 2;
}

}  // namespace v32
