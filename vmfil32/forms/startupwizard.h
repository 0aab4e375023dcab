// The start-up wizard StartUpWizard (" StartUp Wizard"): it walks a new
// user through the first steps. It explains the program, asks for the
// default import file type and the default directory of import files,
// creates the first mail database through the add mail database form, and
// hands over to the Import Wizard. The frame opens it on the first run when
// no database could be made active (entry point 22).
//
// Its four pages come in a fixed order (welcome, import defaults, mail
// database, start); "&Back" and "&Next" move one step, and only "S&tart"
// stores settings. StartUpWizardLogic is the logic without a screen; the
// window (startupwizard_window.h) is its Host.
#pragma once

#include <cstdint>
#include <string>

#include "vmfil32/import/filetypes.h"

namespace vm {

enum StartUpPage : uint8_t {
  StartUpWelcome = 0,
  StartUpDefaults = 1,
  StartUpMail = 2,
  StartUpStart = 3,
};

// The explanatory texts of GetMenuText: the welcome page's, and the one
// the instruction box shows on each other page (0 for the welcome page).
inline constexpr uint8_t kStartUpWelcomeText = 28;
uint8_t startUpInstructionText(StartUpPage page);

class StartUpWizardLogic {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // The directory dialog (one directory, no masks) on `path`; true when
    // the user chose one, which is then in `path`.
    virtual bool selectDirectory(std::string& path, const std::string& caption) = 0;
    // The add mail database form with the directory number `nextDir`
    // (GlobalRequest is set to insert), opened with the name in `name`;
    // true when it created a database, whose ID and name are then in `id`
    // and `name`.
    virtual bool addMailDatabase(uint32_t& nextDir, uint32_t& id, std::string& name) = 0;
    virtual void postToFrame(int event) = 0;
    // The logic changed what the window shows.
    virtual void refresh() = 0;
    // The window ends: position stored, registration removed, closed.
    virtual void leave() = 0;
  };

  // Clears GlobalRequest and GlobalResponse; takes the type (settings item
  // 12) and the import path (item 14) and lists the types by name.
  explicit StartUpWizardLogic(Host& host);

  StartUpPage page() const { return page_; }
  // The instruction box below the pages: hidden on the welcome page.
  bool instructionsShown() const { return page_ != StartUpWelcome; }
  const char* instructionsTitle() const;
  std::string instructionsText() const;
  static std::string welcomeText();

  const ImportTypeList& types() const { return types_; }
  int32_t type() const { return type_; }
  std::string typeName() const;
  const std::string& importPath() const { return path_; }
  const std::string& mailName() const { return mailName_; }
  uint32_t mailDatabase() const { return mailId_; }

  void welcomeNext();
  // A type chosen or typed by name: false (the focus stays) for a name the
  // list does not hold.
  bool chooseType(const std::string& name);
  void editPath(const std::string& text);
  // The directory dialog on the path: true when a directory was chosen; a
  // cancelled dialog leaves the path as it was.
  bool choosePath();
  void defaultsBack();
  void defaultsNext();
  void editMailName(const std::string& text);
  // Whether the name entry holds a name that no database was made of yet.
  bool mailNamePending() const;
  // The mail database name accepted: the add mail database form, opened
  // with the typed name, creates the first mail database in the directory
  // after the highest one listed. False when the form was cancelled: the
  // name is cleared.
  bool createMailDatabase();
  void mailBack();
  // "&Next" (and Enter in the name entry): a typed name that no database
  // was made of yet is accepted first; the start page follows unless its
  // form was cancelled (false: the page stays, the name cleared).
  bool mailNext();
  void startBack();
  // "S&tart": stores the type, the path when it names a directory that
  // exists, and with them the mail database the form chose; then the
  // Import Wizard is asked for and the wizard closes. False, and nothing is
  // stored, when the path is longer than the setting holds (after a box
  // that says so); the wizard then shows the import defaults again.
  bool start();
  // "Cancel" and the close box: nothing is stored. A database the wizard
  // created stays, and the frame is told the list has changed.
  void cancel();

 private:
  void go(StartUpPage page);

  Host& host_;
  StartUpPage page_ = StartUpWelcome;
  ImportTypeList types_;
  int32_t type_ = kDefaultImportType;
  std::string path_;
  std::string mailName_;
  std::string createdName_;  // the name of the database the form made
  uint32_t mailId_ = 0;
  bool created_ = false;
  bool left_ = false;
};

}  // namespace vm
