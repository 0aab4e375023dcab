// The program tests' common ground: a program directory of its own for each
// test (VELLAMOR_HOME), a recorder for the boxes, a halt that throws, probe
// windows registered in place of the windows the frame starts, and a
// database row with its directory. Each test starts as in a process of its
// own: the program's windows registered as it registers them, none left
// open, and nothing of what the library keeps for a program run.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text/datetime.h"
#include "runtime/ui/event.h"
#include "runtime/ui/message.h"
#include "runtime/ui/registry.h"
#include "runtime/ui/window.h"
#include "tests/runtime/ui/ui_driver.h"
#include "tests/vmfil32/store/default_tuning.h"
#include "tests/vmfil32/store/fresh_memory.h"
#include "vellam32/frame/programwindows.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/entrypoints.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"

namespace frametest {

struct Halted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Lets posted events run and closed windows go.
inline void pump(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

template <class Pred>
bool waitFor(Pred done, int timeoutMs = uitest::kWaitMs) {
  return QTest::qWaitFor(done, timeoutMs);
}

// A window that stands in for one the frame starts: it registers under its
// group and name and records what reaches it.
class Probe : public rt::ui::Window {
 public:
  Probe(const std::string& group, const std::string& name) { setRegistration(group, name); }
  std::vector<std::pair<int, int>> events;  // user events: number, control
  int broughtToFront = 0;
  int32_t requestAtStart = 0;  // GlobalRequest when it was made
  std::vector<std::string>* closedLog = nullptr;

  bool received(int number) const {
    for (const auto& e : events)
      if (e.first == number) return true;
    return false;
  }

 protected:
  void onEvent(int number, int control) override {
    if (number == rt::ui::EvBringToFront) ++broughtToFront;
    rt::ui::Window::onEvent(number, control);
  }
  void onUserEvent(int number, int control) override { events.emplace_back(number, control); }
  void onClosing() override {
    if (closedLog) closedLog->push_back(registeredName());
  }
};

// The group each window of the system registers in.
inline std::string groupOf(const std::string& name) {
  static const std::map<std::string, std::string> groups = {
      {"MailFind", "FindGroup"},       {"FindText", "FindGroup"},
      {"ThreadTree", "FindGroup"},     {"Classify", "FindGroup"},
      {"AddressExport", "FindGroup"},  {"RebuildIt", "ImportGroup"},
      {"MergeIt", "ImportGroup"},      {"ImportIt", "ImportGroup"},
  };
  auto it = groups.find(name);
  return it == groups.end() ? "NotToolsGroup" : it->second;
}

// Probes made through the registrations, by name, and every probe started.
struct Probes {
  std::map<std::string, int> made;
  std::map<std::string, QPointer<Probe>> last;
  std::vector<QPointer<Probe>> all;

  Probe* make(const std::string& name) {
    auto* p = new Probe(groupOf(name), name);
    p->requestAtStart = GlobalRequest;
    ++made[name];
    last[name] = p;
    all.emplace_back(p);
    return p;
  }
  // Starts a probe directly (a window already open before the test acts).
  Probe* start(const std::string& name) {
    Probe* p = nullptr;
    rt::ui::startWindow([&] { return p = make(name); }, 50000);
    return p;
  }
  Probe* running(const std::string& name) const {
    auto it = last.find(name);
    return it == last.end() ? nullptr : it->second.data();
  }
  void closeAll() {
    for (auto& p : all)
      if (p && !p->closing()) p->closeWindow();
    all.clear();
    pump();
  }
};

// The windows of VELLAM32 started directly, and the SemaFore codes of the
// library's windows, with the name each registers under.
inline const std::vector<std::string>& programWindowNames() {
  static const std::vector<std::string> names = {
      "ChangeForum", "SetIndex",  "BrowseMail", "BrowseMsgNmbr", "BrowsePerson", "BrowseBox",
      "Duplicates",  "PurgeMess", "About",      "RebuildMeny",   "BrowseTopics", "AddressExport"};
  return names;
}
inline const std::vector<std::pair<uint8_t, std::string>>& libraryWindows() {
  static const std::vector<std::pair<uint8_t, std::string>> codes = {
      {SemaStartUpWizard, "StartUpWizard"}, {SemaImportWizard, "ImportMeny"},
      {SemaShowLog, "ShowLog"},             {SemaMergeDialog, "MergeMeny"},
      {SemaBrowseTasks, "BrowseTasks"},     {SemaBrowseBatch, "BrowseBatch"},
      {SemaStartTask, "StartTask"},         {SemaStopList, "StopList"},
      {SemaUserPanel, "UserPanel"},         {SemaWordList, "WordList"},
      {SemaAutoIndex, "AutoIndex"},         {SemaSearchWz, "SearchWz"}};
  return codes;
}

// The windows the program and the library registered when they loaded,
// taken before the first test replaces them.
struct OwnWindows {
  std::map<std::string, v32::WindowFactory> program;
  std::map<uint8_t, vm::SemaWindowFactory> library;

  static const OwnWindows& get() {
    static const OwnWindows own = [] {
      OwnWindows o;
      for (const std::string& name : programWindowNames())
        if (auto f = v32::programWindowFactory(name)) o.program[name] = f;
      for (const auto& [code, name] : libraryWindows())
        if (auto f = vm::semaWindowFactory(code)) o.library[code] = f;
      return o;
    }();
    return own;
  }
  void registerAll() const {
    for (const auto& [name, f] : program) v32::registerProgramWindow(name, f);
    for (const auto& [code, f] : library) vm::registerSemaWindow(code, f);
  }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OwnWindows::get();
    static const std::string base = std::getenv("VELLAMOR_HOME");
    static int n = 0;
    home = (std::filesystem::path(base) / ("home" + std::to_string(++n))).string();
    setenv("VELLAMOR_HOME", home.c_str(), 1);
    Mem = MemGlobals{};
    MasIdxPath = "";
    IndexingInProgress = 0;
    GlobalRequest = 0;
    rt::ui::setHaltHandler([](const std::string& text) { throw Halted(text); });
    // The program's own windows, as the program registered them when it
    // loaded (an earlier test in this process may have replaced or removed
    // them). The frame's tests start no window of the library but their probes.
    for (const auto& [name, f] : OwnWindows::get().program) v32::registerProgramWindow(name, f);
    for (const auto& [code, name] : libraryWindows()) vm::registerSemaWindow(code, {});
    storetest::forgetRunMemory();
    // One day for the whole test, whichever side of midnight the code reads it.
    rt::fixToday(rt::today());
  }

  void TearDown() override {
    probes.closeAll();
    closeEveryWindow();
    for (const std::string& name : programWindowNames()) v32::registerProgramWindow(name, {});
    for (const auto& [code, name] : libraryWindows()) vm::registerSemaWindow(code, {});
    for (int number = 1; number <= FnLast; ++number)
      if (vm::fileEntry(number)) OP_CLOSE(OpCloseForced, number);
    rt::ui::setHaltHandler({});
    Mem.DoTask = TaskIdle;
    IndexingInProgress = 0;
    rt::fixToday(0);
    storetest::forgetRunMemory();
  }

  // The windows a test left open close, so that the next test in the
  // process starts with none running.
  static void closeEveryWindow() {
    rt::ui::TmQueue open;
    for (int round = 0; round < 3 && rt::ui::TmQuery("", "", "", open) > 0; ++round) {
      for (const rt::ui::TmQueueEntry& e : open) {
        auto* w = dynamic_cast<rt::ui::Window*>(rt::ui::Procedure::find(e.ID));
        if (w && !w->closing()) w->closeWindow();
      }
      pump();
    }
  }

  // Every window the frame can start becomes a probe.
  void registerAllWindows() {
    for (const std::string& name : programWindowNames())
      v32::registerProgramWindow(name, [this, name] { return probes.make(name); });
    for (const auto& [code, name] : libraryWindows()) {
      std::string n = name;
      vm::registerSemaWindow(code, [this, n] { return probes.make(n); });
    }
  }

  // A row of the database list and its directory under Mem.FileDir.
  void addDatabase(uint32_t id, const std::string& name, uint32_t dirNumber, uint8_t kind,
                   bool withDirectory = true) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.ID = id;
    FOR.DESCRIPTION = name;
    FOR.DIRNUMBER = dirNumber;
    FOR.TYPE = kind;
    ASSERT_EQ(Forums.add(), 0);
    OP_CLOSE(OpCloseCounted, FnForums);
    if (withDirectory)
      std::filesystem::create_directories(std::filesystem::path(Mem.FileDir.clip()) /
                                          ("F" + std::to_string(dirNumber)));
  }

  // The captions and texts of the boxes shown so far.
  std::vector<std::pair<std::string, std::string>> shownBoxes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& b : boxes.shown) out.emplace_back(b.caption, b.text);
    return out;
  }

  std::string home;
  rt::ui::MessageRecorder boxes;
  storetest::TuningKept tuning;
  Probes probes;
};

// Runs `drive` on the dialog that `open` shows (modal, or modal to its
// opener only), once it is up; a dialog the drive left open is rejected
// after uitest::kWaitMs so a failing test cannot hang.
template <class Open>
auto withDialog(const std::function<void(QDialog*)>& drive, Open open) {
  QTimer::singleShot(0, [drive] {
    QDialog* d = uitest::frontDialog();
    ASSERT_NE(d, nullptr) << "no dialog is open";
    QPointer<QDialog> guard = d;
    QTimer::singleShot(uitest::kWaitMs, [guard] {
      if (guard) guard->reject();
    });
    drive(d);
  });
  return open();
}

}  // namespace frametest
