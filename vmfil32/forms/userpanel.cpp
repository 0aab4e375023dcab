/*
 * Holds the program's settings in a working copy while the window is open and writes that copy
 * back only on a save. The constructor raises the busy counter, opens the database list, then
 * reads the mail databases and the settings; close() undoes the first two. Tables of item numbers
 * and member pointers drive both reading and writing, so the two directions cannot drift apart for
 * those items. save() checks the paths first, then sets the values, stores the directories, saves
 * the stores and closes. The closed_ flag makes a second save, cancel or close do nothing.
 */
#include "vmfil32/forms/userpanel.h"

#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <regex>

#include "runtime/text/cp1252.h"
#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/appearance.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picture.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/control_areas.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tuning.h"
#include "vmfil32/store/userevents.h"
#include "vmfil32/tasks/nexttask.h"
#include "vmfil32/tasks/taskclock.h"

namespace vm {
namespace {

// The blanks around some titles belong to the text and reach the tab as they stand.
struct PageSpec {
  const char* title;
  const char* help;
};

// The page number is the index, so the rows must keep the order of PreferencesPage. A page added
// there without a row here would have null texts.
const PageSpec kPages[PrefPageCount] = {
    {" Defaults ", "~Default_Settings"},      {" Directories ", "~Default_Settings"},
    {" Colors ", "~User_Interface"},          {" Fonts ", "~User_Interface"},
    {" Thread Tree ", "~User_interface"},     {"Tasks", "~Default_Settings"},
    {" Optimize ", "~User_interface"},        {" Miscellaneous ", "~User_Interface"},
};

// The number is what gets stored, so the rows may be moved but a number may not be given to
// another text. The text also serves as the key when choiceValue turns a choice back into its
// number.
const PreferenceChoice kForumTabs[] = {{"By MsgNmbr", 1}, {"By Thread", 2},   {"By Section", 3},
                                       {"By Sender", 4},  {"By Receiver", 5}, {"By MsgDate", 6}};
const PreferenceChoice kMailTabs[] = {{"By Date", 1},   {"By Subject", 2},  {"By MailPartner", 3},
                                      {"By Sender", 4}, {"By Receiver", 5}};
const PreferenceChoice kTreeFormats[] = {{"SenderName", 1},
                                         {"SenderName MsgNumber", 2},
                                         {"SenderName MsgDate", 3},
                                         {"SenderName MsgNumber MsgDate", 4},
                                         {"SenderName MsgDate MsgNumber", 5}};

// Indexed by PreferenceColor, like the titles below: entry c names the item that holds colors[c]
// of the working copy. The three must change together.
const uint8_t kColorItems[ColorCount] = {CfgTabColor, CfgReadOnlyColor, CfgKeepColor,
                                         CfgDeleteColor};
const char* const kColorTitles[ColorCount] = {
    "Choose Current TAB Color", "Choose ReadOnly field background", "Choose Keep status color",
    "Choose Delete status color"};
// Indexed by PreferenceFont. One item carries a whole font: Konfig passes the size as its number
// and the face name as its text.
const uint8_t kFontItems[FontCount] = {CfgListFont, CfgTreeFont, CfgEntryFont, CfgTextFont};
const char* const kFontTitles[FontCount] = {
    "Choose ListBox font type and size", "Choose Thread Tree font type and size",
    "Choose Entry field font type and size", "Choose TextBox font type and size"};
// Row s belongs to speeds[s], and the Optimize page labels its rows in this same order, so a swap
// here would store one job's speed under another.
const uint8_t kSpeedItems[kSpeedRows] = {CfgSpeedDupElim, CfgSpeedCountPurge, CfgSpeedIndexing,
                                         CfgSpeedFindText, CfgSpeedImport};

struct DirectorySpec {
  uint8_t mode;  // of the directory dialog
  const char* caption;
};
// Indexed by PreferenceDirectory. The import path is no member of that enum, so it has its caption
// apart and passes its mode directly.
const DirectorySpec kDirectories[DirectoryCount] = {
    {1, " Directory for temporary files"},
    {0, " Path to database files"},
    {0, " Path to Lexiprobe index files"},
};
constexpr const char* kImportPathCaption = " Default directory for import files";
// The width pathsAcceptable allows for the import path and the three directories; the entry fields
// of the pages take the same 100 characters.
constexpr std::size_t kPathWidth = 100;

// The LONG items shown as they are stored, and the switches (0 or 1).
struct LongItem {
  uint8_t item;
  int32_t Preferences::*field;
};
// These items go through KonfigGet1 and KonfigSet1, those of the next table through KonfigGet2 and
// KonfigSet2. An item must stand in the table of its own pair, because the table decides which
// operation it is handed to.
const LongItem kLongs1[] = {{CfgTreeFormat, &Preferences::treeFormat},
                            {CfgDateFormat, &Preferences::dateFormat},
                            {CfgTimeFormat, &Preferences::timeFormat}};
const LongItem kLongs2[] = {{CfgForumTab, &Preferences::forumTab},
                            {CfgMailTab, &Preferences::mailTab},
                            {CfgTaskBlockFrom, &Preferences::blockFrom},
                            {CfgTaskBlockTo, &Preferences::blockTo}};
struct FlagItem {
  uint8_t item;
  bool Preferences::*field;
};
// Read as true for any value but 0, written back as exactly 0 or 1.
const FlagItem kFlags2[] = {{CfgNoAutoTree, &Preferences::separateTree},
                            {CfgTreeFloating, &Preferences::treeFloating},
                            {CfgExitAfterTask, &Preferences::exitAfterTask},
                            {CfgTasksOff, &Preferences::tasksOff},
                            {CfgShowTime, &Preferences::showTime}};

// Konfig answers through its reference arguments. The text is thrown away, so this suits number
// items only; fonts and the import path call Konfig themselves.
int32_t get(uint8_t op, uint8_t item) {
  int32_t v = 0;
  std::string t;
  Konfig(op, item, v, t);
  return v;
}

void set(uint8_t op, uint8_t item, int32_t value) {
  std::string t;
  Konfig(op, item, value, t);
}

// The byte and the long are there because LPVars takes them; only the text is used for this item.
std::string indexDirectory() {
  std::string text;
  uint8_t b = 0;
  int32_t l = 0;
  LPVars(DirGet, WordIndexPath, text, b, l);
  return text;
}

// A path as the globals are compared: upper case, no trailing blanks.
std::string comparable(std::string_view path) { return rt::toUpper(rt::clip(path)); }

// Returns the global itself and not a copy, because writeDirectories assigns through it.
// DirectoryIndex is what reaches the default branch.
rt::Str<254>& directoryGlobal(PreferenceDirectory d) {
  switch (d) {
    case DirectoryTemp: return Mem.TempDir;
    case DirectoryData: return Mem.FileDir;
    default: return MasIdxPath;
  }
}

// Why a changed directory cannot be taken; "" when it can.
std::string directoryRefusal(const std::string& path) {
  // An empty text is refused here too, which also makes the look at path[0] valid.
  if (path.empty() || path[0] != '/') return "it is not a whole path";
  // A directory that is already there needs no look at its parent.
  if (ExistPath(1, 0, 1, path, "") == 1) return "";
  // Only the last level may be missing, since that is what writeDirectories makes. "/data/new" is
  // judged by "/data"; "/new" leaves an empty parent, which is tested as "/".
  std::string parent = path.substr(0, path.find_last_of('/'));
  if (ExistPath(1, 0, 1, parent.empty() ? "/" : parent, "") != 1)
    return "the directory above it does not exist";
  return "";
}

}  // namespace

const char* preferencesPageTitle(uint8_t page) {
  // The bound check gives a page number past the table an empty text in place of a read beyond its
  // end.
  return page < PrefPageCount ? kPages[page].title : "";
}
const char* preferencesHelpTopic(uint8_t page) {
  return page < PrefPageCount ? kPages[page].help : "";
}

std::span<const PreferenceChoice> forumTabChoices() { return kForumTabs; }
std::span<const PreferenceChoice> mailTabChoices() { return kMailTabs; }
std::span<const PreferenceChoice> treeFormatChoices() { return kTreeFormats; }

std::string choiceText(std::span<const PreferenceChoice> choices, int32_t value) {
  for (const PreferenceChoice& c : choices)
    if (c.value == value) return c.text;
  return {};
}

std::optional<int32_t> choiceValue(std::span<const PreferenceChoice> choices,
                                   const std::string& text) {
  // Trailing blanks are ignored but case counts: "By Thread  " gives 2 among the forum tabs, "by
  // thread" gives nullopt.
  for (const PreferenceChoice& c : choices)
    if (rt::clip(text) == c.text) return c.value;
  return std::nullopt;
}

const char* colorDialogTitle(PreferenceColor c) { return kColorTitles[c]; }
const char* fontDialogTitle(PreferenceFont f) { return kFontTitles[f]; }

std::string clockText(int32_t stored, int32_t timeFormat) {
  if (stored == 0) return {};
  // pictureOf can give null for a format number it does not know; formatTime then gets an empty
  // picture.
  const PictureChoice* p = pictureOf(timePictures(), timeFormat);
  return rt::fromQt(rt::ui::formatTime(tasks::clockOfStored(stored), p ? p->picture : ""));
}

std::optional<int32_t> parseClock(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Blank means no time and is stored as 0. Midnight stays distinct from it because stored times
  // are one-based.
  if (first == std::string::npos) return 0;
  const std::string t = rt::clip(std::string_view(text).substr(first));
  // Hours take one or two digits, minutes exactly two. A text such as "9:5" fails here and gets
  // its second chance with the system format.
  static const std::regex clock(R"((\d{1,2}):(\d{2})\s*([AaPp][Mm])?)");
  std::smatch m;
  int hours = -1, minutes = -1;
  if (std::regex_match(t, m, clock)) {
    hours = std::stoi(m[1]);
    minutes = std::stoi(m[2]);
    if (m[3].matched) {
      // With AM or PM the hour must be a twelve-hour one, so "13:00 PM" and "0:30 AM" are refused.
      if (hours < 1 || hours > 12) return std::nullopt;
      const bool pm = m[3].str()[0] == 'P' || m[3].str()[0] == 'p';
      // The remainder turns 12 into 0 before the half day is added: 12:30 AM gives hour 0, 12:30
      // PM gives 12 and 1:05 PM gives 13.
      hours = hours % 12 + (pm ? 12 : 0);
    }
  } else {
    // The system's own time format, as the field shows it.
    QTime q = QLocale::system().toTime(rt::toQt(t), QLocale::ShortFormat);
    if (!q.isValid()) return std::nullopt;
    hours = q.hour();
    minutes = q.minute();
  }
  // The pattern lets two digits run up to 99, so 24:00 and 10:75 are caught here.
  if (hours > 23 || minutes > 59) return std::nullopt;
  // The sum counts hundredths of a second since midnight: 13:05 is 13 * 360000 + 5 * 6000 =
  // 4710000. storedTime turns that into the stored form.
  return tasks::storedTime(hours * 360000 + minutes * 6000);
}

// ---- the logic ------------------------------------------------------------

PreferencesLogic::PreferencesLogic(Host& host) : host_(host) {
  NextTask(TaskOpBusyUp);
  // The operation argument decides what the call does: here it opens the list, in close() it
  // closes it. The list must be open before readMailDatabases walks it.
  OP_CLOSE(OpOpenShared, FnForums);
  readMailDatabases();
  readSettings();
}

// Covers a window that goes away without save or cancel. close() still posts to the host, so the
// host must outlive this object.
PreferencesLogic::~PreferencesLogic() { close(); }

void PreferencesLogic::readMailDatabases() {
  rt::Cursor c(Forums, &FOR_ForumKey);
  rt::Row r;
  while (c.next(r) == 0) {
    ForumsRecord row = forumsRecordOf(r);
    if (row.TYPE == KindMail) mailDatabases_.push_back({row.DESCRIPTION.clip(), row.ID});
  }
  // Without a mail database the copy keeps ID 0 and an empty name, and writeSettings then leaves
  // the stored default alone.
  if (mailDatabases_.empty()) return;
  const uint32_t stored = static_cast<uint32_t>(get(KonfigGet1, CfgMailDatabase));
  auto it = std::find_if(mailDatabases_.begin(), mailDatabases_.end(),
                         [stored](const MailDatabaseChoice& m) { return m.id == stored; });
  // A default that is gone: the oldest mail database (the list is in ID order).
  if (it == mailDatabases_.end()) {
    // The replacement goes straight to Konfig and not just into the copy, so cancelling the window
    // does not take it back.
    it = mailDatabases_.begin();
    set(KonfigSet1, CfgMailDatabase, static_cast<int32_t>(it->id));
  }
  values_.mailDatabase = it->id;
  values_.mailDatabaseName = it->name;
  // Sorting by name has to wait until here: the fallback above relies on the first entry being the
  // lowest ID, and the sort moves the entries that `it` points into.
  std::sort(mailDatabases_.begin(), mailDatabases_.end(), [](const auto& a, const auto& b) {
    return rt::compareNoCase(a.name, b.name) < 0;
  });
}

void PreferencesLogic::readSettings() {
  Preferences& p = values_;
  const int32_t tips = get(KonfigGet1, CfgShowToolTips);
  // hints_ keeps the state at opening, while toolTips in the copy follows the check box.
  hints_ = tips == 1;
  p.toolTips = tips == 1;
  // Stored in tenths of a second: 15 becomes 1.5. The way back rounds, so a typed 1.25 is stored
  // as 13 and reads as 1.3 next time.
  p.delaySeconds = get(KonfigGet1, CfgLocatorDelay) / 10.0;
  p.defaultDatabase = static_cast<uint32_t>(get(KonfigGet1, CfgDefaultDatabase));
  ForumsRecord row;
  // When the row is not found the name stays empty, but the ID remains in the copy.
  if (p.defaultDatabase != 0 && rowById(p.defaultDatabase, row))
    p.defaultDatabaseName = row.DESCRIPTION.clip();
  for (const LongItem& l : kLongs1) p.*l.field = get(KonfigGet1, l.item);
  for (const LongItem& l : kLongs2) p.*l.field = get(KonfigGet2, l.item);
  for (const FlagItem& f : kFlags2) p.*f.field = get(KonfigGet2, f.item) != 0;
  std::string name;
  // One call turns the stored type number into its name and fills the list for the drop-down.
  ImportFileTypes(get(KonfigGet1, CfgImportFileType), name, types_);
  vm::import::sortByName(types_);
  // When no name came back, the built-in default type supplies one.
  p.importTypeName = name.empty() ? std::string(vm::import::importTypeName(kDefaultImportType)) : name;
  int32_t unused = 0;
  Konfig(KonfigGet1, CfgImportPath, unused, p.importPath);
  // The item says "not maximized", so it is turned round here and again in writeSettings.
  p.openMaximized = get(KonfigGet2, CfgFrameNotMaximized) == 0;
  for (int f = 0; f < FontCount; ++f) Konfig(KonfigGet2, kFontItems[f], p.fonts[f].size, p.fonts[f].name);
  // In the order of PreferenceDirectory. The first two come from the globals in use, the index
  // directory from its stored setting.
  p.directories = {Mem.TempDir.clip(), Mem.FileDir.clip(), indexDirectory()};
  for (int c = 0; c < ColorCount; ++c) p.colors[c] = get(KonfigGet2, kColorItems[c]);
  for (int s = 0; s < kSpeedRows; ++s) p.speeds[s] = get(KonfigGet2, kSpeedItems[s]);
}

bool PreferencesLogic::lookupDefaultDatabase(const std::string& typed, uint8_t alwaysList) {
  uint32_t id = values_.defaultDatabase;
  std::string name = typed;
  uint8_t kind = 0;
  // The list may open on a database the user then does not choose: the
  // copy takes the values only when one was decided.
  const bool decided = ForumLup(id, name, 0, alwaysList, kind) == 1;
  if (decided) {
    values_.defaultDatabase = id;
    values_.defaultDatabaseName = rt::clip(name);
  } else {
    values_.defaultDatabaseName.clear();
  }
  host_.refresh();
  return decided;
}

void PreferencesLogic::chooseMailDatabase(const std::string& name) {
  // Cleared first, so that a name without a match leaves 0 and an empty field.
  values_.mailDatabase = 0;
  values_.mailDatabaseName.clear();
  for (const MailDatabaseChoice& m : mailDatabases_) {
    // Case and trailing blanks do not matter, and the copy takes the list's own spelling. The loop
    // runs on after a match, so among equal names the last one wins.
    if (rt::compareNoCase(m.name, rt::clip(name)) != 0) continue;
    values_.mailDatabase = m.id;
    values_.mailDatabaseName = m.name;
  }
  host_.refresh();
}

// The common end of the dialogs: a cancelled one changes nothing and does not refresh the window.
template <class T>
bool PreferencesLogic::take(std::optional<T> chosen, T& field) {
  if (!chosen) return false;
  field = std::move(*chosen);
  host_.refresh();
  return true;
}

// The path is taken by value, so whatever the dialog does to it before a cancel never reaches the
// working copy.
std::optional<std::string> PreferencesLogic::directoryDialog(uint8_t mode, std::string path,
                                                             const char* caption) {
  if (!host_.selectDirectory(mode, path, caption)) return std::nullopt;
  return path;
}

bool PreferencesLogic::chooseImportPath() {
  return take(directoryDialog(1, values_.importPath, kImportPathCaption), values_.importPath);
}

bool PreferencesLogic::chooseDirectory(PreferenceDirectory d) {
  return take(directoryDialog(kDirectories[d].mode, values_.directories[d], kDirectories[d].caption),
              values_.directories[d]);
}

bool PreferencesLogic::chooseColor(PreferenceColor c) {
  return take(host_.chooseColor(kColorTitles[c], values_.colors[c]), values_.colors[c]);
}

bool PreferencesLogic::chooseFont(PreferenceFont f) {
  return take(host_.chooseFont(kFontTitles[f], values_.fonts[f]), values_.fonts[f]);
}

bool PreferencesLogic::acceptBlockTo(int32_t stored) {
  // Equal times pass, and so does either end when it is 0. A period across midnight does not: from
  // 22:00 to 06:00 is refused.
  if (values_.blockFrom != 0 && stored != 0 && stored < values_.blockFrom) {
    rt::ui::beep();
    return false;
  }
  values_.blockTo = stored;
  return true;
}

void PreferencesLogic::resetWindows() {
  // None of this goes through the working copy, so cancelling afterwards does not bring the old
  // layouts back.
  WindowPos(LayoutReset);
  WindowPos2(LayoutReset);
  ListCol(LayoutReset);
}

bool PreferencesLogic::pathsAcceptable() {
  if (!ctl::pathFits(values_.importPath, kPathWidth)) {
    refusedPage_ = PrefDefaults;
    return false;
  }
  // Set before the loop, so that each refusal inside it points to this page. The value means
  // something only after save() returned false.
  refusedPage_ = PrefDirectories;
  for (int d = 0; d < DirectoryCount; ++d) {
    const std::string path = rt::clip(values_.directories[d]);
    if (!ctl::pathFits(path, kPathWidth)) return false;
    // A directory that was not changed is not looked up, so one that has gone missing does not
    // block saving other settings. Case and trailing blanks do not count as a change.
    if (comparable(path) == comparable(directoryGlobal(PreferenceDirectory(d)).view())) continue;
    if (std::string why = directoryRefusal(nativePath(path)); !why.empty()) {
      rt::ui::message("The directory " + path + " cannot be used: " + why + ".\r\n" +
                          "Please choose another directory.",
                      " Path Not Found", rt::ui::Icon::Exclamation);
      return false;
    }
  }
  return true;
}

void PreferencesLogic::writeSettings() {
  const Preferences& p = values_;
  set(KonfigSet1, CfgShowToolTips, p.toolTips ? 1 : 2);
  // Takes effect in the running program at once, beside being stored.
  rt::ui::setToolTipsShown(p.toolTips);
  set(KonfigSet1, CfgLocatorDelay, static_cast<int32_t>(std::lround(p.delaySeconds * 10)));
  set(KonfigSet1, CfgDefaultDatabase, static_cast<int32_t>(p.defaultDatabase));
  for (const LongItem& l : kLongs1) set(KonfigSet1, l.item, p.*l.field);
  for (const LongItem& l : kLongs2) set(KonfigSet2, l.item, p.*l.field);
  for (const FlagItem& f : kFlags2) set(KonfigSet2, f.item, p.*f.field ? 1 : 0);
  // Another text than a type's name leaves the type as it was.
  if (uint8_t type = vm::import::importTypeNumber(p.importTypeName))
    set(KonfigSet1, CfgImportFileType, type);
  // Konfig takes its number and text by reference, and p is const, so the values are passed in
  // local copies here and for the fonts below.
  int32_t unused = 0;
  std::string path = p.importPath;
  Konfig(KonfigSet1, CfgImportPath, unused, path);
  // With no mail database the copy holds 0, which must not overwrite the stored default.
  if (!mailDatabases_.empty())
    set(KonfigSet1, CfgMailDatabase, static_cast<int32_t>(p.mailDatabase));
  set(KonfigSet2, CfgFrameNotMaximized, p.openMaximized ? 0 : 1);
  for (int f = 0; f < FontCount; ++f) {
    int32_t size = p.fonts[f].size;
    std::string name = p.fonts[f].name;
    Konfig(KonfigSet2, kFontItems[f], size, name);
  }
  for (int c = 0; c < ColorCount; ++c) set(KonfigSet2, kColorItems[c], p.colors[c]);
  for (int s = 0; s < kSpeedRows; ++s) set(KonfigSet2, kSpeedItems[s], p.speeds[s]);
}

// Each directory is stored as typed; one that differs from the directory
// in use is made when it is missing, and then used from now on.
void PreferencesLogic::writeDirectories() {
  for (int d = 0; d < DirectoryCount; ++d) {
    std::string path = rt::clip(values_.directories[d]);
    if (d == DirectoryTemp) AutoPath(DirSet, DirTemp, path);
    if (d == DirectoryData) AutoPath(DirSet, DirData, path);
    if (d == DirectoryIndex) {
      uint8_t b = 0;
      int32_t l = 0;
      LPVars(DirSet, WordIndexPath, path, b, l);
    }
    rt::Str<254>& global = directoryGlobal(PreferenceDirectory(d));
    // Compared while the global still holds the old directory; once it is assigned at the end of
    // the loop, nothing would look moved.
    const bool moved = comparable(path) != comparable(global.view());
    if (moved && ExistPath(1, 0, 1, path, "") == 0) ExistPath(3, 0, 1, path, "");
    // The active database lies under the old data directory: the frame
    // chooses one again under the new one, rather than opening the old
    // one's files where they are not.
    if (moved && d == DirectoryData) Mem.ForumNumber = 0;
    // Assigned even when not moved, so a change in case alone is taken over too.
    global = path;
  }
}

bool PreferencesLogic::save() {
  if (closed_) return false;
  if (!pathsAcceptable()) {
    // Nothing has been written yet; the refresh lets the window show the refused page.
    host_.refresh();
    return false;
  }
  writeSettings();
  writeDirectories();
  // Has to follow writeSettings, which sets the speed items.
  SpeedVal(SpeedDerive);
  int32_t v = 0;
  std::string t;
  uint8_t b = 0;
  // The set operations above changed single values; these four calls save the stores behind them.
  // The other arguments are only there to fill the parameter lists.
  Konfig(KonfigSave1, 0, v, t);
  Konfig(KonfigSave2, 0, v, t);
  AutoPath(DirSave, 0, t);
  LPVars(DirSave, 0, t, b, v);
  // The closing routine comes before leave(), which ends the window that is the host.
  close();
  host_.leave();
  return true;
}

void PreferencesLogic::cancel() {
  if (closed_) return;
  close();
  host_.leave();
}

void PreferencesLogic::close() {
  if (closed_) return;
  // Set before the calls below, so that a close() reached again through them returns at once.
  closed_ = true;
  host_.postToFrame(EvDatabasesChanged);
  OP_CLOSE(OpCloseCounted, FnForums);
  NextTask(TaskOpBusyDown);
}

}  // namespace vm
