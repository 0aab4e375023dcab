/*
 * Shows an import procedure on five tabbed pages over a BatchForm, which holds the values and
 * decides what may be chosen. The page builders create the widgets and connect them so that a
 * user's action goes to the form first; where it can affect other fields, refresh() then redraws
 * the pages from the form. The connected signals come from the user and not from setText() or
 * setChecked(), so refresh() does not set off the handlers again. OK asks the form to store the
 * procedure, and the answer decides whether the dialog closes, moves to the file page or stays
 * open.
 */
#include "vmfil32/forms/batchform_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "runtime/text/cp1252.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "vmfil32/forms/batchform.h"
#include "vmfil32/forms/formdialog_window.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace {

constexpr uint8_t kPlaceSlot = 16;  // of the second position table
// The values are page indexes: they must follow the order of the addTab() calls in the
// constructor, and showInstructions() uses them to index its table of texts.
enum Tab { TabGeneral, TabKinds, TabMethod, TabFiles, TabOptions };

class BatchDialog : public vm::TabbedFormDialog {
 public:
  explicit BatchDialog(vm::BatchForm& form);

 protected:
  void ok() override;
  // The base class connects this before any page exists, so adding the first page already calls it
  // from within the constructor; it may use only form_ and the base members.
  void pageChosen(int) override { showInstructions(); }

 private:
  QWidget* general();
  QWidget* kinds();
  QWidget* method();
  QWidget* files();
  QWidget* options();
  QLineEdit* entry(QWidget* parent, const char* name, int chars, bool readOnly = false);
  QPushButton* button(QWidget* parent, const char* name, const char* text);
  void showInstructions();
  void refresh();

  // Only a reference: the form must outlive the dialog, which is why UpdateBatch() declares it
  // first.
  vm::BatchForm& form_;
  // The page builders fill these pointers and Qt's parent widgets own the objects. refresh() uses
  // nearly all of them without a check, so all five builders must have run before it.
  QLineEdit *description_ = nullptr, *mailName_ = nullptr, *forumName_ = nullptr;
  QLineEdit *directory_ = nullptr, *masks_ = nullptr, *topic_ = nullptr;
  QComboBox* type_ = nullptr;
  QCheckBox *mail_ = nullptr, *forum_ = nullptr, *news_ = nullptr, *reimport_ = nullptr;
  QPushButton *mailLookup_ = nullptr, *forumLookup_ = nullptr, *lookup_ = nullptr;
  QPushButton* topicLookup_ = nullptr;
  QButtonGroup *filter_ = nullptr, *method_ = nullptr;
  QLabel *directoryPrompt_ = nullptr, *masksPrompt_ = nullptr;
  QStackedWidget* spec_ = nullptr;
  QTableWidget* fileList_ = nullptr;
  QGroupBox* topicGroup_ = nullptr;
};

// The numbers are the texts the instructions box may have to show: 20, 21, 22 and 24 belong to
// fixed pages, while 23, 25 and 27 are the alternatives for the file page.
BatchDialog::BatchDialog(vm::BatchForm& form)
    : TabbedFormDialog("P14$QUICKWINDOW", rt::toQt(form.title()),
                       "~Predefining_an_import_procedure_for_the_Task_Manager",
                       rt::toQt(form.okTip()), {20, 21, 22, 23, 24, 25, 27}),
      form_(form) {
  tabs_->addTab(general(), QStringLiteral("General"));
  tabs_->addTab(kinds(), QStringLiteral("Msg types"));
  tabs_->addTab(method(), QStringLiteral("Method"));
  tabs_->addTab(files(), QStringLiteral("File spec"));
  tabs_->addTab(options(), QStringLiteral("Options"));
  // When deleting, whole pages are disabled but OK is not. A child cannot be enabled inside a
  // disabled parent, so the setEnabled(true) calls in refresh() do not open single fields again.
  for (int i = 0; i < tabs_->count(); ++i) tabs_->widget(i)->setEnabled(form_.editable());
  refresh();
}

QLineEdit* BatchDialog::entry(QWidget* parent, const char* name, int chars, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setFont(vm::configuredFont(CfgEntryFont));
  // The font is set before this line because the width is measured with it: 40 characters
  // averaging 7 pixels give at least 42 * 7 = 294. It is a minimum width only and does not limit
  // the length of the text.
  e->setMinimumWidth(e->fontMetrics().averageCharWidth() * (chars + 2));
  e->setReadOnly(readOnly);
  if (readOnly) vm::setReadOnlyLook(e);
  return e;
}

QPushButton* BatchDialog::button(QWidget* parent, const char* name, const char* text) {
  return vm::jobButton(parent, QString::fromLatin1(name), text, text);
}

