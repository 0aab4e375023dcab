// The dialog "Find one or more Indexed Words" over the word lookup logic.
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include "runtime/text/cp1252.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/wordindex/word_lookup.h"

namespace {

using Lookup = vm::WordLookup;

// A check box of the matching options: its place in the grid, the option
// it shows, the control state that enables it, and the setter whose option
// rules follow a change (none: the option alone changes).
struct OptionBox {
  const char* text;
  const char* name;
  int row, column;
  // Pointers to members let one loop serve every box: logic_.*value reads or sets the option in
  // whichever lookup the dialog holds.
  bool Lookup::*value;
  bool Lookup::Controls::*enabled;
  void (Lookup::*set)(bool);
};
// The position in this table is also the index into boxes_, so a new option needs only a new row
// here, with a free grid cell.
constexpr OptionBox kOptionBoxes[] = {
    {"  Whole Word Only?", "wholeWord", 2, 0, &Lookup::wholeWord, &Lookup::Controls::wholeWord,
     nullptr},
    {" Soundex?", "soundex", 2, 1, &Lookup::soundex, &Lookup::Controls::soundex,
     &Lookup::setSoundex},
    {" Starts With...?", "startsWith", 3, 0, &Lookup::startsWith, &Lookup::Controls::startsWith,
     nullptr},
    {" Approximate Match?", "approximate", 3, 1, &Lookup::approximate,
     &Lookup::Controls::approximate, &Lookup::setApproximate},
    {" Phrase Search", "phrase", 4, 0, &Lookup::phraseSearch, &Lookup::Controls::phrase,
     &Lookup::setPhrase},
};
constexpr size_t kBoxes = std::size(kOptionBoxes);

// Shows the state of a WordLookup and passes the user's changes back to it. The option rules stay
// in the logic; after a change that may touch other controls, show() copies the whole state to the
// widgets again.
class LookupDialog {
 public:
  explicit LookupDialog(Lookup& logic) : logic_(logic) {
    dialog_.setObjectName(QStringLiteral("P1$WINDOW"));
    dialog_.setWindowTitle(QStringLiteral("Find one or more Indexed Words"));
    auto* layout = new QVBoxLayout(&dialog_);
    auto* group = new QGroupBox(QStringLiteral("Find search words"));
    auto* grid = new QGridLayout(group);
    buildLine(grid);
    buildOptions(grid);
    buildDegree(grid);
    layout->addWidget(group);
    layout->addLayout(buildButtons());
    // Connected after all the widgets exist, since the handlers and show() use the pointers that
    // the build steps fill in.
    connectOptions();
    connectButtons();
  }

  void run() {
    // Comes before the focus is set, because it decides whether "Next" is visible.
    show();
    if (logic_.nextFocused())
      next_->setFocus();
    else
      entry_->setFocus();
    rt::ui::ModalScope modal;
    dialog_.exec();
  }

 private:
  void buildLine(QGridLayout* grid);
  void buildOptions(QGridLayout* grid);
  void buildDegree(QGridLayout* grid);
  QHBoxLayout* buildButtons();
  void connectOptions();
  void connectButtons();
  void show();

