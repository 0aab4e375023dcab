/*
 * Shows the merge dialog and turns its clicks and edits into calls on the merge logic, which holds
 * the choices. The logic answers through the host methods: refresh copies its definition and state
 * into the widgets, focusEntry moves the cursor and startWorker opens the worker window. The
 * widgets therefore keep nothing of their own beyond typed text not yet looked up. Close requests
 * and user events arrive as numbers and go to the same logic object.
 */
#include "vmfil32/import/mergemeny_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vmfil32/import/mergeit.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/store/windowsettings.h"

namespace vm::import {

namespace {

constexpr uint8_t kPlaceSlot = 3;  // of the second window position table, shared with MergeIt
constexpr uint8_t kInstructions = 8;
constexpr int kNameChars = 50;

// Only the side effect of the initializer counts: it registers the factory during static
// initialization, before the dialog can be asked for, and the value is not read.
[[maybe_unused]] const bool dialogRegistered =
    vm::registerSemaWindow(SemaMergeDialog, [] { return new MergeMenyWindow; });

}  // namespace

// The logic receives this window as its host before the widgets exist. Nothing may call refresh or
// focusEntry until the entries and buttons below are created, since both use the pointers
// unchecked.
MergeMenyWindow::MergeMenyWindow(QWidget* parent)
    : StarterWindow("MergeIt", kPlaceSlot, parent), logic_(*this) {
  setObjectName("MergeMeny");
  setRegistration(std::string(rt::ui::NotToolsGroup), "MergeMeny");
  setAnswersBringToFront(false);
  setHelpTopic("~Merging_databases");
  setWindowTitle(QStringLiteral(" Merge databases"));

  auto* logo = new QLabel(this);
  logo->setObjectName("logo");
  logo->setPixmap(QApplication::windowIcon().pixmap(48, 48));
  auto* box = new QGroupBox(QStringLiteral(" Instructions for database merging "), this);
  text_ = vm::explanationBox(box, "instructions", {kInstructions}, 60);
  text_->setPlainText(rt::toQt(GetMenuText(kInstructions)));
  (new QVBoxLayout(box))->addWidget(text_);

  entries_[SideSource] = entry("source", "Enter name of Source Forum");
  entries_[SideTarget] = entry("target", "Enter name of Target Forum");
  lookups_[SideSource] = button("sourceLookup", "...", "Look up Forum name");
  lookups_[SideTarget] = button("targetLookup", "...", "Look up Forum name");
  start_ = button("start", "S&tart", nullptr);
  abort_ = button("abort", "Abort", "Quit the Import Wizard");
  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral(" Merge this database ... "), this), 0, 0, 1, 2);
  fields->addWidget(new QLabel(QStringLiteral(" ... into this database:"), this), 2, 0, 1, 2);
  for (int side : {SideSource, SideTarget}) {
    // Side 0 lands in row 1 and side 1 in row 3, each under its caption in row 0 or 2.
    fields->addWidget(entries_[side], 1 + 2 * side, 0);
    fields->addWidget(lookups_[side], 1 + 2 * side, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(abort_);
  auto* top = new QHBoxLayout;
  top->addWidget(logo, 0, Qt::AlignTop);
  top->addWidget(box, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  for (MergeSide side : {SideSource, SideTarget}) {
    QLineEdit* e = entries_[side];
    connect(e, &QLineEdit::editingFinished, this, [this, e, side] {
      // Qt sends editingFinished on Return and again when the entry loses focus. The flag lets
      // only text changed by the user through, and it is cleared before the lookup because a list
      // or box opened there can take the focus and send the signal again.
      if (!e->isModified()) return;
      e->setModified(false);
      Busy busy(this);
      logic_.lookUp(side, rt::fromQt(e->text()), false);
    });
    connect(lookups_[side], &QPushButton::clicked, this, [this, e, side] {
      Busy busy(this);
      logic_.lookUp(side, rt::fromQt(e->text()), true);
    });
  }
  connect(start_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    logic_.start();
  });
  connect(abort_, &QPushButton::clicked, this, [this] { logic_.abort(); });
  restorePlace();
  refresh();
  entries_[SideSource]->setFocus();
}

QPushButton* MergeMenyWindow::button(const char* name, const char* text, const char* tip) {
  auto* b = new QPushButton(rt::toQt(text), this);
  b->setObjectName(name);
  if (tip) b->setToolTip(rt::toQt(tip));
  b->setAutoDefault(false);
  return b;
}

QLineEdit* MergeMenyWindow::entry(const char* name, const char* tip) {
  auto* e = new QLineEdit(this);
  e->setObjectName(name);
  e->setToolTip(rt::toQt(tip));
  // The limit also applies to setText, so refresh shows at most the first 50 characters of a name,
  // though the definition has room for 100.
  e->setMaxLength(kNameChars);
  e->setFont(configuredFont(CfgEntryFont));
  // The font must be set first, as the width is measured with it: at an average of 7 pixels a
  // character, 50 characters give 350.
  e->setMinimumWidth(e->fontMetrics().averageCharWidth() * kNameChars);
  return e;
}

void MergeMenyWindow::onCloseRequest(int number) { logic_.closeRequest(number); }

void MergeMenyWindow::onUserEvent(int number, int /*control*/) {
  if (number == EvDeferredAction) logic_.deferred();
  if (number == EvWorkerDone) logic_.workerDone();
  // EvBringToFront: no action, so a second start has no visible effect.
}

bool MergeMenyWindow::startWorker() {
  return rt::ui::startWindow([] { return new MergeIt; }, 50000) != 0;
}

void MergeMenyWindow::refresh() {
  const MergeDefinition& d = logic_.definition();
  // setText also resets the modified flag, so a name filled in by a lookup does not start another
  // one when the entry loses focus. A side the logic has cleared turns blank here, replacing what
  // was typed.
  entries_[SideSource]->setText(rt::toQt(d.FORUMFROM.clip()));
  entries_[SideTarget]->setText(rt::toQt(d.FORUMTO.clip()));
  start_->setVisible(logic_.startShown());
  abort_->setVisible(logic_.abortShown());
  for (QWidget* w : {static_cast<QWidget*>(entries_[0]), static_cast<QWidget*>(entries_[1]),
                     static_cast<QWidget*>(lookups_[0]), static_cast<QWidget*>(lookups_[1]),
                     static_cast<QWidget*>(start_), static_cast<QWidget*>(abort_)})
    w->setEnabled(logic_.controlsEnabled());
}

void MergeMenyWindow::focusEntry(MergeSide side) { entries_[side]->setFocus(); }

}  // namespace vm::import