QWidget* BatchDialog::general() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  description_ = entry(page, "description", 50);
  description_->setMaxLength(50);
  description_->setToolTip(QStringLiteral("Import definition"));
  description_->setText(rt::toQt(form_.batch().DESCRIPTION.clip()));
  type_ = new QComboBox(page);
  type_->setObjectName(QStringLiteral("type"));
  type_->setToolTip(QStringLiteral("Import file type"));
  // Each entry carries its type number as data. The list is sorted by name, so a row's position
  // says nothing about the type.
  for (const ImportTypeRow& r : form_.types()) type_->addItem(rt::toQt(r.TYPESTRING.clip()), r.TYPENUMBER);
  grid->addWidget(new QLabel(QStringLiteral(" Import Batch Description ")), 0, 0);
  grid->addWidget(description_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral(" Import file type ")), 1, 0);
  grid->addWidget(type_, 1, 1, Qt::AlignLeft);
  grid->setRowStretch(2, 1);
  // The form follows each keystroke. No refresh() is needed, and it leaves this field alone, so
  // the cursor stays where the user is typing.
  connect(description_, &QLineEdit::textEdited, this,
          [this](const QString& t) { form_.setDescription(rt::fromQt(t)); });
  connect(type_, &QComboBox::activated, this, [this](int index) {
    // When the form refuses the type it keeps the old one, and the refresh() that follows sets the
    // box back to it.
    if (!form_.setType(static_cast<uint8_t>(type_->itemData(index).toInt()))) type_->setFocus();
    refresh();
  });
  return page;
}

QWidget* BatchDialog::kinds() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  mail_ = new QCheckBox(QStringLiteral(" Mail import to:"), page);
  mail_->setObjectName(QStringLiteral("mail"));
  mailName_ = entry(page, "mailName", 40);
  mailLookup_ = button(page, "mailLookup", "Lookup mail database");
  // Created without a caption, because the text depends on the form's state and refresh() sets it.
  forum_ = new QCheckBox(page);
  forum_->setObjectName(QStringLiteral("forum"));
  forumName_ = entry(page, "forumName", 40);
  forumLookup_ = button(page, "forumLookup", "Lookup Forum database");
  news_ = new QCheckBox(QStringLiteral(" Newsgroup message import"), page);
  news_->setObjectName(QStringLiteral("news"));
  grid->addWidget(mail_, 0, 0);
  grid->addWidget(mailName_, 0, 1);
  grid->addWidget(mailLookup_, 0, 2);
  grid->addWidget(forum_, 1, 0);
  grid->addWidget(forumName_, 1, 1);
  grid->addWidget(forumLookup_, 1, 2);
  grid->addWidget(news_, 2, 0);
  filter_ = new QButtonGroup(page);
  auto* all = new QRadioButton(QStringLiteral(" Import all messages"), page);
  all->setObjectName(QStringLiteral("filterAll"));
  auto* none = new QRadioButton(QStringLiteral(" Import no messages (database creation only)"), page);
  none->setObjectName(QStringLiteral("filterNone"));
  // The ids carry the meaning: 1 is import all and 0 is import none. The click handler tests for
  // 1, and refresh() finds the button to check by the same ids.
  filter_->addButton(all, 1);
  filter_->addButton(none, 0);
  grid->addWidget(all, 3, 0, 1, 3);
  grid->addWidget(none, 4, 0, 1, 3);
  grid->setRowStretch(5, 1);
  // Switching a message kind can change which databases, names and options are open, so each of
  // these handlers redraws everything.
  connect(mail_, &QCheckBox::clicked, this, [this](bool on) { form_.setMail(on), refresh(); });
  connect(forum_, &QCheckBox::clicked, this, [this](bool on) { form_.setForum(on), refresh(); });
  connect(news_, &QCheckBox::clicked, this, [this](bool on) { form_.setNews(on), refresh(); });
  connect(filter_, &QButtonGroup::idClicked, this, [this](int id) { form_.setFilterAll(id == 1), refresh(); });
  // Leaving the field or pressing Enter ends the editing even if nothing was typed. Comparing with
  // the form's name avoids a needless lookup, and after a lookup refresh() shows the name the form
  // settled on, so the two agree again.
  connect(mailName_, &QLineEdit::editingFinished, this, [this] {
    if (rt::fromQt(mailName_->text()) != form_.mailName()) form_.lookupMail(rt::fromQt(mailName_->text())), refresh();
  });
  connect(forumName_, &QLineEdit::editingFinished, this, [this] {
    if (rt::fromQt(forumName_->text()) != form_.forumName()) form_.lookupForum(rt::fromQt(forumName_->text())), refresh();
  });
  // The button passes an empty name, which asks for the lookup itself instead of a search for what
  // stands in the field.
  connect(mailLookup_, &QPushButton::clicked, this, [this] { form_.lookupMail(""), refresh(); });
  connect(forumLookup_, &QPushButton::clicked, this, [this] { form_.lookupForum(""), refresh(); });
  return page;
}

