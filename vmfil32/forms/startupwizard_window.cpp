/*
 * Shows the wizard's pages in a stack and turns button clicks and keys into calls on the logic
 * object, which calls back through the Host methods to redraw, open dialogs or close. The logic
 * owns the values: typing is copied into it at once, and refresh() copies its state back into the
 * widgets. refreshing_ marks that copy, so handlers ignore signals the copy itself raises. The
 * handlers here decide where the focus goes, after the logic has turned the page.
 */
#include "vmfil32/forms/startupwizard_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/event.h"
#include "runtime/ui/registry.h"
#include "vmfil32/forms/mailform.h"
#include "vmfil32/forms/mailform_window.h"
#include "vmfil32/import/selectdir.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {
namespace {

constexpr uint8_t kPlaceSlot = 17;  // of the first window table, shared with the Import Wizard
// The same length as the buffer in selectDirectory(), so a typed path and a chosen one have the
// same limit.
constexpr int kPathLength = 254;
constexpr int kMailNameLength = 40;

// Initialised for its side effect: it registers the factory that creates this window. The variable
// itself is not read.
[[maybe_unused]] const bool wizardRegistered =
    registerSemaWindow(SemaStartUpWizard, [] { return new StartUpWizardWindow; });

QString q(const std::string& s) { return rt::toQt(s); }

}  // namespace

// logic_ is built before any widget exists. That works because its constructor stores the Host
// reference without calling it; a refresh() from there would use pointers that are not set yet.
StartUpWizardWindow::StartUpWizardWindow(QWidget* parent)
    : rt::ui::Window(parent), logic_(*this) {
  setObjectName("StartUpWizard");
  setRegistration(std::string(rt::ui::NotToolsGroup), "StartUpWizard");
  setAnswersBringToFront(false);
  setHelpTopic("~StartUp_Wizard");
  setWindowTitle(QStringLiteral(" StartUp Wizard"));

  pages_ = new QStackedWidget(this);
  // Pages are added in enum order, so a page's index in the stack equals its StartUpPage value, on
  // which refresh() relies.
  for (int p = StartUpWelcome; p <= StartUpStart; ++p) pages_->addWidget(buildPage(p));
  instructionsBox_ = new QGroupBox(this);
  instructionsBox_->setObjectName("instructionsBox");
  instructions_ = explanationBox(instructionsBox_, "instructions",
                               {startUpInstructionText(StartUpDefaults),
                                startUpInstructionText(StartUpMail),
                                startUpInstructionText(StartUpStart)});
  (new QVBoxLayout(instructionsBox_))->addWidget(instructions_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(instructionsBox_, 1);
  // Needs all four pages built, since it connects buttons and entries from each of them.
  connectPages();

  // Never smaller than its contents, whatever place the slot holds.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  restorePlace(*this, PositionTable::First, kPlaceSlot);
  // Fills the widgets from the logic and hides the instruction box, as the wizard starts on the
  // welcome page.
  refresh();
  next_[StartUpWelcome]->setFocus();
}

QPushButton* StartUpWizardWindow::button(QWidget* parent, const QString& name, const char* text,
                                         const char* tip) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromLatin1(tip));
  b->setAutoDefault(false);
  return b;
}

