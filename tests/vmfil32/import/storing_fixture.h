// Imports that run from a source file to the stored records: a reader that
// converts a script of messages, the engine with the storing pass, and a
// checker of what every import must leave behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/vmfil32/import/import_fixture.h"
#include "tests/vmfil32/import/store_invariants.h"
#include "vmfil32/formats/import_context.h"
#include "vmfil32/import/engine.h"
#include "vmfil32/import/ownaddr.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/import/storing.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/topic_files.h"

namespace importtest {

// One message as a reader converts it.
struct Msg {
  char kind = 'M';     // 'M' mail, 'F' forum message, 'N' newsgroup article
  std::string target;  // the database's name
  std::string subject, from, fromAddr, to, toAddr, text;
  uint32_t number = 0, ref = 0;  // a forum's own numbers
  uint8_t section = 1;
  std::string sectionName = "General";
  std::string msgId, refId;                     // a newsgroup article's Message-IDs
  std::vector<std::array<std::string, 2>> cc;   // further recipients of a mail: name, address
  int32_t date = 80000, time = 3600000;
  uint8_t mailType = 1;  // 1 received by the owner, 2 sent
};

// Converts the whole script on its first continuing call; the file's
// content is not read.
class ScriptedReader : public vm::import::SourceReader {
 public:
  explicit ScriptedReader(const std::vector<Msg>& script) : script_(script) {}
  vm::import::SourceShape shape() const override { return vm::import::SourceShape::Stream; }
  vm::SourceFile& file() override { return RawFile; }
  uint8_t read(uint8_t& mode, vm::import::Targets& targets, uint32_t& counter, uint8_t,
               double& progress) override {
    if (mode == vm::import::ModeFirstCall) return vm::import::ReaderMore;
    for (const Msg& m : script_) convert(m, targets, counter);
    mode = vm::import::ModeContinue;
    progress = ImportFileSize;
    return vm::import::ReaderDone;
  }