QWidget* BatchDialog::method() {
  auto* page = new QGroupBox(QStringLiteral(" Preferred file selection method "));
  auto* layout = new QVBoxLayout(page);
  method_ = new QButtonGroup(page);
  struct Choice {
    uint8_t method;
    const char* text;
    const char* tip;
  } const choices[] = {
      {SelectTree, " Directory Tree selection", "Select all files in directory tree"},
      {SelectDirectory, " Directory selection", "Select all files in directory"},
      {SelectFiles, " File selection", "Select files manually"},
  };
  for (const Choice& c : choices) {
    auto* b = new QRadioButton(QString::fromLatin1(c.text), page);
    b->setObjectName(QStringLiteral("method%1").arg(c.method));
    b->setToolTip(QString::fromLatin1(c.tip));
    // The button's id is the method constant itself, so a click can be handed to setMethod()
    // unchanged and refresh() can find the button from SELMETHOD.
    method_->addButton(b, c.method);
    layout->addWidget(b);
  }
  layout->addStretch();
  connect(method_, &QButtonGroup::idClicked, this,
          [this](int m) { form_.setMethod(static_cast<uint8_t>(m)), refresh(); });
  return page;
}

QWidget* BatchDialog::files() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* row = new QHBoxLayout;
  directoryPrompt_ = new QLabel(page);
  // The directory and the masks are read-only here; they change through the directory lookup,
  // which lets the form keep them consistent with the chosen method.
  directory_ = entry(page, "directory", 50, true);
  lookup_ = button(page, "directoryLookup", "Directory lookup");
  row->addWidget(directoryPrompt_);
  row->addWidget(directory_, 1);
  row->addWidget(lookup_);
  layout->addLayout(row);
  // Two views share this space: index 0 holds the masks and index 1 the list of single files.
  // refresh() picks one by the method, so the order of the addWidget() calls matters.
  spec_ = new QStackedWidget(page);
  auto* maskPage = new QWidget;
  auto* maskLayout = new QHBoxLayout(maskPage);
  masksPrompt_ = new QLabel(maskPage);
  masks_ = entry(maskPage, "masks", 30, true);
  maskLayout->addWidget(masksPrompt_);
  maskLayout->addWidget(masks_, 1);
  spec_->addWidget(maskPage);
  auto* listGroup = new QGroupBox(QStringLiteral(" File list "));
  fileList_ = new QTableWidget(0, 1, listGroup);
  fileList_->setObjectName(QStringLiteral("fileList"));
  fileList_->setHorizontalHeaderLabels({QStringLiteral("FileName")});
  fileList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fileList_->verticalHeader()->hide();
  fileList_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  fileList_->setFont(vm::configuredFont(CfgListFont));
  // Leaves room for the header and eight rows: a header of 25 pixels and rows of 30 give 25 + 8 *
  // 30 = 265.
  fileList_->setMinimumHeight(fileList_->horizontalHeader()->sizeHint().height() +
                              8 * fileList_->verticalHeader()->defaultSectionSize());
  (new QVBoxLayout(listGroup))->addWidget(fileList_);
  spec_->addWidget(listGroup);
  layout->addWidget(spec_, 1);
  // The result is not needed: if the user cancels, refresh() just shows the form's present values
  // again.
  connect(lookup_, &QPushButton::clicked, this, [this] { form_.directoryLookup(), refresh(); });
  return page;
}

QWidget* BatchDialog::options() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  reimport_ = new QCheckBox(QStringLiteral(" Allow reimport"), page);
  reimport_->setObjectName(QStringLiteral("reimport"));
  reimport_->setToolTip(QStringLiteral("Update existing messages"));
  layout->addWidget(reimport_);
  topicGroup_ = new QGroupBox(QStringLiteral(" Attach a topic to all imported mail messages"), page);
  auto* row = new QHBoxLayout(topicGroup_);
  topic_ = entry(topicGroup_, "topic", 40);
  topicLookup_ = button(topicGroup_, "topicLookup", "Lookup topic");
  row->addWidget(new QLabel(QStringLiteral(" Topic ")));
  row->addWidget(topic_, 1);
  row->addWidget(topicLookup_);
  layout->addWidget(topicGroup_);
  layout->addStretch();
  // No refresh() follows, since the box already shows the new state.
  connect(reimport_, &QCheckBox::clicked, this, [this](bool on) { form_.setReimport(on); });
  connect(topic_, &QLineEdit::editingFinished, this, [this] {
    if (rt::fromQt(topic_->text()) != form_.topicName()) form_.lookupTopic(rt::fromQt(topic_->text()), 0), refresh();
  });
  // Unlike the database buttons this one hands over the typed text, with 1 to ask for the list;
  // the field's own handler passes 0.
  connect(topicLookup_, &QPushButton::clicked, this,
          [this] { form_.lookupTopic(rt::fromQt(topic_->text()), 1), refresh(); });
  return page;
}

