// The preferences window UserPanel ("Changing program setup"): one tabbed
// form over the stored settings of the whole program: the defaults of the
// browses and of the import, the three top directories, colours, fonts,
// the thread tree, the scheduled tasks, the speed of the long jobs and a
// few display options. It reads every value when it opens into a working
// copy, which its pages change (with live previews), and writes everything
// back only when the user saves. The frame's menu starts it (entry point
// 214); while it is open no scheduled task starts.
//
// PreferencesLogic is the logic without a screen: the working copy, the
// lookups and dialogs it asks of its window, and the save. The window
// (userpanel_window.h) is its Host and edits the plain fields of the
// working copy directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vmfil32/import/filetypes.h"

namespace vm {

// The pages, in the order of their tabs.
enum PreferencesPage : uint8_t {
  PrefDefaults = 0,
  PrefDirectories,
  PrefColors,
  PrefFonts,
  PrefTree,
  PrefTasks,
  PrefOptimize,
  PrefMisc,
  PrefPageCount,
};
// The tab text and the help topic of a page.
const char* preferencesPageTitle(uint8_t page);
const char* preferencesHelpTopic(uint8_t page);

// A value of a drop-down: the text shown and the value stored.
struct PreferenceChoice {
  const char* text;
  int32_t value;
};
std::span<const PreferenceChoice> forumTabChoices();
std::span<const PreferenceChoice> mailTabChoices();
std::span<const PreferenceChoice> treeFormatChoices();
// The text of a value among the choices ("" for none), and the value of a
// text (nullopt for none).
std::string choiceText(std::span<const PreferenceChoice> choices, int32_t value);
std::optional<int32_t> choiceValue(std::span<const PreferenceChoice> choices,
                                   const std::string& text);

// The colours and the fonts the window offers, in the order of their items.
enum PreferenceColor : uint8_t { ColorTab, ColorReadOnly, ColorKeep, ColorDelete, ColorCount };
enum PreferenceFont : uint8_t { FontList, FontTree, FontEntry, FontText, FontCount };
// The title of the colour or font dialog of each.
const char* colorDialogTitle(PreferenceColor c);
const char* fontDialogTitle(PreferenceFont f);

// The three top directories of the " Directories " page.
enum PreferenceDirectory : uint8_t { DirectoryTemp, DirectoryData, DirectoryIndex, DirectoryCount };

// The job speeds of the " Optimize " page, items 26 to 30.
inline constexpr int kSpeedRows = 5;
// The longest locator delay the field takes (four characters, two decimals).
inline constexpr double kLongestDelay = 9.99;

struct FontChoice {
  std::string name;
  int32_t size = 0;
  friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// The working copy: every setting the window shows.
struct Preferences {
  // " Defaults "
  uint32_t defaultDatabase = 0;     // item 6
  std::string defaultDatabaseName;  // shown for it
  int32_t forumTab = 1;             // item 38
  uint32_t mailDatabase = 0;        // item 19
  std::string mailDatabaseName;
  int32_t mailTab = 1;        // item 39
  std::string importTypeName;  // item 12, by the name of its type
  std::string importPath;     // item 14
  // " Directories ": temporary, data top and word-index top directory
  std::array<std::string, DirectoryCount> directories;
  // " Colors " (items 22-25) and " Fonts " (items 33-36)
  std::array<int32_t, ColorCount> colors{};
  std::array<FontChoice, FontCount> fonts;
  // " Thread Tree "
  int32_t treeFormat = 2;      // item 16
  bool separateTree = false;   // item 40: 1 opens the tree separately
  bool treeFloating = false;   // item 37
  // "Tasks": the quiet period as stored times (one-based; 0 = none)
  bool exitAfterTask = false;  // item 57
  int32_t blockFrom = 0;       // item 46
  int32_t blockTo = 0;         // item 47
  bool tasksOff = false;       // item 48
  // " Optimize "
  std::array<int32_t, kSpeedRows> speeds{};  // items 26-30, 1 to 7
  bool showTime = false;                     // item 32
  // " Miscellaneous "
  double delaySeconds = 1.5;   // item 3, in tenths
  bool toolTips = true;        // item 2: 1 shown, 2 hidden
  int32_t dateFormat = 17;     // item 10
  int32_t timeFormat = 7;      // item 13
  bool openMaximized = true;   // item 42 = 1 minus the box
};

// A mail database of the drop-down.
struct MailDatabaseChoice {
  std::string name;
  uint32_t id = 0;
};

// The text of a stored time of day in a time format ("" for no time), and
// the stored time of a text typed in one: "hh:mm", with AM or PM in the
// twelve-hour format (also taken in the others), blank for no time;
// nullopt for anything else.
std::string clockText(int32_t stored, int32_t timeFormat);
std::optional<int32_t> parseClock(const std::string& text);

class PreferencesLogic {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // The directory dialog (no masks) in a selection mode on `path`; true
    // when the user chose a directory, which is then in `path`.
    virtual bool selectDirectory(uint8_t mode, std::string& path, const std::string& caption) = 0;
    // The colour and font dialogs; nullopt when cancelled.
    virtual std::optional<int32_t> chooseColor(const std::string& title, int32_t current) = 0;
    virtual std::optional<FontChoice> chooseFont(const std::string& title,
                                                 const FontChoice& current) = 0;
    virtual void postToFrame(int event) = 0;
    // The logic changed what the window shows.
    virtual void refresh() = 0;
    // The window ends: position stored, registration removed, closed.
    virtual void leave() = 0;
  };