QWidget* StartUpWizardWindow::buildPage(int page) {
  auto* w = new QWidget(this);
  auto* grid = new QGridLayout(w);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  const QString n = QString::number(page);
  // The first page has no "&Back", so back_[0] stays null. The last has no "&Next": next_ has
  // three entries, and index 3 would lie outside it.
  if (page != StartUpWelcome)
    buttons->addWidget(back_[page] = button(w, "back" + n, "&Back", "Go back to previous step"));
  if (page != StartUpStart)
    buttons->addWidget(next_[page] = button(w, "next" + n, "&Next", "Proceed to next step"));
  switch (page) {
    case StartUpWelcome: {
      auto* title = new QLabel(QStringLiteral(" Welcome to the StartUpWizard!"), w);
      QFont big = title->font();
      big.setBold(true);
      big.setPointSizeF(big.pointSizeF() * 1.3);
      title->setFont(big);
      auto* logo = new QLabel(w);
      logo->setObjectName("logo");
      logo->setPixmap(QApplication::windowIcon().pixmap(48, 48));
      QTextEdit* welcome = explanationBox(w, "welcome", {kStartUpWelcomeText});
      welcome->setPlainText(q(StartUpWizardLogic::welcomeText()));
      grid->addWidget(logo, 0, 0, 2, 1, Qt::AlignTop);
      grid->addWidget(title, 0, 1);
      grid->addWidget(welcome, 1, 1);
      buttons->addWidget(cancel_ = button(w, "cancel", "Cancel", "Quit the StartUpWizard"));
      break;
    }
    case StartUpDefaults: {
      auto* typeBox = new QGroupBox(QStringLiteral(" Default import file type "), w);
      type_ = new QComboBox(typeBox);
      type_->setObjectName("type");
      type_->setEditable(true);
      // Typed text must not become a list item; acceptType() lets the logic decide whether the
      // name is known.
      type_->setInsertPolicy(QComboBox::NoInsert);
      type_->setToolTip(QStringLiteral("Default message file type for import"));
      for (const ImportTypeRow& r : logic_.types()) type_->addItem(q(r.TYPESTRING.clip()));
      type_->setMaxVisibleItems(type_->count());
      type_->setFont(configuredFont(CfgEntryFont));
      type_->lineEdit()->installEventFilter(this);
      (new QVBoxLayout(typeBox))->addWidget(type_);
      auto* pathBox = new QGroupBox(QStringLiteral(" Default path to import files "), w);
      path_ = new QLineEdit(pathBox);
      path_->setObjectName("path");
      path_->setMaxLength(kPathLength);
      path_->setToolTip(QStringLiteral("Default path to import files"));
      path_->setFont(configuredFont(CfgEntryFont));
      // Room for about 50 average characters; a longer path, up to the limit, scrolls within the
      // entry.
      path_->setMinimumWidth(path_->fontMetrics().averageCharWidth() * 50);
      pathButton_ = button(pathBox, "pathButton", "...", "Select the directory of import files");
      auto* pathLine = new QHBoxLayout(pathBox);
      pathLine->addWidget(path_, 1);
      pathLine->addWidget(pathButton_);
      grid->addWidget(typeBox, 0, 0);
      grid->addWidget(pathBox, 1, 0);
      break;
    }
    case StartUpMail: {
      auto* box = new QGroupBox(QStringLiteral(" Mail database name "), w);
      mailName_ = new QLineEdit(box);
      mailName_->setObjectName("mailName");
      mailName_->setMaxLength(kMailNameLength);
      mailName_->setToolTip(QStringLiteral("Specify mail database name"));
      mailName_->setFont(configuredFont(CfgEntryFont));
      mailName_->setMinimumWidth(mailName_->fontMetrics().averageCharWidth() * kMailNameLength);
      mailName_->installEventFilter(this);
      (new QVBoxLayout(box))->addWidget(mailName_);
      grid->addWidget(box, 0, 0);
      break;
    }
    case StartUpStart:
      buttons->addWidget(start_ = button(w, "start", "S&tart", "Start the ImportWizard"));
      break;
  }
  // Setting a stretch on the row after the last one adds that row to the grid. With two rows of
  // content, row 2 becomes the stretching gap and the next rowCount() is 3, so the buttons land in
  // row 3 at the bottom of the page.
  grid->setRowStretch(grid->rowCount(), 1);
  grid->addLayout(buttons, grid->rowCount(), 0, 1, grid->columnCount());
  return w;
}

void StartUpWizardWindow::connectPages() {
  // Wraps a handler so that it does nothing during refresh() and holds a Busy object while it
  // runs. The handler is captured by value because the connection outlives this method.
  auto busy = [this](auto f) {
    return [this, f] {
      if (refreshing_) return;
      Busy b(this);
      f();
    };
  };
  connect(cancel_, &QPushButton::clicked, this, busy([this] { logic_.cancel(); }));
  // The logic turns the page first, through refresh(); the focus can then go to an entry that is
  // on the visible page. The other page changes that set the focus follow the same order.
  connect(next_[StartUpWelcome], &QPushButton::clicked, this, busy([this] {
            logic_.welcomeNext();
            type_->setFocus();
          }));
  // Qt emits activated for a choice by the user, not for the setCurrentText() in refresh().
  connect(type_, &QComboBox::activated, this, busy([this] { acceptType(); }));
  // textEdited is not emitted by setText(), so refresh() does not feed its own text back into the
  // logic.
  connect(path_, &QLineEdit::textEdited, this,
          [this](const QString& text) { logic_.editPath(rt::fromQt(text)); });
  connect(pathButton_, &QPushButton::clicked, this, busy([this] {
            logic_.choosePath();
            // Runs whether a directory was chosen or the dialog was cancelled.
            next_[StartUpDefaults]->setFocus();
          }));
  connect(back_[StartUpDefaults], &QPushButton::clicked, this,
          busy([this] { logic_.defaultsBack(); }));
  connect(next_[StartUpDefaults], &QPushButton::clicked, this, busy([this] {
            logic_.defaultsNext();
            mailName_->setFocus();
          }));
  connect(mailName_, &QLineEdit::textEdited, this,
          [this](const QString& text) { logic_.editMailName(rt::fromQt(text)); });
  connect(back_[StartUpMail], &QPushButton::clicked, this, busy([this] { logic_.mailBack(); }));
  connect(next_[StartUpMail], &QPushButton::clicked, this, busy([this] { mailNext(); }));
  connect(back_[StartUpStart], &QPushButton::clicked, this, busy([this] { logic_.startBack(); }));
  connect(start_, &QPushButton::clicked, this, busy([this] {
            // When the path is refused the logic has already gone back to the import defaults,
            // where this entry is.
            if (!logic_.start()) path_->setFocus();
          }));
}

