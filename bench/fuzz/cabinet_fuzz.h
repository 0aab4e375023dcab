// What the fuzz targets of the source readers share: a program directory
// in /dev/shm (so that the record files' syncs cost nothing) with one mail
// database, the temporary import files and the targets of an import, as
// the import engine prepares them; each input written as the open RawFile;
// boxes answered without a screen (a halt of the record layer is a
// finding). The files and seeds are fuzz_files.h's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/fuzz/fuzz_files.h"
#include "runtime/ui/message.h"
#include "tests/vmfil32/import/cabinet_writer.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/support.h"
#include "vmfil32/import/targets.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/source_files.h"

namespace fuzz {

struct ImportSetup {
  vm::import::Targets targets;
  uint32_t counter = 300000;
  std::string root, source;
  int inputs = 0;
  rt::ui::MessageRecorder* boxes = nullptr;  // every box answered with its default button
};

inline ImportSetup& setup() {
  static ImportSetup s;
  return s;
}

inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz set-up failed: %s\n", what);
  std::abort();
}

// The program directory in /dev/shm (its own each process, removed at the
// exit) with the settings loaded and the database list and control file
// open; a box recorder for every box and a halt of the record layer ends
// the process.
inline void programDirectory() {
  setup().boxes = new rt::ui::MessageRecorder;  // lives as long as the process
  rt::ui::setHaltHandler([](const std::string& text) {
    std::fprintf(stderr, "halt: %s\n", text.c_str());
    std::abort();
  });
  std::string root = "/dev/shm/vmfuzz-XXXXXX";
  if (!mkdtemp(root.data())) fail("directory");
  for (const char* d : {"CFG", "data/F1", "TEMP", "words", "src"}) std::filesystem::create_directories(root + "/" + d);
  Mem = MemGlobals{};
  Mem.Net = root;
  Mem.FileDir = root + "/data";
  Mem.TempDir = root + "/TEMP";
  Mem.Dirnamn = "F1";
  MasIdxPath = root + "/words";
  setup().root = root;
  // libFuzzer ends the process with exit(): the files close before the
  // record layer's own statics go.
  std::atexit([] {
    RawFile.close();
    for (int number = 1; number <= FnLast; ++number)
      if (vm::fileEntry(number)) OP_CLOSE(OpCloseForced, number);
    std::error_code ec;
    std::filesystem::remove_all(setup().root, ec);
  });
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  int32_t value = 0;
  std::string text;
  if (Konfig(KonfigLoad1, 0, value, text) != 1) fail("settings");
}

// The program directory, the mail database "Owner Mail" and an import of `type` prepared.
inline void prepareImport(const char* type) {
  programDirectory();
  Forums.clear();
  FOR.ID = 400002;
  FOR.DESCRIPTION = "Owner Mail";
  FOR.DIRNUMBER = 6;
  FOR.TYPE = 2;
  FOR.MAILADDRESS = "Owner@Example.com";
  FOR.ALTADDRESS[0] = "me@home.example";
  if (Forums.add() != 0) fail("mail database");
  vm::import::clearImportRequest();
  ImportTypeName = type;
  ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;
  if (ImportOpenTemp(OpenTempPrepare) != 1) fail("temporary files");
  TargetReg(TargetLoad, setup().targets);
  std::string a, b;
  uint8_t r = 0;
  OwnAddr(OwnAddrLoad, 400002, a, r, b);
  setup().source = setup().root + "/src/in.msg";
}

// The input as the open source file. Every few thousand inputs the
// temporary files and the targets start afresh, so that neither grows
// without end; every other input reimport is allowed.
inline void openInput(const uint8_t* data, std::size_t size) {
  ImportSetup& s = setup();
  if (++s.inputs % 4096 == 0) {
    NewHR.flush();
    NewHR.empty();
    TempCC.flush();
    TempCC.empty();
    TargetReg(TargetEmpty, s.targets);
    TargetReg(TargetLoad, s.targets);
  }
  ImportReimport = s.inputs % 2;
  s.boxes->shown.clear();
  RawFile.close();
  writeFile(s.source, std::string_view(reinterpret_cast<const char*>(data), size));
  if (RawFile.open(s.source) != 0) fail("source");
  ImportFileSize = static_cast<uint32_t>(size);
  ProgressSource = "in.msg";
}

// A reader of the stream contract called on the open source from its first
// call (mode 199) to its end; more than `maxCalls` continuing calls are a
// finding (a reader that does not end).
inline void readToEnd(uint8_t (*read)(uint8_t& mode, vm::import::Targets& targets, uint32_t& counter, double& progress),
                      std::size_t maxCalls) {
  ImportSetup& s = setup();
  uint8_t mode = vm::import::ModeFirstCall;
  double progress = 0;
  read(mode, s.targets, s.counter, progress);
  for (std::size_t calls = 0; mode = vm::import::ModeContinue,
                   read(mode, s.targets, s.counter, progress) == vm::import::ReaderMore;)
    if (++calls > maxCalls) {
      std::fprintf(stderr, "more calls than bytes\n");
      std::abort();
    }
}

// The first byte of an input of a target that reads several types: the
// kind chosen in the wizard (its top bit: mail, else forum messages) and
// the type's index among `count` (its other bits, modulo the count).
inline std::size_t typeAndKind(uint8_t byte, std::size_t count) {
  ImportTargetKind = byte & 0x80 ? 2 : 1;
  return (byte & 0x7F) % count;
}

// The source of the last input opened again, from its start, under the same rules.
inline void reopenInput() {
  RawFile.close();
  if (RawFile.open(setup().source) != 0) fail("source");
}

}  // namespace fuzz