 private:
  static void convert(const Msg& m, vm::import::Targets& targets, uint32_t& counter) {
    using namespace vm::import;
    NewHR.clear();
    const MessageKind kind = m.kind == 'M' ? KindMail : m.kind == 'F' ? KindForum : KindNews;
    if (!admitMessage(targets, kind, m.target, m.number)) return;
    NHR.FOR_DESCRIPTION = m.target;
    if (kind == KindMail) {
      numberMail(counter);
      NHR.MAILTYPE = m.mailType;
      NHR.RECIPTYPE = "TO";
      for (const auto& c : m.cc) appendRecipient(NHR.REFNUMBER, c[0], c[1], "CC");
    } else if (kind == KindForum) {
      NHR.MSGNUMBER = m.number;
      NHR.REFNUMBER = m.ref;
    } else {
      NHR.MSGNUMBER = drawNumber(counter);
      appendTempId(m.msgId, NHR.MSGNUMBER);
      if (!m.refId.empty()) {
        NHR.REFNUMBER = drawNumber(counter);
        appendTempId(m.refId, NHR.REFNUMBER);
      }
    }
    NHR.SECTIONNUMBER = m.section;
    NHR.SEC_DESCRIPTION = m.sectionName;
    NHR.HEADING = m.subject;
    NHR.S_NAME = m.from;
    NHR.S_CISADRESS = m.fromAddr;
    NHR.R_NAME = m.to;
    NHR.R_CISADRESS = m.toAddr;
    NHR.DATE = m.date;
    NHR.TIME = m.time;
    NHR_MSGTEXT = m.text;
    appendMessage();
  }
  const std::vector<Msg>& script_;
};

// A forum message of "Test Forum" from `from` to All, its text naming its number.
inline Msg forum(uint32_t number, const std::string& subject, const std::string& from,
                 uint32_t ref = 0, uint8_t section = 1,
                 const std::string& sectionName = "General") {
  Msg m;
  m.kind = 'F';
  m.target = "Test Forum";
  m.number = number;
  m.ref = ref;
  m.subject = subject;
  m.from = from;
  m.fromAddr = from + "@forum";
  m.to = "All";
  m.section = section;
  m.sectionName = sectionName;
  m.text = "text of " + std::to_string(number) + "\r\n";
  return m;
}

// A newsgroup article of "comp.test" from `from` to All.
inline Msg article(const std::string& id, const std::string& ref, const std::string& subject,
                   const std::string& from) {
  Msg m;
  m.kind = 'N';
  m.target = "comp.test";
  m.msgId = id;
  m.refId = ref;
  m.subject = subject;
  m.from = from;
  m.fromAddr = from + "@news";
  m.to = "All";
  m.text = "article " + id + "\r\n";
  return m;
}

struct QuietHost : vm::import::ImportEngine::Host {
  void postToWizard(int e) override { toWizard.push_back(e); }
  void postToSelf(int) override {}
  void runTimer(bool) override {}
  void showStatus(const std::string& t) override { status = t; }
  void showProgress(double at, double total) override { bar.push_back({at, total}); }
  void showCounters() override {}
  void jobEnded() override { closed = true; }
  std::vector<std::pair<double, double>> bar;  // every position and total shown
  std::vector<int> toWizard;
  std::string status;
  bool closed = false;
};

class StoringTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    vm::import::setFreeSpaceSource([](const std::string&) {
      return std::optional<vm::import::RawSpace>(
          vm::import::RawSpace{uint64_t{1} << 34, uint64_t{1} << 35});
    });
    ImportTypeName = "Unix Mail";
    ImportMethod = SelectFiles;
    ImportDirectory = dir("src");
    file("src/a.txt", 10);
    ImportFileNames = "a.txt";
    ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;
  }

  // A mail database with its owner person; its owner's addresses loaded.
  uint32_t addMailDatabase(const std::string& owner, const std::string& address,
                           const std::string& alternative = "") {
    Forums.clear();
    FOR.DESCRIPTION = owner;
    FOR.MAILADDRESS = address;
    FOR.ALTADDRESS[0] = alternative;
    uint32_t next = NextDirNumber;
    EXPECT_EQ(vm::addMailDatabase(next), 1);
    NextDirNumber = next;
    uint32_t id = FOR.ID;
    std::string none;
    uint8_t r = 0;
    OwnAddr(OwnAddrLoad, id, none, r, none);
    return id;
  }

  // One import of the script, from the start to the closed window.
  void import(const std::vector<Msg>& script, int ticks = 5000) {
    host = QuietHost{};
    vm::import::ImportEngine engine(host, [&script](std::string_view) {
      return std::make_unique<ScriptedReader>(script);
    });
    auto pass = std::make_unique<vm::import::StoringPass>();
    engine.setStoring(std::move(pass));
    engine.open();
    engine.start();
    for (int i = 0; i < ticks && engine.state() != vm::import::StateIdle; ++i) {
      engine.tick();
      if (onTick) onTick(engine);
    }
    result = engine.result();
    engine.close();
  }

  // The open record files of database `dirNumber`, for the checks of a test.
  using Open = storecheck::Open;

  // The forum or newsgroup header of a number (its database open); ADD_FAILURE when missing.
  static MsgNmbrRecord message(uint32_t number) {
    MsgNmbr.clear();
    MSG.MSGNUMBER = number;
    EXPECT_EQ(MsgNmbr.get(MSG_IdKey), 0) << number;
    return MSG;
  }

  // The database of this name: its row into FOR; its directory number.
  uint32_t database(const std::string& name) {
    Forums.set();
    while (Forums.next() == 0)
      if (FOR.DESCRIPTION == name) return FOR.DIRNUMBER;
    ADD_FAILURE() << "no database " << name;
    return 0;
  }

  // What every import leaves behind, in every database of the list (see
  // storecheck::problems).
  std::vector<std::string> problems(bool counts = true) {
    return storecheck::problems(counts ? storecheck::Check::Counts : storecheck::Check::Links);
  }

  QuietHost host;
  uint8_t result = 0;
  std::function<void(vm::import::ImportEngine&)> onTick;
};

}  // namespace importtest