// A type chosen in the list or typed: an unknown name keeps the focus.
void StartUpWizardWindow::acceptType() {
  if (logic_.chooseType(rt::fromQt(type_->currentText())))
    path_->setFocus();
  else
    type_->setFocus();
}

// Tab in the name entry accepts a typed name; the focus moves to "&Next".
void StartUpWizardWindow::acceptMailName() {
  // The result is not needed: a cancelled form has cleared the name, and the page stays the same
  // either way.
  if (logic_.mailNamePending()) logic_.createMailDatabase();
  next_[StartUpMail]->setFocus();
}

// "&Next" and Enter in the name entry.
void StartUpWizardWindow::mailNext() {
  // On false the page stays and the name is empty, so pressing the focused "&Next" again moves on
  // without a database.
  if (logic_.mailNext())
    start_->setFocus();
  else
    next_[StartUpMail]->setFocus();
}

bool StartUpWizardWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && !refreshing_) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((enter || key == Qt::Key_Tab) && watched == type_->lineEdit()) {
      Busy b(this);
      acceptType();
      return true;
    }
    // Enter is taken in every case, even with an empty name, and acts as "&Next". Tab is taken
    // just while a name is pending; otherwise it falls through and moves the focus as usual.
    // Returning true keeps the entry from handling the key as well.
    if (watched == mailName_ && (enter || (key == Qt::Key_Tab && logic_.mailNamePending()))) {
      Busy b(this);
      if (enter)
        mailNext();
      else
        acceptMailName();
      return true;
    }
  }
  return rt::ui::Window::eventFilter(watched, e);
}

void StartUpWizardWindow::refresh() {
  // Set around the whole update, because changing widgets can emit signals or move the focus while
  // logic and widgets still differ.
  refreshing_ = true;
  pages_->setCurrentIndex(logic_.page());
  instructionsBox_->setVisible(logic_.instructionsShown());
  instructionsBox_->setTitle(QString::fromLatin1(logic_.instructionsTitle()));
  instructions_->setPlainText(q(logic_.instructionsText()));
  // Set without a comparison, so typed text that was not accepted as a type is replaced by the
  // name of the current type.
  type_->setCurrentText(q(logic_.typeName()));
  // Setting the text moves the cursor to the end, so an entry that already matches is left alone;
  // otherwise a refresh would disturb someone typing.
  if (path_->text() != q(logic_.importPath())) path_->setText(q(logic_.importPath()));
  if (mailName_->text() != q(logic_.mailName())) mailName_->setText(q(logic_.mailName()));
  refreshing_ = false;
}

void StartUpWizardWindow::onRefocus() { refresh(); }

// Closing goes through the logic, so it has the same effect as "Cancel", and the window closes
// when the logic calls leave().
void StartUpWizardWindow::onCloseRequest(int /*number*/) { logic_.cancel(); }

bool StartUpWizardWindow::selectDirectory(std::string& path, const std::string& caption) {
  // The dialog works on a copy that starts with the current path; the caller's string changes only
  // when the result is 1.
  rt::Str<254> directory(path), masks;
  if (SelectDir(import::DirModeDirectory, directory, masks, import::kDirectoryOnly, caption) != 1)
    return false;
  path = directory.clip();
  return true;
}

bool StartUpWizardWindow::addMailDatabase(uint32_t& nextDir, uint32_t& id, std::string& name) {
  return UpDateBox(nextDir, &id, &name) == 1;
}

void StartUpWizardWindow::postToFrame(int event) { rt::ui::postToFrame(event); }

void StartUpWizardWindow::leave() {
  // The place is taken from the window itself, so it is stored before the window closes.
  storePlace(*this, PositionTable::First, kPlaceSlot);
  closeWindow();
}

}  // namespace vm
