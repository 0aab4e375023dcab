// Imports of a source file through the engine with the real readers and
// the storing pass, and the stored records read back as the browses show
// them.
#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/vmfil32/import/reader_fixture.h"  // the fixture files
#include "tests/vmfil32/import/storing_fixture.h"
#include "vmfil32/import/readers.h"
#include "vmfil32/import/storing.h"

namespace importtest {

class StoredImport : public StoringTest {
 protected:
  // One import of the file's bytes as the type, from the start to the closed window.
  void importFile(const std::string& type, const std::string& bytes) { importFiles(type, {{"a.txt", bytes}}); }
  // The same for several files, each a name and its bytes.
  void importFiles(const std::string& type, const std::vector<std::pair<std::string, std::string>>& files) {
    ImportFileNames = writeFiles(files);
    run(type);
  }
  // The files into the source directory; their names as a file list.
  std::string writeFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string names;
    for (const auto& [name, bytes] : files) {
      file("src/" + name);
      std::ofstream(root + "/src/" + name, std::ios::binary) << bytes;
      names += (names.empty() ? "" : ";") + name;
    }
    return names;
  }
  // The same for a message table of the fixtures and its memo file.
  void importTable(const std::string& type, const std::string& table, const std::string& memoExt) {
    for (const std::string& ext : {std::string(".dbf"), memoExt})
      std::ofstream(root + "/src/a" + ext, std::ios::binary) << fixtureText("tables/" + table + ext);
    ImportFileNames = "a.dbf";
    run(type);
  }
  void run(const std::string& type) {
    ImportTypeName = type;
    host = QuietHost{};
    vm::import::ImportEngine engine(host, vm::import::sourceReaders());
    engine.setStoring(std::make_unique<vm::import::StoringPass>());
    engine.open();
    engine.start();
    for (int i = 0; i < 5000 && engine.state() != vm::import::StateIdle; ++i) engine.tick();
    result = engine.result();
    engine.close();
  }

  // A person as the browse names it: first and last name, and the address.
  std::string person(uint32_t id) {
    Person.clear();
    PER.PERSONID = id;
    if (Person.get(PER_PersonKey) != 0) return "?";
    std::string name = PER.FIRSTNAME.clip();
    if (!name.empty() && !PER.LASTNAME.blank()) name += ' ';
    return name + PER.LASTNAME.clip() + " <" + PER.ADDRESS.clip() + ">";
  }
  // The stored text of a message.
  std::string text(uint32_t id) {
    MsgText.clear();
    TXT.MSGNUMBER = id;
    return MsgText.get(TXT_IdKey) == 0 ? TXT_MsgText : "?";
  }
  // The mails of the open mail database, oldest first: subject | sender | receiver | text.
  std::vector<std::string> mails() {
    std::vector<std::string> out;
    Mail.set(&MAI_DateKey);
    while (Mail.previous() == 0) {
      const MailRecord m = MAI;
      out.push_back(m.SUBJECT.clip() + " | " + person(m.FROMID) + " | " + person(m.TOID) + " | " + text(m.MAILID));
    }
    return out;
  }

  // A forum message as the browse shows it.
  struct Row {
    uint32_t number, reply;
    std::string thread, section, from, to;
    int32_t date;
  };
  // The messages of the open forum database by number.
  std::vector<Row> forumRows() {
    std::vector<Row> got;
    MsgNmbr.set(&MSG_IdKey);
    while (MsgNmbr.previous() == 0) {
      const MsgNmbrRecord m = MSG;
      Threads.clear();
      THR.THREADNUMBER = m.THREADNUMBER;
      std::string thread = Threads.get(THR_ThreadKey) == 0 ? rt::clip(THR.HEADING()) : "?";
      Sections.clear();
      SEC.SECSYSID = m.SECSYSID;
      std::string section = Sections.get(SEC_SysIdKey) == 0
                                ? std::to_string(SEC.SECTIONNUMBER) + " " + SEC.DESCRIPTION.clip()
                                : "?";
      got.push_back({m.MSGNUMBER, m.REFNUMBER, thread, section, person(m.FROMID), person(m.TOID), m.DATE});
    }
    return got;
  }
  // The CCR rows of the open mail database: name <address> type.
  std::vector<std::string> copies() {
    std::vector<std::string> out;
    CCRFile.set();
    while (CCRFile.next() == 0)
      out.push_back(CCR.R_NAME.clip() + " <" + CCR.R_CISADRESS.clip() + "> " + CCR.RECIPTYPE.clip());
    return out;
  }
};

}  // namespace importtest
