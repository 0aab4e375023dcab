#include "vellam32/frame/startup.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "runtime/text/cp1252.h"
#include "runtime/text/upper.h"
#include "runtime/ui/help.h"
#include "runtime/ui/message.h"
#include "vmfil32/forms/pathdialog_window.h"
#include "vmfil32/forms/pathdialog.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/fileops.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tuning.h"
#include "vmfil32/store/version.h"
#include "vmfil32/tasks/nexttask.h"

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A directory global or item as compared: "/" separators, no trailing
// blanks or "/", upper case.
std::string comparable(std::string_view path) {
  return rt::toUpper(withoutTrailingSlash(vm::nativePath(path)));
}

bool directoryExists(const std::string& path) { return ExistPath(1, 0, 1, path, "") == 1; }

// The help file: beside the program, else in the program directory.
void registerHelpFile() {
  std::string besideProgram =
      rt::fromQt(QCoreApplication::applicationDirPath()) + "/VELLAM.HLP";
  std::string inHome = Mem.Net.clip() + "/VELLAM.HLP";
  for (const std::string& candidate : {besideProgram, inHome}) {
    std::string real = vm::resolveCase(candidate);
    std::error_code ec;
    if (fs::is_regular_file(real, ec)) {
      rt::ui::setHelpFile(real);
      return;
    }
  }
  rt::ui::setHelpFile(inHome);
}

// Steps 2-4: the program directory and the globals that start from it.
bool fixProgramDirectory() {
  std::string home = v32::programDirectory();
  if (home.size() > rt::Str<254>::size()) {
    rt::ui::fatalMessage("The program directory " + home +
                             "\r\nis longer than 254 characters.|Vellamor will terminate.",
                         "Fatal Error!", rt::ui::Icon::Hand);
    return false;
  }
  std::error_code ec;
  fs::create_directories(home, ec);  // a failure shows when CFG cannot be created
  Mem.Net = home;
  Mem.TempDir = home + "/TEMP";
  Mem.FileDir = Mem.Net.view();
  Mem.Dirnamn = "";
  Mem.Description = "";
  Mem.ForumNumber = 0;
  Mem.ForumCheck = 0;
  Mem.WordListIndexNeedsUpdate = 0;
  return true;
}

// Step 9: the configured temporary directory, or TEMP under the program
// directory (set in memory and created) when it does not exist.
void fixTemporaryDirectory() {
  std::string temp;
  AutoPath(DirGet, DirTemp, temp);
  if (!directoryExists(temp)) {
    temp = Mem.Net.clip() + "/TEMP";
    std::string item = temp;
    AutoPath(DirSet, DirTemp, item);
    ExistPath(3, 0, 1, temp, "");
  }
  Mem.TempDir = temp;
}

// Steps 10 and 11: a stored top directory that differs from the global
// replaces it when it exists; a missing one is asked for.
bool fixTopDirectory(const std::string& stored, rt::Str<254>& global, uint8_t mode,
                     const char* text) {
  if (comparable(stored) == comparable(global.view())) return true;
  if (directoryExists(stored)) {
    global = stored;
    return true;
  }
  rt::ui::message(text, "Path not found!", rt::ui::Icon::Information, rt::ui::ButtonOk);
  return NewPath(mode) == 1;
}

bool loadDirectories() {
  std::string text;
  if (!AutoPath(DirLoad, 0, text)) return false;
  fixTemporaryDirectory();
  AutoPath(DirGet, DirData, text);
  if (!fixTopDirectory(text, Mem.FileDir, NewPathData,
                       "The path to your data files cannot be found!\r\nUpdate file path on next "
                       "screen\r\n"))
    return false;
  MasIdxPath = Mem.FileDir.view();
  uint8_t b = 0;
  int32_t l = 0;
  if (!LPVars(DirLoad, 0, text, b, l)) return false;
  LPVars(DirGet, WordIndexPath, text, b, l);
  return fixTopDirectory(text, MasIdxPath, NewPathWordIndex,
                         "The path to your word indexing files cannot be found!\r\nUpdate file "
                         "path on next screen\r\n");
}

bool loadSettings() {
  int32_t v = 0;
  std::string t;
  return Konfig(KonfigLoad1, 0, v, t) && Konfig(KonfigLoad2, 0, v, t) && SpeedVal(SpeedDerive) &&
         WindowPos(LayoutLoad) && WindowPos2(LayoutLoad) && ListCol(LayoutLoad);
}

// Step 13. The tables reset for a new version are saved at once: 393 is
// stored in the next step, so a run that ended before the frame's save
// would otherwise keep the old positions for good.
uint8_t checkVersion(bool oldInstallation) {
  int32_t stored = 0;
  std::string t;
  Konfig(KonfigGet1, CfgProgramVersion, stored, t);
  if (stored >= vm::ProgramVersion) return InitNormal;
  uint8_t result = InitNormal;
  if (oldInstallation)
    rt::ui::message(
        "This new version needs new default values! All window positions, window sizes and list "
        "box column widths will be reset to default!",
        "Upgrading to version 3.93", rt::ui::Icon::Information, rt::ui::ButtonOk);
  else if (stored == 0)
    result = InitFirstRun;
  vm::resetLayoutsIfOlder(stored);
  WindowPos(LayoutSave);
  WindowPos2(LayoutSave);
  ListCol(LayoutSave);
  return result;
}

}  // namespace

uint8_t InitProgram() {
  if (!fixProgramDirectory()) return InitAbort;
  registerHelpFile();
  ExistPath(3, 0, 1, Mem.Net.clip() + "/CFG", "");
  // Before any area is loaded: loading creates a missing control file.
  FileName = Mem.Net.clip() + "/CFG/IDX008.TPS";
  bool oldInstallation = DOSFunc(FileExists, 0, FileName.clip(), "") == 1;
  GlobalRequest = 0;
  GlobalResponse = 0;
  if (!loadDirectories() || !loadSettings()) return InitAbort;
  uint8_t result = checkVersion(oldInstallation);
  int32_t version = vm::ProgramVersion;
  std::string t;
  Konfig(KonfigSet1, CfgProgramVersion, version, t);
  Konfig(KonfigSave1, 0, version, t);
  NextTask(TaskOpBusyDown);
  return result;
}

namespace v32 {

std::string programDirectory() {
  std::string dir = environment("VELLAMOR_HOME");
  if (dir.empty()) {
    std::string data = environment("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/') {
      std::string home = environment("HOME");
      if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
      }
      data = home + "/.local/share";
    }
    dir = data + "/vellamor";
  }
  std::error_code ec;
  fs::path absolute = fs::absolute(dir, ec);
  if (!ec) dir = absolute.lexically_normal().string();
  return withoutTrailingSlash(dir);
}

}  // namespace v32
