// The database selection window (ChangeForum): a thin window over
// DatabaseSelection. Enter or a double click makes the current database
// active; Delete or Shift+D marks it delete and, once the mark is written,
// makes it active and closes; Shift+K and Shift+N mark keep and normal; a
// right click offers the import switch (and the rename of a database the
// rebuild could only name after its directory); other keys are the locator.
#pragma once

#include <QColor>
#include <memory>
#include <string>

#include "runtime/ui/window.h"
#include "vellam32/frame/dbselection.h"

class QTabBar;

namespace rt::ui {
class ListView;
}

namespace v32 {

class ChangeForumWindow : public rt::ui::Window {
 public:
  ChangeForumWindow();
  ~ChangeForumWindow() override;
  DatabaseSelection& logic() { return *logic_; }
  rt::ui::ListView* listView() const { return view_; }
  QTabBar* tabs() const { return tabs_; }
  // The pop-up menu's items on the current row.
  QStringList menuItems() const;
  void menuChosen(int item);  // 1 allow import, 2 disallow import, 3 change database name

 protected:
  void onCloseRequest(int number) override;
  void onClosing() override;

 private:
  void key(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  void choose();
  void colourTab(int tab);  // the current tab in the configured colour

  rt::ui::ListView* view_;
  QTabBar* tabs_;
  QColor otherTabColor_;
  std::unique_ptr<DatabaseSelection> logic_;
};

}  // namespace v32
