/*
 * Runs whole database merges and compares the target, the source and the counters with results
 * worked out by hand. A test fills its databases by import or by writing records directly, calls
 * merge(), which returns with the engine closed, and then reads mergeHost, the Progress counters
 * and the record files. The record files and their buffers are global, so database() selects a
 * database and Open opens its files before records are touched, mostly in a scope that ends before
 * the next merge. Tests that must step in while a merge runs do so through onMergeTick, between
 * two ticks.
 */
#include "vmfil32/import/merge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/records/keybuild.h"
#include "runtime/records/threadreads.h"
#include "runtime/ui/event.h"
#include "tests/runtime/records/held_work.h"
#include "tests/peer/peer_process.h"
#include "tests/vmfil32/import/merge_fixture.h"
#include "vmfil32/store/idcounter.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/userevents.h"

namespace {

using importtest::Msg;
using Problems = std::vector<std::string>;
using vm::import::MergeEngine;

class Merge : public importtest::MergeTest {
 protected:
  // A forum message or newsgroup article of the fixture's, for database `db`.
  static Msg in(const std::string& db, Msg m) {
    // The message is taken by value, so the target is set on a copy and the same message can be
    // made for several databases.
    m.target = db;
    return m;
  }
  static Msg forum(const std::string& db, uint32_t number, const std::string& subject,
                   const std::string& from, uint32_t ref = 0, const std::string& section = "General") {
    // "General" becomes section 1 and any other name section 2, so a database can have two
    // distinct sections here. Two different names besides "General" would share number 2.
    return in(db, importtest::forum(number, subject, from, ref, section == "General" ? 1 : 2, section));
  }
  static Msg article(const std::string& db, const std::string& id, const std::string& ref,
                     const std::string& subject, const std::string& from) {
    return in(db, importtest::article(id, ref, subject, from));
  }
  // Type 1, the default, is used below for mail sent to the owner of the database and type 2 for
  // mail the owner has sent. The names and addresses have to agree with that choice.
  Msg mail(const std::string& db, const std::string& subject, const std::string& from,
           const std::string& fromAddr, const std::string& to, const std::string& toAddr,
           uint8_t type = 1) {
    Msg m;
    m.target = db;
    m.subject = subject;
    m.from = from;
    m.fromAddr = fromAddr;
    m.to = to;
    m.toAddr = toAddr;
    m.mailType = type;
    m.text = "About " + subject + "\r\n";
    return m;
  }

  // A topic of database `db` with a date, attached to the messages.
  void addTopic(const std::string& db, const std::string& name, uint32_t id,
                const std::vector<uint32_t>& messages) {
    Open files(database(db));
    Codes.clear();
    COD.TYPE = CodeTopic;
    COD.INDEX = name;
    COD.ID = id;
    // The count has to equal the links added below, since the tests expect the merged counts to be
    // this one plus the links carried over.
    COD.COUNT = static_cast<uint32_t>(messages.size());
    // Date and time are set to values other than zero, so that the zeros expected after a merge
    // show that the merge cleared them.
    COD.DATE = 80000;
    COD.TIME = 100;
    // A failed ASSERT leaves only this helper. The calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(Codes.add(), 0);
    for (uint32_t m : messages) {
      SIndex.clear();
      SIN.ID = id;
      SIN.MSGNUMBER = m;
      ASSERT_EQ(SIndex.add(), 0);
    }
  }

