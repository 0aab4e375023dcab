// The window of SelectDir: a thin layer over SelectDirLogic.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/message.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/selectdir.h"
#include "vmfil32/store/field_look.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm::import {
namespace {

// The constructor restores the window's place from this slot and done() stores it there, so both
// must go on using the same number.
constexpr uint8_t kDialogSlot = 18;

// Serves the drive list and the tree alike. A number without a case of its own gets the hard disk
// icon.
QIcon iconOf(int number) {
  QStyle* s = QApplication::style();
  switch (number) {
    case IconRemovable: return s->standardIcon(QStyle::SP_DriveFDIcon);
    case IconNetwork: return s->standardIcon(QStyle::SP_DriveNetIcon);
    case IconCdRom: return s->standardIcon(QStyle::SP_DriveCDIcon);
    case IconOpenFolder: return s->standardIcon(QStyle::SP_DirOpenIcon);
    case IconClosedFolder: return s->standardIcon(QStyle::SP_DirClosedIcon);
    default: return s->standardIcon(QStyle::SP_DriveHDIcon);
  }
}

void setListFont(QWidget* w) { w->setFont(vm::configuredFont(CfgListFont)); }

// The constructor makes the controls, sets looks and layout, restores the place, connects the
// signals and fills the lists last. A choice of drive, directory or masks is passed to logic_
// first, and showAll or showFiles then draws the result.
class SelectDirDialog : public QDialog {
 public:
  explicit SelectDirDialog(SelectDirLogic& logic) : logic_(logic) {
    setObjectName("SelectDir");
    setWindowTitle(rt::toQt(logic.title()));
    buildLists();
    buildFields();
    buildButtons();
    setLooks();
    layOut();
    vm::restorePlace(*this, vm::PositionTable::First, kDialogSlot);
    connectLists();
    connectFields();
    connectButtons();
    showAll();
  }

  // accept() and reject() both end here, so the place is kept whether the user selects or cancels.
  void done(int result) override {
    vm::storePlace(*this, vm::PositionTable::First, kDialogSlot);
    QDialog::done(result);
  }

 private:
  // The drive list, the directory tree and the file list.
  void buildLists() {
    drives_ = new QComboBox(this);
    drives_->setObjectName("drives");
    for (const DriveRow& d : logic_.drives()) drives_->addItem(iconOf(d.icon), rt::toQt(d.root));
    // Room for the whole drive list, and still one row when the list is empty.
    drives_->setMaxVisibleItems(std::max<int>(1, static_cast<int>(logic_.drives().size())));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("tree");
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setToolTip("Directory tree on selected drive");
    files_ = new QListWidget(this);
    files_->setObjectName("files");
  }

  // The masks, the files selected and the directory.
  void buildFields() {
    masks_ = new QLineEdit(rt::toQt(logic_.masks()), this);
    masks_->setObjectName("masks");
    // The capacity of the rt::Str<254> in which SelectDir hands the masks back.
    masks_->setMaxLength(254);
    masks_->setToolTip("Only files matching the mask will be shown");
    selected_ = new QLineEdit(this);
    selected_->setObjectName("selected");
    selected_->setReadOnly(true);
    selected_->setToolTip(logic_.selectedHint());
    directory_ = new QLineEdit(this);
    directory_->setObjectName("directory");
    directory_->setReadOnly(true);
  }

  void buildButtons() {
    select_ = new QPushButton("&Select", this);
    select_->setObjectName("select");
    select_->setToolTip("Save selection");
    cancel_ = new QPushButton("&Cancel", this);
    cancel_->setObjectName("cancel");
    cancel_->setToolTip("Exit without saving");
    // Enter in the masks field takes the masks; in a QDialog an auto-default button would be
    // pressed by the same key.
    for (QPushButton* b : {select_, cancel_}) b->setAutoDefault(false);
  }

  // The list font on the lists, the read-only look on what cannot be typed.
  void setLooks() {
    for (QWidget* w : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(files_),
                       static_cast<QWidget*>(drives_)})
      setListFont(w);
    setReadOnlyLook(selected_);
    setReadOnlyLook(directory_);
    // Read after setReadOnlyLook, so that both fields share whatever font that call leaves.
    masks_->setFont(selected_->font());
    if (logic_.filesMarkable()) {
      files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
      files_->setSelectionMode(QAbstractItemView::NoSelection);
      setReadOnlyLook(files_);
    }
  }

  // Each control in a group of its own; the masks and the selection only
  // where the mode shows them.
  void layOut() {
    auto* grid = new QGridLayout(this);
    // The tree spans rows 0 and 1, beside the files and the masks; row 2 holds the drives and the
    // selection, rows 3 and 4 span both columns.
    grid->addWidget(group(logic_.directoryGroup(), tree_), 0, 0, 2, 1);
    grid->addWidget(group(logic_.filesGroup(), files_), 0, 1);
    maskGroup_ = group(logic_.maskGroup(), masks_);
    grid->addWidget(maskGroup_, 1, 1);
    grid->addWidget(group(" Select drive ", drives_), 2, 0);
    selectedGroup_ = group(" Currently selected file(s) ", selected_);
    grid->addWidget(selectedGroup_, 2, 1);
    grid->addWidget(group(logic_.currentGroup(), directory_), 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(select_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // The groups are hidden, not left out, because showFiles writes to selected_ in either mode.
    if (!logic_.masksShown()) {
      maskGroup_->hide();
      selectedGroup_->hide();
    }
  }

  void connectLists() {
    // activated comes from the user's choice alone, so the setCurrentIndex in showAll does not
    // lead back here.
    connect(drives_, &QComboBox::activated, this, [this](int index) {
      logic_.chooseDrive(index);
      showAll();
      if (tree_->topLevelItemCount()) tree_->setCurrentItem(tree_->topLevelItem(0));
      tree_->setFocus();
    });
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
      // The row is an index into logic_.tree(), put there by showAll. It is copied out now because
      // showAll deletes the item before the delayed call is over.
      int row = item->data(0, Qt::UserRole).toInt();
      // The tree is rebuilt after the signal, never under the item that sent it.
      QTimer::singleShot(0, this, [this, row] {
        logic_.pickRow(row);
        showAll();
      });
    });
    connect(files_, &QListWidget::itemSelectionChanged, this, [this] {
      // While showFiles refills the list, a change of selection is not the user's and must not
      // overwrite the marks in the logic.
      if (!logic_.filesMarkable() || filling_) return;
      std::vector<int> rows;
      for (QListWidgetItem* item : files_->selectedItems()) rows.push_back(files_->row(item));
      logic_.setMarks(rows);
      selected_->setText(rt::toQt(logic_.selectedDisplay()));
    });
  }

