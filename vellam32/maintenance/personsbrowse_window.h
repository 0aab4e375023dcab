// BrowsePersonWindow: the persons browse, registered as "BrowsePerson" in
// NotToolsGroup, a thin window over PersonsBrowse: the two orders as radios
// (the current one in the tab colour), the list of persons and the buttons
// over the selected person. It keeps its place in slot 8 of the first
// window position table and its column widths in list slot 8.
#pragma once

#include <QPoint>
#include <memory>

#include "runtime/ui/window.h"
#include "vellam32/maintenance/personsbrowse.h"

class QMimeData;
class QPushButton;
class QRadioButton;

namespace rt::ui {
class ListView;
}

namespace v32 {

class BrowsePersonWindow : public rt::ui::Window {
 public:
  BrowsePersonWindow();
  ~BrowsePersonWindow() override;

  PersonsBrowse& logic() { return *logic_; }
  rt::ui::ListView* listView() const { return view_; }
  QRadioButton* orderButton(uint8_t order) const { return order == SortByAddress ? byAddress_ : byName_; }
  QPushButton* showMessagesButton() const { return showMsg_; }
  QPushButton* updateButton() const { return update_; }
  QPushButton* aliasButton() const { return alias_; }
  QPushButton* mergeButton() const { return merge_; }
  // What a drag of the selected row carries (the caller owns it).
  QMimeData* dragData();

 protected:
  void onOpen() override;
  void onRefocus() override;
  void onUserEvent(int number, int control) override;
  void onClosing() override;

 private:
  void chooseOrder(uint8_t order);
  void colourOrders();
  void key(int key, Qt::KeyboardModifiers modifiers);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showAliases();
  void showMessages();
  void update();
  void enableButtons();

  rt::ui::ListView* view_ = nullptr;
  QRadioButton* byName_ = nullptr;
  QRadioButton* byAddress_ = nullptr;
  QPushButton* showMsg_ = nullptr;
  QPushButton* update_ = nullptr;
  QPushButton* alias_ = nullptr;
  QPushButton* merge_ = nullptr;
  QPoint dragFrom_;
  bool dragArmed_ = false;
  QWidget* focused_ = nullptr;
  std::unique_ptr<PersonsBrowse> logic_;
  int32_t response_ = 0;
};

}  // namespace v32
