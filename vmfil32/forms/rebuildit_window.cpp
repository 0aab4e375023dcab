/*
 * Gives the rebuild worker its window: labels for its status lines, an Abort button and the way to
 * post events. Job calls from the base window go straight to the worker, and the worker answers
 * through the Host methods, so this class holds no job state of its own. The worker is built
 * before the widgets, which take the title and wait text from it.
 */
#include "vmfil32/forms/rebuildit_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/userevents.h"

namespace vm {
namespace {

// Initialising this constant at program start registers the factory; the value itself is not read,
// hence maybe_unused.
[[maybe_unused]] const bool workerRegistered =
    registerSemaWindow(SemaRebuildIt, [] { return new RebuildItWindow; });

}  // namespace

RebuildItWindow::RebuildItWindow(QWidget* parent)
    : JobWindow(Start::OnOpenOrFocus, parent), worker_(*this) {
  setObjectName("P1$BASEWINDOW");
  setRegistration(std::string(rt::ui::ImportGroup), "RebuildIt");
  setAnswersBringToFront(false);
  setHelpTopic("~Rebuilding_the_database_lists");
  setWindowTitle(rt::toQt(worker_.title()));

  auto* box = new QGroupBox(QStringLiteral("Rebuilding Database List"), this);
  auto* lines = new QVBoxLayout(box);
  auto* wait = new QLabel(rt::toQt(worker_.waitText()), box);
  wait->setObjectName("wait");
  lines->addWidget(wait);
  for (int i = 0; i < 4; ++i) {
    lines_[i] = new QLabel(box);
    lines_[i]->setObjectName(QStringLiteral("status%1").arg(i + 1));
    lines_[i]->setMinimumWidth(lines_[i]->fontMetrics().averageCharWidth() * 52);
    lines->addWidget(lines_[i]);
  }
  abort_ = new QPushButton(QStringLiteral("Abort"), this);
  abort_->setObjectName("abort");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(abort_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addLayout(buttons);
  abort_->setFocus();
  connect(abort_, &QPushButton::clicked, this, [this] {
    Busy busy(this);
    worker_.abort();
  });
}

// Closes the worker while the window that serves as its Host is still whole; the worker's own
// destructor then finds nothing left to do.
RebuildItWindow::~RebuildItWindow() { worker_.close(); }

void RebuildItWindow::startJob() { worker_.opened(); }

void RebuildItWindow::tickJob() { worker_.tick(); }

void RebuildItWindow::closeJob(int number) { worker_.closeRequest(number); }

void RebuildItWindow::deferredJob() { worker_.closeRequest(EvDeferredAction); }

void RebuildItWindow::postToStarter(int event) {
  rt::ui::postEvent(event, 0, std::string("RebuildMeny"));
}

void RebuildItWindow::status(int line, const std::string& text) {
  if (line >= 1 && line <= 4) lines_[line - 1]->setText(rt::toQt(text));
}

void RebuildItWindow::jobEnded() { closeWindow(); }

}  // namespace vm