  // Held by reference: the lookup must outlive the dialog, and the caller reads its result
  // afterwards.
  Lookup& logic_;
  QDialog dialog_;
  // These pointers own nothing. The layouts make the widgets children of dialog_, which deletes
  // them.
  QLineEdit* entry_ = nullptr;
  std::array<QCheckBox*, kBoxes> boxes_{};
  QLabel* degreeLabel_ = nullptr;
  QSpinBox* degree_ = nullptr;
  QPushButton *ok_ = nullptr, *next_ = nullptr, *cancel_ = nullptr;
};

void LookupDialog::buildLine(QGridLayout* grid) {
  grid->addWidget(new QLabel(QStringLiteral(" Indexed Words(s) Separated by a Space: ")), 0, 0, 1,
                  2);
  entry_ = new QLineEdit(rt::toQt(logic_.line));
  entry_->setObjectName(QStringLiteral("line"));
  entry_->setMaxLength(256);
  entry_->setMinimumWidth(entry_->fontMetrics().averageCharWidth() * 40);
  grid->addWidget(entry_, 1, 0, 1, 2);
}

// The matching options, and "Search Memos?", always on (the word list has
// no memo).
void LookupDialog::buildOptions(QGridLayout* grid) {
  auto check = [grid](const char* text, const char* name, int row, int column) {
    auto* box = new QCheckBox(QString::fromLatin1(text));
    box->setObjectName(QString::fromLatin1(name));
    grid->addWidget(box, row, column);
    return box;
  };
  for (size_t i = 0; i < kBoxes; ++i) {
    const OptionBox& o = kOptionBoxes[i];
    boxes_[i] = check(o.text, o.name, o.row, o.column);
  }
  // Kept out of boxes_ and connected to nothing, so show() never changes it.
  QCheckBox* memos = check("Search Memos?", "memos", 4, 1);
  memos->setChecked(true);
  memos->setEnabled(false);
}

void LookupDialog::buildDegree(QGridLayout* grid) {
  degreeLabel_ = new QLabel(QStringLiteral("Degree of Mismatch:"));
  degree_ = new QSpinBox;
  degree_->setObjectName(QStringLiteral("degree"));
  // Raises the spin box from its initial 0 to 1, which is also the starting degree in the logic,
  // so the two agree before the first change.
  degree_->setRange(1, 5);
  grid->addWidget(degreeLabel_, 5, 0);
  grid->addWidget(degree_, 5, 1);
}

QHBoxLayout* LookupDialog::buildButtons() {
  auto* buttons = new QHBoxLayout;
  auto button = [buttons](const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    return b;
  };
  ok_ = button("OK", "ok");
  ok_->setDefault(true);
  next_ = button("Next", "next");
  cancel_ = button("Cancel", "cancel");
  return buttons;
}

// The options and the controls as the logic holds them now.
void LookupDialog::show() {
  const Lookup::Controls& c = logic_.controls();
  for (size_t i = 0; i < kBoxes; ++i) {
    // Without the blocker setChecked() would fire toggled and run the option's setter again:
    // choosing Soundex clears the approximate option, and unchecking that box here would call
    // setApproximate(false) and show() from within show().
    const QSignalBlocker block(boxes_[i]);
    boxes_[i]->setChecked(logic_.*kOptionBoxes[i].value);
    boxes_[i]->setEnabled(c.*kOptionBoxes[i].enabled);
  }
  degreeLabel_->setVisible(c.degree);
  degree_->setVisible(c.degree);
  degree_->setEnabled(c.degree);
  next_->setVisible(c.next);
}

void LookupDialog::connectOptions() {
  for (size_t i = 0; i < kBoxes; ++i) {
    const OptionBox& o = kOptionBoxes[i];
    // Capturing o by reference is sound because it refers to an entry of the static table, not to
    // a loop local.
    QObject::connect(boxes_[i], &QCheckBox::toggled, &dialog_, [this, &o](bool on) {
      if (!o.set) {
        // An option without a setter affects no other control, so nothing needs redrawing.
        logic_.*o.value = on;
        return;
      }
      (logic_.*o.set)(on);
      show();
    });
  }
  QObject::connect(degree_, &QSpinBox::valueChanged, &dialog_,
                   [this](int v) { logic_.degree = v; });
  // textEdited reports only the user's typing, not text set by the program. The refresh is needed
  // because a "*" typed or deleted switches several boxes.
  QObject::connect(entry_, &QLineEdit::textEdited, &dialog_, [this](const QString& text) {
    logic_.setLine(rt::fromQt(text));
    show();
  });
}

void LookupDialog::connectButtons() {
  QObject::connect(ok_, &QPushButton::clicked, &dialog_, [this] {
    // Takes the line from the field once more, so the search uses exactly what is shown even if no
    // edit was reported.
    logic_.setLine(rt::fromQt(entry_->text()));
    dialog_.hide();
    // True whenever a finder ran, even one that failed or was cancelled; the caller learns which
    // from result().
    if (logic_.ok()) {
      dialog_.accept();
      return;
    }
    show();
    dialog_.show();
    entry_->setFocus();
  });
  // Accepts with result 1 and runs no finder, leaving the found queue as it was.
  QObject::connect(next_, &QPushButton::clicked, &dialog_, [this] {
    logic_.next();
    dialog_.accept();
  });
  // No result is set here: the lookup still holds its 2, which the caller takes as nothing looked
  // up.
  QObject::connect(cancel_, &QPushButton::clicked, &dialog_, &QDialog::reject);
}

}  // namespace

// Keeps the stop word file open around the whole dialog, because ok() tests words against it. Both
// ways out close it again, so each open has its matching close.
void FindIndexedWords(vm::FoundWordQ& found, vm::WordListScanInfo& info, ProSearchState& state,
                      PhraseWordQ& phrase) {
  GlobalResponse = 2;
  // Despite its name the call opens or closes according to its first argument; this one opens.
  OP_CLOSE(OpOpenShared, FnStopWords);
  vm::WordLookup logic(found, info, state, phrase);
  if (!logic.open()) {
    OP_CLOSE(OpCloseCounted, FnStopWords);
    GlobalResponse = 2;
    return;
  }
  // The dialog is a temporary, destroyed at the end of this statement, before the file is closed
  // and while the lookup still exists.
  LookupDialog(logic).run();
  OP_CLOSE(OpCloseCounted, FnStopWords);
  // Set last, since lookUp() reads GlobalResponse as the finder's answer and its value at this
  // point may be left over from a single word.
  GlobalResponse = logic.result();
}
