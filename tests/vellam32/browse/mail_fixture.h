// The browse tests' common ground: the frame fixture with an initialised
// program directory, an active mail database and a small builder that writes
// persons, mails, texts, topics and word-index rows straight through the
// record layer.
#pragma once

#include <initializer_list>
#include <string>

#include "tests/vellam32/frame/frame_fixture.h"
#include "tests/vmfil32/store/topic_fixture.h"
#include "vellam32/browse/lookups.h"
#include "vellam32/browse/mailbrowse.h"
#include "vellam32/frame/startup.h"
#include "vmfil32/forms/topic_list.h"
#include "vmfil32/forms/topic_list_window.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/topic_lookup.h"
#include "vmfil32/store/wordindex_files.h"

namespace browsetest {

// Gives each test an active mail database with open files and no records, and helpers that fill
// it. The helpers write through the shared record buffers (PER, MAI, SEC and so on), so each call
// overwrites what the buffer held. Lookup windows are replaced by hooks that count or record the
// call and return lookupAnswer, which lets a validation run without a dialog. Persons have to be
// added before the mails that name them, since the mails copy their last names.
class MailBrowseTest : public frametest::FrameTest {
 protected:
  // Mem is filled by hand to make the new database the active one, and the files are opened after
  // that. A derived fixture calls this first and then opens the further files it needs.
  void SetUp() override {
    FrameTest::SetUp();
    InitProgram();
    addDatabase(250001, "Office Mail", 1, KindMail);
    Mem.ForumNumber = 250001;
    Mem.ForumType = KindMail;
    Mem.Description = "Office Mail";
    Mem.Dirnamn = "F1";
    Mem.ForumCheck = 0;
    OP_CLOSE(OpOpenShared, FnMail, FnMsgText, FnPerson, FnCodes, FnSIndex, FnWordList, FnMasIdx,
             FnForums);
    // A lookup list the validations open is recorded and answers
    // lookupAnswer (0: cancelled, 1: the row it opened at taken).
    v32::setLookupWindowHook([this](v32::LookupKind kind) {
      // The hook reaches the fixture through this, so a test may change lookupAnswer between two
      // calls.
      lookupsOpened.push_back(kind);
      return lookupAnswer;
    });
    // The topic list the topic lookup opens, likewise.
    vm::setTopicList([this](uint32_t&, std::string&, uint32_t&, uint8_t, const std::string&) {
      ++topicListsOpened;
      return lookupAnswer;
    });
  }
  // The hooks go first because they hold a pointer to this fixture, which is about to be
  // destroyed. Then the files opened in SetUp are closed, and the base comes last.
  void TearDown() override {
    v32::setLookupWindowHook({});
    // Puts a list without ties to the fixture in place. Note the order: the hook gets count before
    // noInsert, CodeList takes noInsert before count.
    vm::setTopicList([](uint32_t& id, std::string& name, uint32_t& count, uint8_t noInsert,
                        const std::string& typed) {
      return CodeList(id, CodeTopic, 40, name, noInsert, count, typed);
    });
    OP_CLOSE(OpCloseCounted, FnMail, FnMsgText, FnPerson, FnCodes, FnSIndex, FnWordList, FnMasIdx,
             FnForums);
    FrameTest::TearDown();
  }

  // A forum database "Bakers Forum" (directory F2) becomes the active one,
  // with the files a forum browse reads open.
  void makeForumActive() {
    addDatabase(250002, "Bakers Forum", 2, KindForum);
    Mem.ForumNumber = 250002;
    Mem.ForumType = KindForum;
    Mem.Description = "Bakers Forum";
    Mem.Dirnamn = "F2";
    OP_CLOSE(OpOpenShared, FnMsgNmbr, FnSections, FnThreads, FnMsgText, FnPerson, FnCodes, FnSIndex,
             FnWordList, FnMasIdx);
  }

