/*
 * Puts the ignore list and its form on screen and turns clicks and keys into calls of
 * StopListLogic and StopWordForm. The constructor takes GlobalRequest and wires the widgets;
 * onOpen() opens the list, and onClosing() stores the window's place, closes the list and hands
 * the result back in GlobalResponse. The buttons run the form through run_, then after() renews
 * title and focus.
 */
#include "vmfil32/wordindex/stopwords_window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/listview.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm::words {
namespace {

// Both slots lie in PositionTable::Second, so each window must restore and store with its own
// number, or one would take over the other's place.
constexpr uint8_t kListSlot = 12, kFormSlot = 13;

const bool kRegistered = vm::registerSemaWindow(SemaStopList, [] { return new StopListWindow; });

}  // namespace

void runStopWordForm(StopWordForm& form) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("P12$QUICKWINDOW"));
  dialog.setWindowTitle(rt::toQt(form.title()));
  auto* layout = new QVBoxLayout(&dialog);
  // Widgets made without a parent pass to the dialog when added to its layout, and are deleted
  // with it.
  auto* edit = new QLineEdit(rt::toQt(form.word()));
  edit->setObjectName(QStringLiteral("word"));
  edit->setMaxLength(40);
  edit->setToolTip(QStringLiteral("Non Index Word"));
  edit->setFont(configuredFont(CfgEntryFont));
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
  edit->setEnabled(form.wordEnabled());
  layout->addWidget(edit);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("ok"));
  ok->setToolTip(rt::toQt(form.okTip()));
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignRight);
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    if (form.ok(rt::fromQt(edit->text()))) {
      dialog.accept();
      return;
    }
    // A refused OK shows the form's word again: if changing "THE" to "AND" is refused, the field
    // returns to "THE", or to the other user's word if the form reloaded it. When adding, the
    // form's word is empty, so the typed text stays.
    edit->setText(rt::toQt(form.word().empty() ? rt::fromQt(edit->text()) : form.word()));
    if (edit->isEnabled()) edit->setFocus();
  });
  restorePlace(dialog, PositionTable::Second, kFormSlot);
  if (edit->isEnabled())
    edit->setFocus();
  else
    ok->setFocus();
  int result = QDialog::Rejected;
  {
    rt::ui::ModalScope modal;
    result = dialog.exec();
  }
  storePlace(dialog, PositionTable::Second, kFormSlot);
  // Esc and the close box end here; an accepted dialog already has response 1 from ok().
  if (result != QDialog::Accepted) form.cancel();
}

StopListWindow::StopListWindow() {
  (void)kRegistered;
  request_ = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  setRegistration("NotToolsGroup", "StopList");
  setHelpTopic("~Indexed_and_non_indexed_words");
  setMinimumSizeDu(189, 66);
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(4, 4, 4, 4);
  view_ = new rt::ui::ListView(this);
  view_->setControlNumber(1);
  view_->setListFont(configuredFont(CfgListFont));
  view_->setToolTip(QStringLiteral("List of non index words"));
  layout->addWidget(view_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  insert_ = new QPushButton(QStringLiteral("&Insert"), this);
  insert_->setToolTip(QStringLiteral("Add a new non index word"));
  change_ = new QPushButton(QStringLiteral("&Change"), this);
  change_->setToolTip(QStringLiteral("Update highlighted non index word"));
  delete_ = new QPushButton(QStringLiteral("&Delete"), this);
  delete_->setToolTip(QStringLiteral("Delete highlighted non index word"));
  for (QPushButton* b : {insert_, change_, delete_}) row->addWidget(b);
  layout->addLayout(row);
  setLayout(layout);
  logic_ = std::make_unique<StopListLogic>(view_->engine());
  connect(view_->engine(), &rt::ui::ListEngine::pageFilled, this, [this] { pageSettled(); });
  // run_ is read at each click, so setFormRunner() also works on a window already built.
  connect(insert_, &QPushButton::clicked, this, [this] { after(logic_->insert(run_)); });
  connect(change_, &QPushButton::clicked, this, [this] { after(logic_->change(run_)); });
  connect(delete_, &QPushButton::clicked, this, [this] { after(logic_->remove(run_)); });
  connect(view_, &rt::ui::ListView::rowActivated, this, [this](int) {
    if (!logic_->picker()) {
      after(logic_->change(run_));
    } else if (logic_->choose()) {
      closeWindow();
    }
  });
  connect(view_, &rt::ui::ListView::keyPressed, this,
          [this](int key, Qt::KeyboardModifiers modifiers, const QString&) {
            if (key == Qt::Key_Escape) {
              closeWindow();
              return;
            }
            logic_->typeAhead(locatorKeyCode(key, modifiers));
          });
}

StopListWindow::~StopListWindow() = default;

void StopListWindow::onOpen() {
  // On failure opened_ stays false, so onClosing() leaves the stored place alone.
  if (!logic_->open(request_)) {
    GlobalResponse = 2;
    closeWindow();
    return;
  }
  opened_ = true;
  restorePlace(*this, PositionTable::Second, kListSlot);
  setWindowTitle(rt::toQt(logic_->caption()));
  pageSettled();
  view_->table()->setFocus();
}

// The response is ignored: the word count is read again even after a cancelled form, and focus
// returns from the button to the table so that typing searches again.
void StopListWindow::after(uint8_t) {
  setWindowTitle(rt::toQt(logic_->caption()));
  view_->table()->setFocus();
}

void StopListWindow::pageSettled() { delete_->setEnabled(logic_->deleteEnabled()); }

void StopListWindow::onClosing() {
  if (opened_) {
    storePlace(*this, PositionTable::Second, kListSlot);
    logic_->close();
  }
  // Written at closing because the forms run from here set GlobalResponse too. It is 2 unless a
  // picker's row was chosen, even if words were added or changed.
  GlobalResponse = logic_->response();
}

}  // namespace vm::words