  void connectFields() {
    connect(masks_, &QLineEdit::returnPressed, this, [this] { acceptMasks(); });
    // Leaving the field takes changed masks too, but the focus stays where the user put it. Enter
    // emits this signal after returnPressed; when the logic holds the text as typed, the
    // comparison stops a second pass.
    connect(masks_, &QLineEdit::editingFinished, this, [this] {
      if (rt::fromQt(masks_->text()) != logic_.masks()) acceptMasks(false);
    });
  }

  void connectButtons() {
    // A refused selection keeps the dialog open and puts the focus on the control that the logic
    // names.
    connect(select_, &QPushButton::clicked, this, [this] {
      if (logic_.select()) {
        accept();
        return;
      }
      if (logic_.refusalFocus() == SelectDirLogic::Focus::Masks) masks_->setFocus();
      if (logic_.refusalFocus() == SelectDirLogic::Focus::Files) files_->setFocus();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  }

  // The layout moves the content, made as a child of the dialog, under the new box, which then
  // owns it.
  QGroupBox* group(const char* title, QWidget* content) {
    auto* box = new QGroupBox(rt::toQt(title), this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
  }

  void acceptMasks(bool focusFiles = true) {
    logic_.acceptMasks(rt::fromQt(masks_->text()));
    showFiles();
    if (focusFiles) {
      files_->setFocus();
      // NoUpdate makes the first row current without marking it. showFiles does the same where
      // files can be marked; this covers the other mode too.
      if (files_->count()) files_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
  }

  void showAll() {
    tree_->clear();
    std::vector<QTreeWidgetItem*> parents;
    QTreeWidgetItem* current = nullptr;
    const auto& rows = logic_.tree();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TreeRow& r = rows[i];
      auto level = static_cast<std::size_t>(std::max<int16_t>(r.LEVEL, 0));
      // The stack holds the last item of each level above this row, and shrinks to the row's level
      // before the parent is taken. With levels 0, 1, 2, 1 the fourth row finds three items, cuts
      // them to one and becomes a child of the first. A level that skips ahead hangs under the row
      // before it, as resize never grows the stack here.
      parents.resize(std::min(parents.size(), level));
      auto* item = parents.empty() ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parents.back());
      item->setText(0, rt::toQt(r.DISPLAY));
      item->setIcon(0, iconOf(r.ICON));
      item->setData(0, Qt::UserRole, static_cast<int>(i));
      parents.push_back(item);
      if (static_cast<int>(i) == logic_.currentRow()) current = item;
    }
    tree_->expandAll();
    if (current) {
      tree_->setCurrentItem(current);
      tree_->scrollToItem(current);
    }
    drives_->setCurrentIndex(logic_.currentDrive());
    directory_->setText(rt::toQt(logic_.directory()));
    showFiles();
  }

  // Fills the list in the order of logic_.files(), so that a list row can serve as a mark's index
  // in setMarks.
  void showFiles() {
    filling_ = true;
    files_->clear();
    for (const FileRow& f : logic_.files()) files_->addItem(rt::toQt(f.FILENAME));
    filling_ = false;
    selected_->setText(rt::toQt(logic_.selectedDisplay()));
    if (logic_.filesMarkable() && files_->count())
      files_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  }

  // Owned by the caller and used until the dialog is gone; SelectDir therefore declares it before
  // the dialog.
  SelectDirLogic& logic_;
  QComboBox* drives_;
  QTreeWidget* tree_;
  QListWidget* files_;
  QLineEdit* masks_;
  QLineEdit* selected_;
  QLineEdit* directory_;
  QPushButton* select_;
  QPushButton* cancel_;
  QGroupBox* maskGroup_;
  QGroupBox* selectedGroup_;
  bool filling_ = false;
};

}  // namespace
}  // namespace vm::import

// The directory and masks passed in are the starting values. After Select they are replaced by the
// logic's and 1 is returned; after Cancel both are emptied together with ImportFileNames, so a
// caller that needs the old values must keep its own copy.
uint8_t SelectDir(uint8_t mode, rt::Str<254>& directory, rt::Str<254>& masks,
                  uint8_t masksOptional, std::string_view caption) {
  using namespace vm::import;
  SelectDirLogic logic(mode, directory.clip(), masks.clip(), masksOptional, std::string(caption));
  SelectDirDialog dialog(logic);
  int result;
  {
    // The scope ends with the dialog's loop, before the results are handed back.
    rt::ui::ModalScope modal;
    result = dialog.exec();
  }
  if (result == QDialog::Accepted) {
    directory = logic.directory();
    masks = logic.masks();
    return 1;
  }
  directory.clear();
  masks.clear();
  ImportFileNames.clear();
  return 0;
}
