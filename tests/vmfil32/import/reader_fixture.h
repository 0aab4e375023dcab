// The readers' tests: source files imported through the import engine
// with the real readers, and the converted messages (NewHR) read back.
// One mail database, "Owner Mail" (ID 400002, owner@example.com, with the
// alternative address me@home.example), stands in the database list.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vmfil32/import/import_fixture.h"
#include "tests/vmfil32/import/recording_host.h"
#include "vmfil32/import/engine.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tuning.h"

namespace importtest {

inline constexpr uint32_t kMailDb = 400002;

// One NewHR record.
struct Converted {
  uint32_t internal = 0, msgNumber = 0, refNumber = 0;
  std::string forum;
  int section = 0;
  std::string sectionName, heading, senderAddress, senderName, receiverAddress, receiverName;
  int32_t date = 0, time = 0;
  int mailType = 0;
  std::string recipType, text;
  int mark = 0;  // the status mark (DUMMY)
};

inline std::string fixtureText(const std::string& rel) {
  std::ifstream in(std::string(VM_FIXTURES) + "/" + rel, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every LF of the text preceded by a CR.
inline std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class ReaderRun : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    plentyOfSpace();
    Forums.clear();
    FOR.ID = kMailDb;
    FOR.DESCRIPTION = "Owner Mail";
    FOR.DIRNUMBER = 6;
    FOR.TYPE = 2;
    FOR.MAILADDRESS = "Owner@Example.com";
    FOR.ALTADDRESS[0] = "me@home.example";
    ASSERT_EQ(Forums.add(), 0);
    ImportMethod = SelectFiles;
    ImportDirectory = dir("src");
    ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;
  }
  void TearDown() override {
    engine.reset();
    ImportTest::TearDown();
  }

  // The import speed setting (1 to 7) and with it the batch of the readers.
  void setSpeed(int32_t speed) {
    std::string unused;
    Konfig(KonfigSet2, CfgSpeedImport, speed, unused);
    SpeedVal(SpeedDerive);
  }

  void source(const std::string& name, const std::string& bytes) {
    std::ofstream(root + "/src/" + name, std::ios::binary) << bytes;
  }

  // Converts the files (";"-separated, taken last first) of the type into NewHR.
  std::vector<Converted> convert(const std::string& type, const std::string& files) {
    ImportTypeName = type;
    ImportFileNames = files;
    uint8_t unusedType = 0;
    std::string unusedA, unusedB;
    OwnAddr(OwnAddrLoad, kMailDb, unusedA, unusedType, unusedB);
    engine = std::make_unique<vm::import::ImportEngine>(host, vm::import::sourceReaders());
    engine->open();
    engine->start();
    for (int n = 0; engine->state() != vm::import::StateIdle && n < 100000; ++n) {
      if (engine->state() == vm::import::StateConvert) ++convertTicks;
      engine->tick();
    }
    std::vector<Converted> out;
    NewHR.set();
    while (NewHR.next() == 0) {
      Converted c;
      c.internal = NHR.INTERNAL;
      c.msgNumber = NHR.MSGNUMBER;
      c.refNumber = NHR.REFNUMBER;
      c.forum = NHR.FOR_DESCRIPTION.clip();
      c.section = NHR.SECTIONNUMBER;
      c.sectionName = NHR.SEC_DESCRIPTION.clip();
      c.heading = NHR.HEADING.clip();
      c.senderAddress = NHR.S_CISADRESS.clip();
      c.senderName = NHR.S_NAME.clip();
      c.receiverAddress = NHR.R_CISADRESS.clip();
      c.receiverName = NHR.R_NAME.clip();
      c.date = NHR.DATE;
      c.time = NHR.TIME;
      c.mailType = NHR.MAILTYPE;
      c.recipType = NHR.RECIPTYPE.clip();
      c.text = NHR_MSGTEXT;
      c.mark = NHR.DUMMY;
      out.push_back(c);
    }
    return out;
  }

  RecordingHost host;
  std::unique_ptr<vm::import::ImportEngine> engine;
  int convertTicks = 0;
};

}  // namespace importtest