void BatchDialog::showInstructions() {
  // Indexed by page. The 0 stands in the place of the file page and is not shown, because that
  // page's text depends on the method and comes from the form.
  static constexpr uint8_t kTexts[] = {20, 21, 22, 0, 24};
  const int tab = tabs_->currentIndex();
  // currentIndex() is -1 while there are no pages; the check keeps the index inside the table.
  if (tab < 0 || tab > TabOptions) return;
  const uint8_t n = tab == TabFiles ? form_.instructionsOfFiles() : kTexts[tab];
  showText(n);
}

// Shows what the form holds.
void BatchDialog::refresh() {
  const BatchesRecord& b = form_.batch();
  // findData() gives -1 for a type that is not in the list, and the box then shows no selection.
  type_->setCurrentIndex(type_->findData(int{b.FILETYPE}));
  mail_->setEnabled(form_.mailAvailable());
  mail_->setChecked(b.MAILMSG == 1);
  mailName_->setText(rt::toQt(form_.mailName()));
  mailName_->setEnabled(b.MAILMSG == 1);
  mailLookup_->setEnabled(b.MAILMSG == 1);
  forum_->setText(rt::toQt(form_.forumCaption()));
  forum_->setEnabled(form_.forumAvailable());
  forum_->setChecked(b.FORUMMSG == 1);
  forumName_->setText(rt::toQt(form_.forumName()));
  // The forum database needs both conditions: the file type lets one be chosen, and forum import
  // is switched on.
  forumName_->setEnabled(form_.forumChoosable() && b.FORUMMSG == 1);
  forumLookup_->setEnabled(form_.forumChoosable() && b.FORUMMSG == 1);
  news_->setEnabled(form_.newsAvailable());
  news_->setChecked(b.NEWSGROUPMSG == 1);
  // In an exclusive group a button is unchecked by checking another, so the wanted one is looked
  // up and checked.
  filter_->button(form_.filterAll() ? 1 : 0)->setChecked(true);
  for (int m = SelectTree; m <= SelectFiles; ++m) method_->button(m)->setEnabled(!form_.methodFixed());
  method_->button(b.SELMETHOD)->setChecked(true);
  directoryPrompt_->setText(rt::toQt(form_.directoryPrompt()));
  directory_->setText(rt::toQt(b.IMPPATH.clip()));
  masksPrompt_->setText(rt::toQt(form_.masksPrompt()));
  masks_->setText(rt::toQt(form_.masks()));
  spec_->setCurrentIndex(b.SELMETHOD == SelectFiles ? 1 : 0);
  const auto& rows = form_.files();
  // Shrinking the count drops surplus rows, for example rows 3 and 4 when five files become three.
  // setItem() then replaces the remaining items, and the table deletes the old ones.
  fileList_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    fileList_->setItem(r, 0, new QTableWidgetItem(rt::toQt(rows[static_cast<size_t>(r)].NAME)));
  reimport_->setChecked(b.ALLOWREIMP == 1);
  // Disabling the group also disables the topic field and its button. A topic needs mail import
  // with a mail database chosen.
  topicGroup_->setEnabled(form_.editable() && form_.topicAvailable());
  topic_->setText(rt::toQt(form_.topicName()));
  // The method may just have changed, and the text of the file page changes with it.
  showInstructions();
}

void BatchDialog::ok() {
  // Passed once more so that complete() judges exactly what the field shows.
  form_.setDescription(rt::fromQt(description_->text()));
  switch (form_.complete()) {
    case vm::BatchForm::Outcome::Done: accept(); return;
    case vm::BatchForm::Outcome::NeedsFiles:
      tabs_->setCurrentIndex(TabFiles);
      lookup_->setFocus();
      return;
    case vm::BatchForm::Outcome::Refused:
      // refresh() does not write the description, so the form's version of it is put back here.
      description_->setText(rt::toQt(form_.batch().DESCRIPTION.clip()));
      refresh();
      return;
  }
}

}  // namespace

void UpdateBatch() {
  vm::runForm([](int32_t request) {
    // Built inside the callback because the request is known only there; the dialog is destroyed
    // before the form it refers to.
    vm::BatchForm form(request);
    BatchDialog dialog(form);
    return vm::runDialog(dialog, vm::PositionTable::Second, kPlaceSlot);
  });
}
