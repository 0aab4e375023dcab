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

#include "runtime/text/cp1252.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/wordindex/word_lookup.h"

void FindIndexedWords(vm::FoundWordQ& found, vm::WordListScanInfo& info, ProSearchState& state,
                      PhraseWordQ& phrase) {
  GlobalResponse = 2;
  OP_CLOSE(OpOpenShared, FnStopWords);
  vm::WordLookup logic(found, info, state, phrase);
  if (!logic.open()) {
    OP_CLOSE(OpCloseCounted, FnStopWords);
    GlobalResponse = 2;
    return;
  }
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("P1$WINDOW"));
  dialog.setWindowTitle(QStringLiteral("Find one or more Indexed Words"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* group = new QGroupBox(QStringLiteral("Find search words"));
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(QStringLiteral(" Indexed Words(s) Separated by a Space: ")), 0, 0, 1, 2);
  auto* entry = new QLineEdit(rt::toQt(logic.line));
  entry->setObjectName(QStringLiteral("line"));
  entry->setMaxLength(256);
  entry->setMinimumWidth(entry->fontMetrics().averageCharWidth() * 40);
  grid->addWidget(entry, 1, 0, 1, 2);
  auto check = [&](const char* text, const char* name, int row, int col) {
    auto* box = new QCheckBox(QString::fromLatin1(text));
    box->setObjectName(QString::fromLatin1(name));
    grid->addWidget(box, row, col);
    return box;
  };
  QCheckBox* whole = check("  Whole Word Only?", "wholeWord", 2, 0);
  QCheckBox* soundex = check(" Soundex?", "soundex", 2, 1);
  QCheckBox* starts = check(" Starts With...?", "startsWith", 3, 0);
  QCheckBox* approx = check(" Approximate Match?", "approximate", 3, 1);
  QCheckBox* phraseBox = check(" Phrase Search", "phrase", 4, 0);
  QCheckBox* memos = check("Search Memos?", "memos", 4, 1);
  memos->setChecked(true);
  memos->setEnabled(false);  // the word list has no memo
  auto* degreeLabel = new QLabel(QStringLiteral("Degree of Mismatch:"));
  auto* degree = new QSpinBox;
  degree->setObjectName(QStringLiteral("degree"));
  degree->setRange(1, 5);
  grid->addWidget(degreeLabel, 5, 0);
  grid->addWidget(degree, 5, 1);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  auto* next = new QPushButton(QStringLiteral("Next"));
  next->setObjectName(QStringLiteral("next"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("cancel"));
  buttons->addWidget(ok);
  buttons->addWidget(next);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  auto show = [&] {
    const vm::WordLookup::Controls& c = logic.controls();
    const QSignalBlocker b1(whole), b2(soundex), b3(starts), b4(approx), b5(phraseBox);
    whole->setChecked(logic.wholeWord);
    soundex->setChecked(logic.soundex);
    starts->setChecked(logic.startsWith);
    approx->setChecked(logic.approximate);
    phraseBox->setChecked(logic.phraseSearch);
    whole->setEnabled(c.wholeWord);
    soundex->setEnabled(c.soundex);
    starts->setEnabled(c.startsWith);
    approx->setEnabled(c.approximate);
    phraseBox->setEnabled(c.phrase);
    degreeLabel->setVisible(c.degree);
    degree->setVisible(c.degree);
    degree->setEnabled(c.degree);
    next->setVisible(c.next);
  };
  QObject::connect(whole, &QCheckBox::toggled, &dialog, [&](bool on) { logic.wholeWord = on; });
  QObject::connect(starts, &QCheckBox::toggled, &dialog, [&](bool on) { logic.startsWith = on; });
  QObject::connect(soundex, &QCheckBox::toggled, &dialog, [&](bool on) {
    logic.setSoundex(on);
    show();
  });
  QObject::connect(approx, &QCheckBox::toggled, &dialog, [&](bool on) {
    logic.setApproximate(on);
    show();
  });
  QObject::connect(phraseBox, &QCheckBox::toggled, &dialog, [&](bool on) {
    logic.setPhrase(on);
    show();
  });
  QObject::connect(degree, &QSpinBox::valueChanged, &dialog, [&](int v) { logic.degree = v; });
  QObject::connect(entry, &QLineEdit::textEdited, &dialog, [&](const QString& text) {
    logic.setLine(rt::fromQt(text));
    show();
  });
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
    logic.setLine(rt::fromQt(entry->text()));
    dialog.hide();
    if (logic.ok()) {
      dialog.accept();
      return;
    }
    show();
    dialog.show();
    entry->setFocus();
  });
  QObject::connect(next, &QPushButton::clicked, &dialog, [&] {
    logic.next();
    dialog.accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  show();
  if (logic.nextFocused())
    next->setFocus();
  else
    entry->setFocus();
  {
    rt::ui::ModalScope modal;
    dialog.exec();
  }
  OP_CLOSE(OpCloseCounted, FnStopWords);
  GlobalResponse = logic.result();
}
