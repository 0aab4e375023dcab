// The mail databases list (BrowseBox): a thin window over MailDatabaseList.
// "&Insert" adds a mail database through the add mail database form,
// "&Update" changes the current one's alternative addresses; typing locates
// a database by name; Esc closes. On CloseWindow the frame hears that the
// database list changed.
#pragma once

#include <memory>

#include "runtime/ui/window.h"
#include "vellam32/frame/maildblist.h"

class QPushButton;

namespace rt::ui {
class ListView;
}

namespace v32 {

class BrowseBoxWindow : public rt::ui::Window {
 public:
  BrowseBoxWindow();
  ~BrowseBoxWindow() override;
  MailDatabaseList& logic() { return *logic_; }
  rt::ui::ListView* listView() const { return view_; }
  QPushButton* insertButton() const { return insert_; }
  QPushButton* updateButton() const { return update_; }

 protected:
  void onCloseRequest(int number) override;
  void onClosing() override;

 private:
  void requested(rt::ui::ListRequest request);

  rt::ui::ListView* view_;
  QPushButton* insert_;
  QPushButton* update_;
  std::unique_ptr<MailDatabaseList> logic_;
};

}  // namespace v32
