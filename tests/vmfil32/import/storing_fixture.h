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

struct QuietHost : vm::import::ImportEngine::Host {
  void postToWizard(int e) override { toWizard.push_back(e); }
  void postToSelf(int) override {}
  void setTimer(bool) override {}
  void showStatus(const std::string& t) override { status = t; }
  void showProgress(double at, double total) override { bar.push_back({at, total}); }
  void showCounters() override {}
  void closeWindow() override { closed = true; }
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
  struct Open {
    explicit Open(uint32_t dirNumber) : saved(Mem.Dirnamn.clip()) {
      Mem.Dirnamn = "F" + std::to_string(dirNumber);
      OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads, FnMail, FnCCR,
               FnSIndex, FnMsgString, FnPLINK);
    }
    ~Open() {
      OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnPerson, FnSections, FnThreads, FnMail, FnCCR,
               FnSIndex, FnMsgString, FnPLINK);
      Mem.Dirnamn = saved;
    }
    std::string saved;
  };

  // The database of this name: its row into FOR; its directory number.
  uint32_t database(const std::string& name) {
    Forums.set();
    while (Forums.next() == 0)
      if (FOR.DESCRIPTION == name) return FOR.DIRNUMBER;
    ADD_FAILURE() << "no database " << name;
    return 0;
  }

  // What every import leaves behind, in every database of the list: each
  // header has its text, and the persons, thread and section it names
  // exist; with `counts`, the stored counts of the persons, threads,
  // sections and the database equal a recount.
  std::vector<std::string> problems(bool counts = true) {
    std::vector<std::string> out;
    std::vector<ForumsRecord> rows;
    Forums.set();
    while (Forums.next() == 0) rows.push_back(FOR);
    for (const ForumsRecord& row : rows) {
      Open files(row.DIRNUMBER);
      const std::string db = row.DESCRIPTION.clip() + ": ";
      auto person = [&](uint32_t id, uint32_t header) {
        Person.clear();
        PER.PERSONID = id;
        if (Person.get(PER_PersonKey) != 0)
          out.push_back(db + "person " + std::to_string(id) + " of " + std::to_string(header));
      };
      auto text = [&](uint32_t id) {
        MsgText.clear();
        TXT.MSGNUMBER = id;
        if (MsgText.get(TXT_IdKey) != 0) out.push_back(db + "no text of " + std::to_string(id));
      };
      std::map<uint32_t, uint32_t> perThread, perSection;
      int64_t headers = 0;
      if (row.TYPE == 2) {
        std::vector<MailRecord> mails;
        Mail.set();
        while (Mail.next() == 0) mails.push_back(MAI);
        for (const MailRecord& m : mails) {
          text(m.MAILID);
          person(m.FROMID, m.MAILID);
          person(m.TOID, m.MAILID);
          if (m.PAIRID != 0) person(m.PAIRID, m.MAILID);
        }
        headers = static_cast<int64_t>(mails.size());
      } else {
        std::vector<MsgNmbrRecord> msgs;
        MsgNmbr.set();
        while (MsgNmbr.next() == 0) msgs.push_back(MSG);
        for (const MsgNmbrRecord& m : msgs) {
          const uint32_t id = m.MSGNUMBER;
          text(id);
          person(m.FROMID, id);
          person(m.TOID, id);
          Threads.clear();
          THR.THREADNUMBER = m.THREADNUMBER;
          if (Threads.get(THR_ThreadKey) != 0) out.push_back(db + "no thread of " + std::to_string(id));
          Sections.clear();
          SEC.SECSYSID = m.SECSYSID;
          if (Sections.get(SEC_SysIdKey) != 0) out.push_back(db + "no section of " + std::to_string(id));
          ++perThread[uint32_t{m.THREADNUMBER}];
          ++perSection[uint32_t{m.SECSYSID}];
        }
        headers = static_cast<int64_t>(msgs.size());
      }
      if (!counts) continue;
      if (int64_t{row.MSGCOUNT} != headers)
        out.push_back(db + "message count " + std::to_string(row.MSGCOUNT) + " of " +
                      std::to_string(headers));
      std::vector<PersonRecord> persons;
      Person.set();
      while (Person.next() == 0) persons.push_back(PER);
      for (const PersonRecord& p : persons) {
        PER = p;
        uint8_t r = row.TYPE == 2 ? CFromToMail(static_cast<uint32_t>(row.PERSONID) == p.PERSONID ? 1 : 0)
                                  : FFromToMsg();
        uint32_t from = r == RecountNoMessages ? 0 : uint32_t{PER.FROMCOUNT};
        uint32_t to = r == RecountNoMessages ? 0 : uint32_t{PER.TOCOUNT};
        if (from != p.FROMCOUNT || to != p.TOCOUNT)
          out.push_back(db + "counts of " + p.PERSONSTRING.clip() + ": " +
                        std::to_string(p.FROMCOUNT) + "/" + std::to_string(p.TOCOUNT) +
                        " for " + std::to_string(from) + "/" + std::to_string(to));
      }
      if (row.TYPE == 2) continue;
      Threads.set();
      while (Threads.next() == 0)
        if (THR.MSGCOUNT != perThread[uint32_t{THR.THREADNUMBER}])
          out.push_back(db + "thread count of " + std::string(THR.HEADING().substr(0, 20)));
      Sections.set();
      while (Sections.next() == 0)
        if (SEC.MSGCOUNT != perSection[uint32_t{SEC.SECSYSID}])
          out.push_back(db + "section count of " + SEC.DESCRIPTION.clip());
    }
    return out;
  }

  QuietHost host;
  uint8_t result = 0;
  std::function<void(vm::import::ImportEngine&)> onTick;
};

}  // namespace importtest
