/*
 * Shows the rebuild instructions with the start and abort buttons and forwards clicks, close
 * requests and user events to logic_. The logic calls back through startWorker to launch the
 * worker and through refresh to bring the widgets in line with its state. The window's factory is
 * registered while the program loads, so it can be started by name.
 */
#include "vellam32/frame/rebuildmeny_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/toolicons.h"
#include "vellam32/frame/userevents.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/windowsettings.h"

namespace v32 {
namespace {

constexpr uint8_t kPlaceSlot = 5;  // of the second window position table
constexpr uint8_t kInstructions = 10;

// The initializer is what matters: it enters the factory at load time, and the stored result
// decides nothing.
const bool rebuildRegistered =
    registerProgramWindow("RebuildMeny", [] { return new RebuildMenyWindow; });

}  // namespace

RebuildMenyWindow::RebuildMenyWindow() : StarterWindow("RebuildIt", kPlaceSlot), logic_(*this) {
  (void)rebuildRegistered;
  setObjectName("RebuildMeny");
  setRegistration(std::string(rt::ui::NotToolsGroup), "RebuildMeny");
  setAnswersBringToFront(false);
  setHelpTopic("~Rebuilding_the_database_lists");
  setWindowTitle(QStringLiteral(" Rebuild Utility "));

  auto* logo = new QLabel(this);
  logo->setObjectName("logo");
  logo->setPixmap(programIcon().pixmap(48, 48));
  auto* heading = new QLabel(QStringLiteral("Instructions for Rebuild Utility"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  text_ = new QTextEdit(this);
  text_->setObjectName("instructions");
  text_->setReadOnly(true);
  text_->setPlainText(rt::toQt(GetMenuText(kInstructions)));
  vm::setReadOnlyLook(text_);
  // The size follows the font, 60 average characters by 12 lines: 7-pixel characters and 16-pixel
  // lines give 420 by 192.
  text_->setMinimumSize(text_->fontMetrics().averageCharWidth() * 60,
                        text_->fontMetrics().lineSpacing() * 12);
  nextId_ = button("nextId", "Next ID", "Check for highest ID and bump next ID generator");
  rebuild_ = button("rebuild", "Rebuild", "Start the rebuild procedure");
  abort_ = button("abort", "Abort", "Quit the rebuild procedure");

  auto* top = new QHBoxLayout;
  top->addWidget(logo, 0, Qt::AlignTop);
  top->addWidget(heading, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(nextId_);
  buttons->addWidget(rebuild_);
  buttons->addWidget(abort_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);

  connect(nextId_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    logic_.start(RequestNextId);
  });
  connect(rebuild_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    logic_.start(RequestRebuild);
  });
  connect(abort_, &QPushButton::clicked, this, [this] { logic_.abort(); });
  restorePlace();
  // Needs the text and the three buttons to exist. Without this first call Abort would show beside
  // the start buttons.
  refresh();
}

QPushButton* RebuildMenyWindow::button(const char* name, const char* text, const char* tip) {
  return vm::jobButton(this, name, text, tip);
}

void RebuildMenyWindow::onCloseRequest(int number) { logic_.closeRequest(number); }

// Numbers other than these two are ignored here.
void RebuildMenyWindow::onUserEvent(int number, int /*control*/) {
  if (number == EvDeferredAction) logic_.deferred();
  if (number == EvWorkerDone) logic_.workerDone();
}

// False means that no window is registered for the worker's code, so nothing was started; true
// says only that the start was requested.
bool RebuildMenyWindow::startWorker() {
  if (!vm::semaWindowRegistered(SemaRebuildIt)) return false;
  SemaFore(SemaRebuildIt);
  return true;
}

// Start buttons and Abort are never meant to show together, as both follow from whether the
// starter has started. Enabling is separate: it covers the visible and the hidden controls alike.
void RebuildMenyWindow::refresh() {
  nextId_->setVisible(logic_.startButtonsShown());
  rebuild_->setVisible(logic_.startButtonsShown());
  abort_->setVisible(logic_.abortShown());
  for (QWidget* w : {static_cast<QWidget*>(text_), static_cast<QWidget*>(nextId_),
                     static_cast<QWidget*>(rebuild_), static_cast<QWidget*>(abort_)})
    w->setEnabled(logic_.controlsEnabled());
}

}  // namespace v32
