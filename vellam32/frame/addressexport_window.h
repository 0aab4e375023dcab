// The address book export window (AddressExport), a thin window over
// AddressExportLogic: the layouts the active database's kind offers, the
// name of the file in the temporary directory (proposed by the layout,
// never a path) and "Start", which writes every person through the address
// book writer and its progress window (with the copy icon). The chosen
// layout is remembered for the kind. A file that cannot be made or written
// is reported with its name and the reason; a Person file that another
// program holds or that cannot be made ends the run at its start with the
// open's own box, nothing written; closing the window during a run ends the
// run with its file closed at an entry boundary.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/ui/window.h"
#include "vellam32/frame/addressexport.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vm {
class CopyAddressWindow;
}

namespace v32 {

inline constexpr const char* kAddressExportCaption = " Export Address Book";

class AddressExportWindow : public rt::ui::Window {
 public:
  AddressExportWindow();
  ~AddressExportWindow() override;

  int32_t format() const { return logic_.format(); }
  QListWidget* formatList() const { return list_; }
  QLineEdit* nameEntry() const { return name_; }
  QPushButton* startButton() const { return start_; }
  // The progress window of the run going on, or nullptr.
  vm::CopyAddressWindow* progress() const;

 protected:
  void onRefocus() override;
  void onClosing() override;

 private:
  void choose(int row);
  bool checkName();
  void startRun();
  void runEnded(const vm::exporting::AddressBookResult& result);

  AddressExportLogic logic_;
  QListWidget* list_;
  QLineEdit* name_;
  QPushButton* start_;
  bool running_ = false;
  bool personOpen_ = false;  // the window's own open of Person
  bool refused_ = false;  // a name just refused: the click that moved the focus starts nothing
};

}  // namespace v32