  struct Topic {
    uint32_t id, count;
    int32_t date, time;
    // Lets whole maps of topics be compared in one EXPECT_EQ.
    bool operator==(const Topic&) const = default;
  };
  // The topics of a database by name, and its links as (topic, message).
  std::map<std::string, Topic> topics(const std::string& db) {
    Open files(database(db));
    // Keyed by name, so two topics of the same name would show as one entry, the last one read.
    std::map<std::string, Topic> out;
    Codes.set();
    while (Codes.next() == 0) out[COD.INDEX.clip()] = {COD.ID, COD.COUNT, COD.DATE, COD.TIME};
    return out;
  }
  std::set<std::pair<uint32_t, uint32_t>> links(const std::string& db) {
    Open files(database(db));
    // A set shows which links exist but not whether one is stored twice. The topic counts have to
    // tell that.
    std::set<std::pair<uint32_t, uint32_t>> out;
    SIndex.set();
    while (SIndex.next() == 0) out.insert({SIN.ID, SIN.MSGNUMBER});
    return out;
  }
  // The problems of one database (the source may lack a person on purpose).
  Problems problemsOf(const std::string& db) {
    Problems out;
    // The colon and space belong to the prefix, so that a database whose name merely begins with
    // the same letters is not matched. A matching line looks like "Beta: no header of text 440".
    for (const std::string& p : problems())
      if (p.rfind(db + ": ", 0) == 0) out.push_back(p);
    return out;
  }
  // The caller must have the files of the newsgroup open. An unknown Message-ID is recorded as a
  // failure, and the number returned then means nothing.
  uint32_t articleNumber(const std::string& id) {
    MsgString.clear();
    MST.IDSTRING = id;
    EXPECT_EQ(MsgString.get(MST_IDStringKey), 0) << id;
    return MST.MSGNUMBER;
  }
};

// Alpha holds 1, 2, 3 and 10, Beta holds 3 and 7. Number 3 is skipped, while 1, 2 and 10 are new,
// which gives Beta five messages. Message 10 answers number 7, which only Beta holds, so its
// thread can be found only in the target.
TEST_F(Merge, AForumMergeSkipsTheNumbersTheTargetHoldsAndCarriesTopicsOver) {
  import({forum("Alpha", 1, "One", "Ann"), forum("Alpha", 2, "Two", "Bob", 0, "Other"),
          forum("Alpha", 3, "Three", "Ann"), forum("Alpha", 10, "Re: Seven", "Cy", 7)});
  import({forum("Beta", 3, "Three", "Ann"), forum("Beta", 7, "Seven", "Di")});
  ASSERT_EQ(problems(), Problems{});
  // "Important" exists in both databases under different IDs, 5001 and 6001, while the second
  // topic of Alpha has no counterpart in Beta. That covers both ways a topic can be carried over.
  addTopic("Alpha", "Important", 5001, {1, 3});
  addTopic("Alpha", "Only in Alpha", 5002, {2});
  addTopic("Beta", "Important", 6001, {7});
  const auto before = snapshot("Alpha");

  merge("Alpha", "Beta");
  EXPECT_EQ(mergeHost.status, "The merging process has finished!");
  // A merge that ends normally asks the dialog to close and leaves jobEnded() uncalled. The
  // refused and failed merges further down show the reverse: EvWorkerDone, and closed set.
  EXPECT_EQ(mergeHost.toDialog, std::vector<int>{rt::ui::EvCloseWindow});
  EXPECT_TRUE(mergeHost.merging);
  EXPECT_FALSE(mergeHost.closed);
  EXPECT_EQ(ProgressNew, 3u);
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(problems(), Problems{});
  EXPECT_EQ(snapshot("Alpha"), before);
  EXPECT_EQ(Mem.Description.clip(), "Beta");  // the target stays the current database
  {
    Open files(database("Beta"));
    EXPECT_EQ(MsgNmbr.records(), 5);
    // The reply joined its parent's thread in the target.
    EXPECT_EQ(uint32_t{message(10).THREADNUMBER}, uint32_t{message(7).THREADNUMBER});
    EXPECT_EQ(uint32_t{message(10).REFNUMBER}, 7u);
    EXPECT_EQ(Sections.records(), 2);
  }
  // The topic of the target's name takes the links; the other comes with its ID.
  const std::map<std::string, Topic> merged = topics("Beta");
  // "Important" keeps the target's ID 6001 and counts 3 links: its own to message 7 and those to 1
  // and 3 from Alpha. Message 3 was skipped as a message, yet its link still comes over.
  EXPECT_EQ(merged, (std::map<std::string, Topic>{{"Important", {6001, 3, 0, 0}},
                                                    {"Only in Alpha", {5002, 1, 0, 0}}}));
  const std::set<std::pair<uint32_t, uint32_t>> linked = {{6001, 1}, {6001, 3}, {6001, 7}, {5002, 2}};
  EXPECT_EQ(links("Beta"), linked);
  // Loads the record of Beta into FOR, which the check on the next line takes as its argument.
  database("Beta");
  EXPECT_EQ(storecheck::problems(FOR, storecheck::Check::Recounted), Problems{})
      << "the topic counts as well";

  // Merged once more: everything is there already.
  merge("Alpha", "Beta");
  EXPECT_EQ(mergeHost.status, "No messages to merge!");
  EXPECT_EQ(ProgressNew, 0u);
  // All four messages of Alpha are now found in Beta, the three merged before and number 3.
  EXPECT_EQ(ProgressSkipped, 4u);
  EXPECT_EQ(links("Beta"), linked);
  // The unchanged counts of 3 and 1 show that no link was counted a second time, which the set of
  // links alone could not show.
  EXPECT_EQ(topics("Beta"), merged);
  EXPECT_EQ(problems(), Problems{});
}

// Mail is recognised without a common number or the same recipient: "Hello" went to a different
// owner in each database and still counts as the same mail. The test also covers mail the owner
// sent and mail whose sender has no person record.
TEST_F(Merge, TwoMailDatabasesMergedTwiceTheSecondTimeSkipsEveryMail) {
  addMailDatabase("Ann Owner", "ann@home.org");
  addMailDatabase("Bea Owner", "bea@home.org");
  std::string none;
  uint8_t r = 0;
  Msg fromCy = mail("Ann Owner", "Hello", "Cy Smith", "cy@x.org", "Ann Owner", "ann@home.org");
  fromCy.cc = {{"Di", "di@x.org"}, {"Bea", "bea@home.org"}};
  Msg toDi = mail("Ann Owner", "Answer", "Ann Owner", "ann@home.org", "Di Jones", "di@x.org", 2);
  Msg orphan = mail("Ann Owner", "Lost sender", "Gone Person", "gone@x.org", "Ann Owner",
                    "ann@home.org");
  database("Ann Owner");
  // The own addresses are loaded for the database that was just selected, before its mail is
  // imported. The same is done for the second owner below, so each import runs with the addresses
  // of its own owner.
  OwnAddr(OwnAddrLoad, FOR.ID, none, r, none);
  import({fromCy, toDi, orphan});
  // The target holds the mail from Cy already, sent to its own owner.
  Msg copy = mail("Bea Owner", "Hello", "Cy Smith", "cy@x.org", "Bea Owner", "bea@home.org");
  database("Bea Owner");
  OwnAddr(OwnAddrLoad, FOR.ID, none, r, none);
  import({copy});
  // Both databases are checked as a whole here, before a person is taken out of the source. From
  // then on only the target is checked.
  ASSERT_EQ(problems(), Problems{});
  {
    // The sender of one mail loses his person record in the source.
    Open files(database("Ann Owner"));
    Person.clear();
    PER.PERSONSTRING = PersonString("Gone Person", "gone@x.org");
    ASSERT_EQ(Person.get(PER_StringKey), 0);
    ASSERT_EQ(Person.erase(), 0);
  }
  const auto before = snapshot("Ann Owner");

  merge("Ann Owner", "Bea Owner");
  EXPECT_EQ(mergeHost.status, "The merging process has finished!");
  // "Answer" and "Lost sender" are new and "Hello" is skipped, so the target ends with three
  // mails.
  EXPECT_EQ(ProgressNew, 2u);
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_EQ(snapshot("Ann Owner"), before);
  {
    Open files(database("Bea Owner"));
    // FOR still holds the record of Bea Owner that database() has just loaded, so this is the
    // person ID of the target's owner.
    const uint32_t owner = FOR.PERSONID;
    // Copies of the records are kept because each next() overwrites MAI. The size of 3 also shows
    // that no subject occurs twice.
    std::map<std::string, MailRecord> bySubject;
    Mail.set();
    while (Mail.next() == 0) bySubject[MAI.SUBJECT.clip()] = MAI;
    ASSERT_EQ(bySubject.size(), 3u);
    // The owner's side of a mail is the target's owner.
    EXPECT_EQ(uint32_t{bySubject["Answer"].FROMID}, owner);
    // The person is looked up by the ID stored in the merged mail, which shows that the ID leads
    // to a person record of the target and is not one left over from the source.
    Person.clear();
    PER.PERSONID = bySubject["Answer"].TOID;
    ASSERT_EQ(Person.get(PER_PersonKey), 0);
    EXPECT_EQ(PER.ADDRESS.clip(), "di@x.org");
    EXPECT_EQ(uint32_t{bySubject["Lost sender"].TOID}, owner);
    Person.clear();
    PER.PERSONID = bySubject["Lost sender"].FROMID;
    ASSERT_EQ(Person.get(PER_PersonKey), 0);
    EXPECT_EQ(PER.PERSONSTRING.clip(), rt::clipped(PersonString("Name Unknown", "")));
  }
  EXPECT_EQ(problemsOf("Bea Owner"), Problems{});

  merge("Ann Owner", "Bea Owner");
  EXPECT_EQ(mergeHost.status, "No messages to merge!");
  EXPECT_EQ(ProgressNew, 0u);
  // The mail with the lost sender is recognised too, although the target now has it under "Name
  // Unknown" while the source still points to a person who is gone.
  EXPECT_EQ(ProgressSkipped, 3u);
  EXPECT_EQ(problemsOf("Bea Owner"), Problems{});
}

// The mail has copies to Di and to Bea, who owns the target. Only Di's copy is to remain, because
// Bea's would name the owner of the database herself.
TEST_F(Merge, AMergedMailKeepsItsCarbonCopiesExceptTheTargetOwner) {
  addMailDatabase("Ann Owner", "ann@home.org");
  addMailDatabase("Bea Owner", "bea@home.org");
  Msg fromCy = mail("Ann Owner", "Hello", "Cy Smith", "cy@x.org", "Ann Owner", "ann@home.org");
  fromCy.cc = {{"Di", "di@x.org"}, {"Bea", "bea@home.org"}};
  std::string none;
  uint8_t r = 0;
  database("Ann Owner");
  OwnAddr(OwnAddrLoad, FOR.ID, none, r, none);
  import({fromCy});
  merge("Ann Owner", "Bea Owner");
  ASSERT_EQ(ProgressNew, 1u);
  Open files(database("Bea Owner"));
  Mail.set();
  ASSERT_EQ(Mail.next(), 0);
  // The mark for carbon copies stays set, since one of the two copies remains.
  EXPECT_EQ(MAI.CCR, 1);
  std::vector<std::string> cc;
  CCRFile.set(&CCR_IdKey);
  while (CCRFile.next() == 0) {
    // The copy has to carry the ID of the mail as stored in the target, or it would belong to no
    // mail there.
    EXPECT_EQ(uint32_t{CCR.MAILID}, uint32_t{MAI.MAILID});
    cc.push_back(CCR.R_CISADRESS.clip());
  }
  EXPECT_EQ(cc, std::vector<std::string>{"di@x.org"});
}

// Articles are matched by Message-ID: the target has the one with ID a already, and c is new. The
// parent p of c is missing in comp.a, so the thread cannot be taken from the source and has to be
// found in comp.b.
TEST_F(Merge, ANewsgroupReplyWhoseParentIsOnlyInTheTargetJoinsItsThread) {
  import({article("comp.a", "<a@x>", "", "Start", "Ann"),
          article("comp.a", "<c@x>", "<p@x>", "Re: Parent", "Cy")});
  import({article("comp.b", "<p@x>", "", "Parent", "Pat"), article("comp.b", "<a@x>", "", "Start", "Ann")});
  ASSERT_EQ(problems(), Problems{});
  merge("comp.a", "comp.b");
  EXPECT_EQ(mergeHost.status, "The merging process has finished!");
  EXPECT_EQ(ProgressNew, 1u);
  EXPECT_EQ(ProgressSkipped, 1u);
  EXPECT_EQ(problems(), Problems{});
  Open files(database("comp.b"));
  EXPECT_EQ(MsgNmbr.records(), 3);
  // Both records are kept as copies, so that reading the second message cannot change the first.
  const MsgNmbrRecord parent = message(articleNumber("<p@x>"));
  const MsgNmbrRecord reply = message(articleNumber("<c@x>"));
  EXPECT_EQ(uint32_t{reply.THREADNUMBER}, uint32_t{parent.THREADNUMBER});
  EXPECT_EQ(uint32_t{reply.REFNUMBER}, uint32_t{parent.MSGNUMBER});
  // The reply is addressed to the author of its parent, here Pat, whom the source could not know
  // as the recipient.
  EXPECT_EQ(uint32_t{reply.TOID}, uint32_t{parent.FROMID});
}

// The dates of the target's topics are cleared even when there is nothing to merge: 80000 and 100
// become 0 and 0, while the ID and the count of 1 stay.
TEST_F(Merge, AnEmptySourceMergesNothingAndClearsTheTargetsTopicDates) {
  import({forum("Beta", 3, "Three", "Ann")});
  Forums.clear();
  FOR.DESCRIPTION = "Empty";
  ASSERT_EQ(vm::addForumDatabase(), 1);
  addTopic("Beta", "Dated", 6001, {3});
  merge("Empty", "Beta");
  EXPECT_EQ(mergeHost.status, "No messages to merge!");
  EXPECT_EQ(mergeHost.toDialog, std::vector<int>{rt::ui::EvCloseWindow});
  EXPECT_EQ(topics("Beta"), (std::map<std::string, Topic>{{"Dated", {6001, 1, 0, 0}}}));
  EXPECT_EQ(problems(), Problems{});
}

// Each case must end with a single box, with nothing converted and the target left alone. The
// dialog is told EvWorkerDone instead of being closed.
TEST_F(Merge, ADefinitionThatDoesNotFitEndsTheMergeBeforeAnythingIsRead) {
  import({forum("Alpha", 1, "One", "Ann")});
  addMailDatabase("Ann Owner", "ann@home.org");
  struct Case {
    const char* name;
    MergeDefinition d;
    const char* caption;
  };
  MergeDefinition kinds = definition("Alpha", "Ann Owner");
  // With both types equal the definition looks valid, so the refusal has to come from the kinds
  // stored with the databases themselves.
  kinds.TYPETO = kinds.TYPEFROM;  // a definition that says they are alike
  MergeDefinition itself = definition("Alpha", "Alpha");
  MergeDefinition gone = definition("Alpha", "Ann Owner");
  // Forum and mail differ in kind here as well, yet the caption expected is the one for a missing
  // target, so that error goes before the comparison of kinds.
  gone.SAVETFORUMNO = 999999;
  const Case cases[] = {{"two kinds", kinds, "Illegal selection!"},
                        {"one database twice", itself, "Merge Error!"},
                        {"a target not in the list", gone, "Merge Error!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // merge() starts with a fresh mergeHost, but the boxes belong to the fixture and would add up
    // from case to case.
    boxes.shown.clear();
    merge(c.d);
    EXPECT_EQ(mergeHost.toDialog, std::vector<int>{EvWorkerDone});
    EXPECT_TRUE(mergeHost.closed);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, c.caption);
    EXPECT_EQ(ProgressConverted, 0u);
  }
  EXPECT_EQ(problems(), Problems{});
}

// An import or another merge over the same temporary directory, of another
// program or of this one: the merge is refused at once with a box that
// names what runs, touches neither the other job's files nor the target,
// and runs once the other has ended.
TEST_F(Merge, AMergeBesideAnImportOrAnotherMergeIsRefused) {
  import({forum("Alpha", 1, "One", "Ann")});
  import({forum("Beta", 3, "Three", "Ann")});
  // Taken before the first refusal and compared after each one, so a write to the target by any
  // refused merge would show.
  const auto target = snapshot("Beta");
  // What the other job has converted so far.
  auto planted = [] {
    // OP_CLOSE both opens and closes, depending on its first argument. The file is closed again at
    // the end, so that it is not held open while the merge runs.
    OP_CLOSE(OpOpenShared, FnNewHR);
    NewHR.clear();
    NHR.MSGNUMBER = 99;
    ASSERT_EQ(NewHR.add(), 0);
    OP_CLOSE(OpCloseCounted, FnNewHR);
  };
  auto stillThere = [] {
    OP_CLOSE(OpOpenShared, FnNewHR);
    // Counted before the file is closed. Exactly one record means that the refused merge neither
    // emptied the file nor added to it.
    const int64_t n = NewHR.records();
    OP_CLOSE(OpCloseCounted, FnNewHR);
    return n == 1;
  };
  // Runs a merge that must be refused and checks everything it may not have touched. It clears the
  // boxes first, because the comparison is with the whole list.
  auto refused = [&](const std::string& running) {
    boxes.shown.clear();
    merge("Alpha", "Beta");
    EXPECT_EQ(shownBoxes(),
              (std::vector<storetest::Box>{
                  {"Merge Busy", running + "\r\nPlease start this merge again when it has ended."}}));
    EXPECT_EQ(mergeHost.toDialog, std::vector<int>{EvWorkerDone});
    EXPECT_TRUE(mergeHost.closed);
    EXPECT_EQ(ProgressConverted, 0u);
    EXPECT_EQ(snapshot("Beta"), target);
  };
  planted();
  for (const auto& [job, running] : {std::pair<const char*, const char*>{"import", "An import is running."},
                                     {"merge", "Another database merge is running."}}) {
    SCOPED_TRACE(job);
    // The peer process lives for one round of the loop, so each round has only its own job running
    // beside the merge.
    testpeer::PeerProcess other(VM_IDS_PEER, {"lock", root, job});
    // Waits for the peer to report its lock. Without this the merge could start first and would
    // not be refused.
    ASSERT_EQ(other.line(), "locked");
    refused(running);
    EXPECT_TRUE(stillThere());
    // A refused merge must not leave an ID counter held in this program.
    EXPECT_EQ(vm::heldIdCounter(), nullptr);
  }
  {
    SCOPED_TRACE("this program's import");
    std::vector<Msg> script = {forum("Gamma", 5, "Five", "Ann")};
    importtest::QuietHost importHost;
    // The reader is made from the script by reference, so the script has to outlive the engine. It
    // is declared before it for that reason.
    vm::import::ImportEngine running(importHost, [&script](std::string_view) {
      return std::make_unique<importtest::ScriptedReader>(script);
    });
    running.setStoring(std::make_unique<vm::import::StoringPass>());
    running.open();
    running.start();
    running.tick();  // prepared: the temporary files are the import's
    ASSERT_NE(running.state(), vm::import::StateIdle);
    uint32_t* counter = vm::heldIdCounter();
    ASSERT_NE(counter, nullptr);
    refused("An import is running.");
    // The same pointer as before shows that the refused merge did not release the counter or
    // replace it with one of its own, which the import still needs for its remaining records.
    EXPECT_EQ(vm::heldIdCounter(), counter) << "the import keeps its ID counter";
    // The limit on the ticks makes an import that no longer ends a failed test instead of a
    // hanging one.
    for (int i = 0; i < 5000 && running.state() != vm::import::StateIdle; ++i) running.tick();
    EXPECT_EQ(running.result(), 1) << "the import goes on";
    running.close();
    EXPECT_EQ(importHost.toWizard, std::vector<int>{rt::ui::EvCloseWindow});
  }
  boxes.shown.clear();
  merge("Alpha", "Beta");
  EXPECT_TRUE(boxes.shown.empty());
  // The one message of Alpha is merged now, which shows that the refusals left nothing behind that
  // would block a later merge.
  EXPECT_EQ(ProgressNew, 1u);
  EXPECT_EQ(problems(false), Problems{});
}

// Provides a source of 450 messages and an empty target, large enough for a merge to take several
// batches. A test can therefore act while a part is stored and the rest is not.
class MergeMany : public Merge {
 protected:
  void SetUp() override {
    Merge::SetUp();
    vm::setTickBudgetMilliseconds(0);  // a batch a tick
    std::vector<Msg> script;
    for (uint32_t i = 1; i <= 450; ++i) script.push_back(forum("Alpha", i, "S" + std::to_string(i), "Ann"));
    import(script);
    // Beta is created without an import and has no messages, so whatever stored() finds there
    // later came from the merge.
    Forums.clear();
    FOR.DESCRIPTION = "Beta";
    ASSERT_EQ(vm::addForumDatabase(), 1);
    before = snapshot("Alpha");
  }
  void TearDown() override {
    // The budget is a setting of the whole program and would otherwise stay at the test's value
    // for the tests that follow.
    vm::setTickBudgetMilliseconds(vm::kDefaultTickBudgetMs);
    Merge::TearDown();
  }
  int64_t stored() {
    Open files(database("Beta"));
    return MsgNmbr.records();
  }
  std::map<int, std::vector<std::string>> before;
};

// The source's headers of a large file (every file here: the limit is 0)
// are counted on a thread of their own: while the count is held at its
// start the ticks pass in the preparation, no bar shown; then the bar's
// total is the source's count and the merge goes on to its end.
TEST_F(MergeMany, TicksPassWhileTheSourceIsCountedThenTheMergeGoesOn) {
  // Replaces the budget of 0 from SetUp, under which a tick would wait for the held count.
  vm::setTickBudgetMilliseconds(1);
  useSteppingTickClock();
  const heldwork::HeldWork held(1);
  int heldTicks = 0;
  onMergeTick = [&](MergeEngine& e) {
    // Ticks before the count has started, and those after its release, are not looked at.
    if (held.released() || held.started() == 0) return;
    EXPECT_EQ(e.state(), vm::import::MergePrepare);
    EXPECT_TRUE(mergeHost.bar.empty());
    // Nothing may be reported from the count before it is complete.
    EXPECT_EQ(ProgressExisting, 0u);
    // Two ticks pass with the count still held, and the third lets it go. After that the first
    // line of this function returns at once, so the number stays at 3.
    if (++heldTicks < 3) return;
    held.letGo();
    vm::setTickBudgetMilliseconds(0);  // a batch a tick, each waiting for its work
  };
  merge("Alpha", "Beta");
  EXPECT_EQ(heldTicks, 3);
  ASSERT_FALSE(mergeHost.bar.empty());
  // The first position shown is 0 of 450, so the total was already known when the bar first
  // appeared.
  EXPECT_EQ(mergeHost.bar.front(), (std::pair<double, double>{0, 450}));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(ProgressNew, 450u);
  EXPECT_EQ(stored(), 450);
  EXPECT_EQ(problems(false), Problems{});
}

TEST_F(MergeMany, AbortWhileStoringAsksFirstAndKeepsWhatWasStored) {
  // The answers are used in this order: the first abort is taken back and the merge goes on, and
  // the second ends it.
  boxes.answers = {rt::ui::ButtonNo, rt::ui::ButtonYes};
  int asked = 0;
  onMergeTick = [&](MergeEngine& e) {
    // Aborts only after messages have been stored, and at most twice, so that there is an answer
    // ready for each box.
    if (e.storingStarted() && ProgressNew > 0 && asked < 2) {
      ++asked;
      e.abort();
    }
  };
  merge("Alpha", "Beta");
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].caption, "Import process interrupted");
  EXPECT_EQ(boxes.shown[0].text,
            "Stopping at this stage will cause message counts \r\nper section, thread and person "
            "to be incorrect.\r\nIf you do quit, please run the Count Messages process to correct "
            "the numbers! Are you sure you want to quit?");
  EXPECT_EQ(mergeHost.toSelf.back(), EvDeferredAction);
  EXPECT_GT(ProgressNew, 0u);
  EXPECT_LT(ProgressNew, 450u);
  // Beta was empty, so the counter of new messages has to equal what is stored. A difference would
  // mean that counted messages were lost or stored ones not counted.
  EXPECT_EQ(stored(), int64_t{ProgressNew});
  EXPECT_EQ(problems(false), Problems{});
  EXPECT_EQ(snapshot("Alpha"), before);
}