  // Takes sent before received, the reverse of ValidatePerson's order. A failed add ends only this
  // helper, not the test that called it.
  static void addPerson(uint32_t id, const std::string& last, const std::string& first,
                        const std::string& address, uint32_t sent, uint32_t received,
                        uint8_t mark = 0) {
    // Clearing first keeps fields that are not set here from carrying over from the previous
    // record.
    Person.clear();
    PER.PERSONID = id;
    PER.LASTNAME = last;
    PER.FIRSTNAME = first;
    PER.ADDRESS = address;
    PER.PERSONSTRING = std::to_string(id);
    PER.FROMCOUNT = sent;
    PER.TOCOUNT = received;
    PER.DUMMY = mark;
    ASSERT_EQ(Person.add(), 0);
  }
  // A mail between two persons; the partner is whichever is not `owner`.
  static void addMail(uint32_t id, int32_t date, int32_t time, const std::string& subject,
                      uint32_t from, uint32_t to, uint32_t owner, uint8_t mark = 0,
                      const std::string& text = {}) {
    Mail.clear();
    MAI.MAILID = id;
    MAI.DATE = date;
    MAI.TIME = time;
    MAI.SUBJECT = subject;
    MAI.FROMID = from;
    // The last names are read from the person file, so an unknown id leaves the name empty. The
    // mail keeps only the first ten characters for sender and receiver.
    MAI.FROMALPHA = lastName(from).substr(0, 10);
    MAI.TOID = to;
    MAI.TOALPHA = lastName(to).substr(0, 10);
    // With owner 10, a mail from 10 to 11 and one from 11 to 10 both get partner 11.
    MAI.PAIRID = from == owner ? to : from;
    MAI.PAIRALPHA = lastName(MAI.PAIRID);
    MAI.DUMMY = mark;
    ASSERT_EQ(Mail.add(), 0);
    // The text is a record of its own under the mail's id; without text none is written.
    if (!text.empty()) addText(id, text);
  }
  // The same from tables of rows.
  struct PersonRow {
    uint32_t id;
    std::string last, first, address;
    uint32_t sent = 0, received = 0;
    uint8_t mark = 0;
  };
  // Adds the rows in the order given, each through addPerson.
  static void addPersons(std::initializer_list<PersonRow> rows) {
    for (const PersonRow& p : rows) addPerson(p.id, p.last, p.first, p.address, p.sent, p.received, p.mark);
  }
  struct MailRow {
    uint32_t id;
    int32_t date, time;
    std::string subject;
    uint32_t from, to, owner;
    uint8_t mark = 0;
    std::string text;
  };
  static void addMails(std::initializer_list<MailRow> rows) {
    for (const MailRow& m : rows) addMail(m.id, m.date, m.time, m.subject, m.from, m.to, m.owner, m.mark, m.text);
  }
  static void addText(uint32_t id, const std::string& text) {
    MsgText.clear();
    TXT.MSGNUMBER = id;
    // The text is set apart from the TXT record, after the clear and before the add.
    TXT_MsgText = text;
    ASSERT_EQ(MsgText.add(), 0);
  }
  // The lists show number and name together, so number 3 with "Hardware" appears as "03 Hardware".
  static void addSection(uint32_t id, uint8_t number, const std::string& name, uint32_t count,
                         uint8_t mark = 0) {
    Sections.clear();
    SEC.SECSYSID = id;
    SEC.SECTIONNUMBER = number;
    SEC.DESCRIPTION = name;
    SEC.MSGCOUNT = count;
    SEC.DUMMY = mark;
    ASSERT_EQ(Sections.add(), 0);
  }
  // The section is the SECSYSID of a section, not its number, and is not checked here.
  static void addThread(uint32_t id, uint32_t section, const std::string& heading, uint32_t count,
                        uint8_t mark = 0) {
    Threads.clear();
    THR.THREADNUMBER = id;
    THR.SECSYSID = section;
    THR.setHEADING(heading);
    THR.MSGCOUNT = count;
    THR.DUMMY = mark;
    ASSERT_EQ(Threads.add(), 0);
  }
  static void addTopic(uint32_t id, const std::string& name, uint32_t count) {
    topictest::addTopic(id, name, count);
  }
  static void attachTopic(uint32_t topic, uint32_t mail) { topictest::attachTopic(topic, mail); }
  // The count is stored as given; indexWord does not raise it, so a test that needs both to agree
  // must see to it.
  static void addWord(int32_t id, const std::string& word, int32_t count) {
    WordList.clear();
    WOR.WORDID = id;
    WOR.THEWORD = word;
    WOR.WORDCOUNT = count;
    ASSERT_EQ(WordList.add(), 0);
  }
  static void indexWord(uint32_t word, uint32_t mail) {
    MasIdx.clear();
    MAS.WORDID = word;
    MAS.SYSID = mail;
    ASSERT_EQ(MasIdx.add(), 0);
  }
  // The mails of the page in their order, and one of them selected.
  static std::vector<uint32_t> shown(v32::MailBrowse& b) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < b.list().rows(); ++i)
      ids.push_back(std::any_cast<v32::MailRowData>(b.list().row(i).data).MAILID);
    return ids;
  }
  // Stops at the first row with the id. If there is none, the test is marked failed but goes on
  // with the selection unchanged.
  static void selectMail(v32::MailBrowse& b, uint32_t id) {
    for (int i = 0; i < b.list().rows(); ++i)
      if (std::any_cast<v32::MailRowData>(b.list().row(i).data).MAILID == id) return b.list().select(i);
    ADD_FAILURE() << "mail " << id << " is not on the page";
  }
  // The kinds in the order they were opened; a test that counts later calls clears it first.
  std::vector<v32::LookupKind> lookupsOpened;
  int topicListsOpened = 0;
  // Read at each call and shared by the lookup and topic hooks.
  uint8_t lookupAnswer = 0;

  // Looks the person up without disturbing a record being built: PER is saved and put back, though
  // the read still goes through the shared Person file. An id not found gives an empty name.
  static std::string lastName(uint32_t id) {
    PersonRecord keep = PER;
    Person.clear();
    PER.PERSONID = id;
    std::string name = Person.get(PER_PersonKey) == 0 ? PER.LASTNAME.clip() : std::string();
    PER = keep;
    return name;
  }
};

}  // namespace browsetest
