/*
 * Asks the user for a top directory, for database files or for word index files, and stores the
 * answer. PathDialogLogic holds the entry and decides when OK may be pressed; PathDialog passes it
 * edits, keys and clicks, and NewPath runs both as a modal dialog. The path starts in the stored
 * directories, is tested by accept() and goes back to the store and the global through confirm().
 * Each edit withdraws the test, so accept() has to succeed again before confirm() does anything.
 */
#include "vmfil32/store/pathdialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/globals.h"

namespace vm {
namespace {

struct ModeTexts {
  const char* prompt;
  const char* hint;
  const char* explanation;
};

const ModeTexts kData{
    " Top directory for database files ",
    "Directory under which to place database directory tree",
    "The previously saved path to your data files is no longer valid. Please enter the "
    "appropriate top directory below which your database files reside and press TAB to enable "
    "the OK button. "};

const ModeTexts kWordIndex{
    " Top directory for Lexiprobe index files",
    "Directory where Lexiprobe index files will be created",
    "The previously saved path to your word index files is no longer valid. Please enter the "
    "appropriate top directory below which your word index files reside and press TAB to "
    "enable the OK button."};

const ModeTexts& textsOf(uint8_t mode) { return mode == NewPathWordIndex ? kWordIndex : kData; }

// Returns a reference, so that the constructor and confirm() assign straight to the global of the
// mode.
rt::Str<254>& globalOf(uint8_t mode) { return mode == NewPathWordIndex ? MasIdxPath : Mem.FileDir; }

std::string storedPath(uint8_t mode) {
  std::string text;
  if (mode == NewPathWordIndex) {
    uint8_t b = 0;
    int32_t l = 0;
    LPVars(DirGet, WordIndexPath, text, b, l);
  } else {
    AutoPath(DirGet, DirData, text);
  }
  return text;
}

// Sets the mode's item in memory; 0 when the store refused the path.
uint8_t setStoredPath(uint8_t mode, std::string text) {
  if (mode == NewPathWordIndex) {
    uint8_t b = 0;
    int32_t l = 0;
    return LPVars(DirSet, WordIndexPath, text, b, l);
  }
  return AutoPath(DirSet, DirData, text);
}

// A separate step after setStoredPath, so a refused path is not followed by a save.
void saveStoredPaths(uint8_t mode) {
  std::string unused;
  if (mode == NewPathWordIndex) {
    uint8_t b = 0;
    int32_t l = 0;
    LPVars(DirSave, 0, unused, b, l);
  } else {
    AutoPath(DirSave, 0, unused);
  }
}

}  // namespace

// Any other mode value falls back to NewPathData, so mode_ holds one of two values from here on.
PathDialogLogic::PathDialogLogic(uint8_t mode)
    : mode_(mode == NewPathWordIndex ? NewPathWordIndex : NewPathData) {
  entry_ = storedPath(mode_);
  if (entry_.size() > kEntrySize) entry_.resize(kEntrySize);
  // The global takes the stored path before the user has answered. confirm() compares the new path
  // with it, and leaving by Exit keeps it.
  globalOf(mode_) = entry_;
}

const char* PathDialogLogic::prompt() const { return textsOf(mode_).prompt; }
const char* PathDialogLogic::hint() const { return textsOf(mode_).hint; }
const char* PathDialogLogic::explanation() const { return textsOf(mode_).explanation; }

void PathDialogLogic::edit(const std::string& text) {
  entry_ = text.substr(0, kEntrySize);
  okEnabled_ = false;
}

bool PathDialogLogic::accept() {
  // Only a whole (absolute) path of a directory that exists counts.
  okEnabled_ = ExistPath(1, 0, 1, entry_, "") == 1;
  if (!okEnabled_)
    rt::ui::message("This path does not exist!\r\nPlease enter a valid path\r\n",
                    rt::clip(entry_), rt::ui::Icon::Information, rt::ui::ButtonOk);
  return okEnabled_;
}

// Returns false with the global untouched when the entry is untested or the store refuses the
// path; the window then stays open.
bool PathDialogLogic::confirm() {
  if (!okEnabled_) return false;
  std::string path = rt::clip(entry_);
  if (!setStoredPath(mode_, path)) return false;
  rt::Str<254>& global = globalOf(mode_);
  // Case does not count as a change: C:\DATA against c:\data skips the directory test below, yet
  // the global still takes the new spelling.
  if (rt::toUpper(path) != rt::toUpper(global.clip())) {
    // Time may have passed since accept() found the directory, so a changed path is looked up once
    // more.
    if (ExistPath(1, 0, 1, path, "") == 0) ExistPath(3, 0, 1, path, "");
  }
  global = path;
  saveStoredPaths(mode_);
  return true;
}

namespace {

// The window of the dialog: a thin layer over PathDialogLogic.
class PathDialog : public QDialog {
 public:
  explicit PathDialog(PathDialogLogic& logic) : logic_(logic) {
    setObjectName("NewPath");
    setWindowTitle("Update file path");
    auto* prompt = new QLabel(rt::toQt(logic.prompt()), this);
    entry_ = new QLineEdit(rt::toQt(logic.entry()), this);
    entry_->setObjectName("entry");
    entry_->setMaxLength(static_cast<int>(PathDialogLogic::kEntrySize));
    entry_->setToolTip(rt::toQt(logic.hint()));
    entry_->setStatusTip(entry_->toolTip());
    entry_->setMinimumWidth(entry_->fontMetrics().averageCharWidth() * 60);
    // The filter sees the keys before the line edit does, which lets Tab and Enter test the path
    // first.
    entry_->installEventFilter(this);
    prompt->setBuddy(entry_);
    auto* explanation = new QLabel(rt::toQt(logic.explanation()), this);
    explanation->setWordWrap(true);
    explanation->setFrameShape(QFrame::StyledPanel);
    explanation->setMargin(6);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("ok");
    ok_->setToolTip("Save changes");
    // OK starts disabled even when the entry already shows a stored path, because that path has
    // not been tested yet.
    ok_->setEnabled(false);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of them.
    ok_->setAutoDefault(false);
    exit_ = new QPushButton("E&xit", this);
    exit_->setObjectName("exit");
    exit_->setToolTip("Exit Vellamor");
    exit_->setAutoDefault(false);
    // A click on Exit leaves the entry untested: no box on the way out.
    exit_->setFocusPolicy(Qt::TabFocus);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(entry_);
    layout->addWidget(explanation);
    layout->addLayout(buttons);

    // textEdited comes from the user's editing only, not from setText, so filling the entry by
    // code would not reach the logic.
    connect(entry_, &QLineEdit::textEdited, this, [this](const QString& text) {
      logic_.edit(rt::fromQt(text));
      showOk();
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
      // This accept() is QDialog's and closes the window; the one in PathDialogLogic only tests
      // the path.
      if (logic_.confirm()) accept();
    });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == entry_ && e->type() == QEvent::KeyPress) {
      int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
          key == Qt::Key_Enter) {
        acceptEntry();
        // Swallowing the key keeps Tab from moving the focus and Enter from reaching the dialog;
        // acceptEntry chooses where the focus goes.
        return true;
      }
    }
    return QDialog::eventFilter(watched, e);
  }

 private:
  void acceptEntry() {
    bool found = logic_.accept();
    // Must come before setFocus below, since a disabled button cannot take the focus.
    showOk();
    if (found) {
      // With OK as the focused default button, a second Enter confirms the path that the first one
      // tested.
      ok_->setDefault(true);
      ok_->setFocus();
    } else {
      entry_->setFocus();
    }
  }
  void showOk() {
    ok_->setEnabled(logic_.okEnabled());
    if (!logic_.okEnabled()) ok_->setDefault(false);
  }

  // Held by reference: the logic has to outlive the window, which is why NewPath creates it first.
  PathDialogLogic& logic_;
  QLineEdit* entry_;
  QPushButton* ok_;
  QPushButton* exit_;
};

}  // namespace
}  // namespace vm

// Returns 1 only after a path was stored; Exit, closing the window and an unknown mode all give 0.
uint8_t NewPath(uint8_t mode) {
  if (mode != NewPathData && mode != NewPathWordIndex) return 0;
  vm::PathDialogLogic logic(mode);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  vm::PathDialog dialog(logic);
  rt::ui::ModalScope modal;
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