TEST_F(MergeMany, AFailedWriteEndsTheMergeAtTheLastCommit) {
  {
    // A text without its header stands where message 440 will be written.
    Open files(database("Beta"));
    MsgText.clear();
    // Message 440 comes late in the merge, so some commits lie before the failure.
    TXT.MSGNUMBER = 440;
    ASSERT_EQ(MsgText.add(), 0);
  }
  merge("Alpha", "Beta");
  EXPECT_TRUE(mergeHost.closed);
  EXPECT_EQ(mergeHost.toDialog, std::vector<int>{EvWorkerDone});
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text,
            "Record add error!\r\nA record with identical key already exists!\r\n"
            "The last transaction is rolled back.");
  const int64_t kept = stored();
  // The merge falls back to its last commit: more than 400 messages are kept, and fewer than 440,
  // since that one could not be written.
  EXPECT_GT(kept, 400);
  EXPECT_LT(kept, 440);
  // The only problem left is the text planted above. The messages kept are complete and their
  // counts agree.
  EXPECT_EQ(problems(false), Problems{"Beta: no header of text 440"});
  EXPECT_EQ(snapshot("Alpha"), before);
}

// The header and the text of an article can be written without a conflict here, and only its
// Message-ID row fails. All three have to go together.
TEST_F(Merge, AFailedMessageIdRowEndsTheMergeWithoutAHalfStoredArticle) {
  import({article("comp.a", "<a@x>", "", "Start", "Ann")});
  import({article("comp.b", "<p@x>", "", "Parent", "Pat")});
  uint32_t number = 0;
  {
    Open files(database("comp.a"));
    // The number was given by the import, so it is read from the source and not assumed.
    number = articleNumber("<a@x>");
  }
  {
    // The target's Message-ID rows hold that number already, for another article.
    Open files(database("comp.b"));
    MsgString.clear();
    MST.IDSTRING = "<other@x>";
    MST.MSGNUMBER = number;
    ASSERT_EQ(MsgString.add(), 0);
  }
  merge("comp.a", "comp.b");
  EXPECT_TRUE(mergeHost.closed);
  EXPECT_EQ(mergeHost.toDialog, std::vector<int>{EvWorkerDone});
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_NE(boxes.shown.back().text.find("The last transaction is rolled back."), std::string::npos);
  Open files(database("comp.b"));
  // Only Pat's article is left, with one header and one text. The two Message-ID rows are his and
  // the one planted above, so nothing of the merged article remains.
  EXPECT_EQ(MsgNmbr.records(), 1);
  EXPECT_EQ(MsgText.records(), 1);
  EXPECT_EQ(MsgString.records(), 2);
}

}  // namespace