  // Raises the task busy counter, opens the database list and reads every
  // setting. A default mail database that is gone is replaced, in memory,
  // by the mail database with the lowest ID.
  explicit PreferencesLogic(Host& host);
  // The closing routine, when it has not run.
  ~PreferencesLogic();
  PreferencesLogic(const PreferencesLogic&) = delete;
  PreferencesLogic& operator=(const PreferencesLogic&) = delete;

  // The working copy; the window changes its plain fields directly.
  Preferences& values() { return values_; }
  const Preferences& values() const { return values_; }
  // Whether the window shows its hints (tool tips were on when it opened).
  bool hintsShown() const { return hints_; }
  // The mail databases by name; the drop-down is disabled without one.
  const std::vector<MailDatabaseChoice>& mailDatabases() const { return mailDatabases_; }
  const ImportTypeList& types() const { return types_; }

  // The default database typed (alwaysList 0) or its lookup button pressed
  // (1): true when a database was decided or chosen, whose name and ID
  // then stand in the copy; otherwise the name is cleared.
  bool lookupDefaultDatabase(const std::string& typed, uint8_t alwaysList);
  // A mail database chosen or typed by name: its ID; another name clears
  // the field and gives 0.
  void chooseMailDatabase(const std::string& name);
  // The directory dialogs of the import path and of the three directories:
  // true when a directory was chosen; a cancelled dialog leaves the field.
  bool chooseImportPath();
  bool chooseDirectory(PreferenceDirectory d);
  bool chooseColor(PreferenceColor c);
  bool chooseFont(PreferenceFont f);
  // The end of the quiet period accepted: false (a beep; the field keeps
  // the focus) when a start is set and the end is earlier.
  bool acceptBlockTo(int32_t stored);
  // "Reset defaults": every window position and list column width back to
  // its built-in value, in memory at once.
  void resetWindows();

  // The save button: writes every setting and saves the stores, then the
  // window closes. False, with nothing written, when a path does not fit
  // its setting or a changed directory is no whole path or cannot be
  // created (after a box that says which); `refusedPage` then tells where.
  bool save();
  uint8_t refusedPage() const { return refusedPage_; }
  // Escape and the close box: the window closes, nothing is written.
  void cancel();
  // The closing routine: the frame re-checks the active database, the list
  // is closed, the busy counter lowered. Runs once.
  void close();

 private:
  // A value a dialog chose goes into its field; nullopt (cancelled) leaves it.
  template <class T>
  bool take(std::optional<T> chosen, T& field);
  std::optional<std::string> directoryDialog(uint8_t mode, std::string path, const char* caption);
  void readSettings();
  void readMailDatabases();
  bool pathsAcceptable();
  void writeDirectories();
  void writeSettings();

  Host& host_;
  Preferences values_;
  bool hints_ = true;
  std::vector<MailDatabaseChoice> mailDatabases_;
  ImportTypeList types_;
  uint8_t refusedPage_ = PrefDefaults;
  bool closed_ = false;
};

}  // namespace vm
