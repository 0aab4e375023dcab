/*
 * Runs the import engine tick by tick over small source files and checks what it leaves behind:
 * rows in the temporary tables, the number counter, boxes, and events sent to the host. Fake
 * readers stand in for the real formats, so the tests bear on the engine's states, batching,
 * budgets and error paths and not on parsing. Settings and tables are globals shared with the
 * engine, so a test writes its sources and sets names and type before it creates the engine. It
 * then ticks to the wanted state and reads the tables before close(), which closes them.
 */
#include "vmfil32/import/engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "runtime/ui/event.h"
#include "tests/peer/peer_process.h"
#include "tests/vmfil32/import/fake_readers.h"
#include "tests/vmfil32/import/import_fixture.h"
#include "tests/vmfil32/import/recording_host.h"
#include "tests/vmfil32/store/control_fixture.h"
#include "vmfil32/import/freespace.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"
#include "vmfil32/store/userevents.h"

namespace {

using vm::import::ImportEngine;
using storetest::Box;
using importtest::RecordingHost;

struct NewHRRow {
  uint32_t internal, msgNumber, refNumber;
  std::string target, text;
};

// Fixture with one mail database and one source directory. make() opens and starts the engine at
// once, so whatever a test changes in the import globals must be set before it.
class Engine : public importtest::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    loadSettings();
    plentyOfSpace();
    // Afterwards "My Mail" is the one entry, so mail for it finds 400002, while "Test Forum" and
    // "comp.test" are unknown and have to be registered by the import.
    Forums.clear();
    FOR.ID = 400002;
    FOR.DESCRIPTION = "My Mail";
    FOR.DIRNUMBER = 6;
    FOR.TYPE = KindMail;
    ASSERT_EQ(Forums.add(), 0);
    ImportTypeName = "Unix Mail";
    ImportMethod = SelectFiles;
    ImportDirectory = dir("src");
    ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;
  }
  void TearDown() override {
    // The engine works on the tables and directories of the base fixture, so it has to go before
    // they are taken down.
    engine.reset();
    ImportTest::TearDown();
  }
  void source(const std::string& name, const std::string& text) {
    // Binary mode keeps the line ends as given, so that file sizes and texts can be compared
    // exactly. The temporary stream closes at the end of the statement, and the file is complete
    // when the engine looks for it.
    std::ofstream(root + "/src/" + name, std::ios::binary) << text;
  }
  // Creates, opens and starts an engine whose factory ignores the type name and returns a table or
  // a stream reader. `table` is captured by value because the engine keeps the factory after
  // make() has returned.
  void make(bool table = false) {
    engine = std::make_unique<ImportEngine>(host, [this, table](std::string_view) {
      std::unique_ptr<vm::import::SourceReader> r;
      if (table) r = std::make_unique<importtest::FakeTableReader>();
      else r = std::make_unique<importtest::FakeStreamReader>();
      // Not owning: the reader itself moves to the engine, and this pointer is good only as long
      // as the engine keeps it.
      reader = r.get();
      return r;
    });
    engine->open();
    engine->start();
  }
  // Ticks until the engine is idle; the number of ticks it took.
  int run(int limit = 500) {
    int n = 0;
    // The limit keeps an engine that never becomes idle from hanging the test. The loop then ends
    // with another state, which is why tests that depend on the end check state() as well.
    while (engine->state() != vm::import::StateIdle && n < limit) {
      engine->tick();
      ++n;
    }
    return n;
  }
  // Copies the rows out of the shared record buffer one by one, since each next() overwrites it.
  // NewHR must be open: during a run the engine has it open, otherwise the test opens it itself.
  std::vector<NewHRRow> converted() {
    std::vector<NewHRRow> out;
    NewHR.set();
    while (NewHR.next() == 0)
      out.push_back({NHR.INTERNAL, NHR.MSGNUMBER, NHR.REFNUMBER, NHR.FOR_DESCRIPTION.clip(),
                     NHR_MSGTEXT});
    return out;
  }

  // Declared before the engine, which holds a reference to it, so that it is destroyed after the
  // engine.
  RecordingHost host;
  std::unique_ptr<ImportEngine> engine;
  vm::import::SourceReader* reader = nullptr;
};

TEST_F(Engine, ThreeFilesAreConvertedWithTheirNumbersAndRows) {
  // A "#F" line begins a forum message with its own number, "#M" a mail with its sender, "#N" an
  // article with its id. The lines up to the next such line are the text, so the second mail in
  // b.txt has an empty one.
  source("a.txt", "#F Test Forum|11|first\r\nforum one\r\n#F Test Forum|12|second\r\nforum two\r\n");
  source("b.txt", "#M My Mail|hello|Ann,ann@x.org\r\nmail one\r\n#M My Mail|again|Bob,bob@x.org\r\n");
  source("c.txt", "#N comp.test|<1@x>|s1\r\nnews one\r\n#N comp.test|<2@x>|s2\r\nnews two\r\n");
  // The file list takes the last name first: c, b, a.
  ImportFileNames = "a.txt;b.txt;c.txt";
  // The date is read before and after, so a run that crosses midnight still passes.
  int32_t today = rt::today();
  make();
  EXPECT_GE(engine->importDate(), today);
  EXPECT_LE(engine->importDate(), rt::today());
  EXPECT_GT(engine->importTime(), 0);
  run();
  ASSERT_EQ(engine->state(), vm::import::StateIdle);

  std::vector<NewHRRow> rows = converted();
  ASSERT_EQ(rows.size(), 6u);
  // c: comp.test registered with 250000, its articles drawn 250001 and 250002.
  uint32_t news = rows[0].internal;
  EXPECT_EQ(news, 250000u);
  EXPECT_EQ(rows[0].msgNumber, 250001u);
  EXPECT_EQ(rows[1].msgNumber, 250002u);
  EXPECT_EQ(rows[1].text, "news two\r\n");
  // b: mail into the existing database, one number for both fields.
  EXPECT_EQ(rows[2].internal, 400002u);
  EXPECT_EQ(rows[2].msgNumber, 250003u);
  EXPECT_EQ(rows[2].refNumber, 250003u);
  EXPECT_EQ(rows[3].msgNumber, 250004u);
  EXPECT_EQ(rows[3].refNumber, 250004u);
  EXPECT_EQ(rows[3].text, "");
  // a: the new forum takes 250005; the messages keep the forum's numbers.
  EXPECT_EQ(rows[4].internal, 250005u);
  EXPECT_EQ(rows[4].msgNumber, 11u);
  EXPECT_EQ(rows[5].msgNumber, 12u);
  EXPECT_EQ(rows[5].text, "forum two\r\n");

  std::vector<std::pair<uint32_t, std::string>> cc;
  TempCC.set();
  while (TempCC.next() == 0) cc.emplace_back(CCT.MAILID, CCT.R_CISADRESS.clip());
  EXPECT_EQ(cc, (std::vector<std::pair<uint32_t, std::string>>{{250003, "ann@x.org"},
                                                              {250004, "bob@x.org"}}));
  std::vector<std::pair<std::string, uint32_t>> ids;
  TempID.set();
  while (TempID.next() == 0) ids.emplace_back(TID.IDSTRING.clip(), TID.MSGNUMBER);
  EXPECT_EQ(ids, (std::vector<std::pair<std::string, uint32_t>>{{"<1@x>", 250001},
                                                               {"<2@x>", 250002}}));
  EXPECT_EQ(ProgressConverted, 6u);
  EXPECT_EQ(ProgressSkipped, 0u);
  // The counter went back to the control record.
  EXPECT_EQ(storetest::StoredControl(root).counter(), 250006u);
  EXPECT_EQ(host.toWizard, std::vector<int>{rt::ui::EvCloseWindow});
  EXPECT_EQ(host.toSelf, std::vector<int>{rt::ui::EvCloseDown});
  EXPECT_FALSE(host.timer);
  EXPECT_EQ(host.status, "No messages to import!");
  EXPECT_TRUE(boxes.shown.empty());

  // Checks that read the temporary tables have to stand above this call, which closes them and
  // removes the index file.
  engine->close();
  EXPECT_FALSE(std::filesystem::exists(root + "/TEMP/IDX010.TPS"));
  EXPECT_FALSE(NewHR.isOpen());
  EXPECT_FALSE(RawFile.isOpen());
}

TEST_F(Engine, AbortWhileConvertingStopsAtOnceWithoutAQuestion) {
  std::string text;
  // Forty messages outlast the three ticks below, which take six, so the abort meets a conversion
  // still under way.
  for (int i = 1; i <= 40; ++i) text += "#F Test Forum|" + std::to_string(i) + "|s\r\nbody\r\n";
  source("a.txt", text);
  ImportFileNames = "a.txt";
  make();
  while (engine->state() != vm::import::StateConvert) engine->tick();
  for (int i = 0; i < 3; ++i) engine->tick();  // the ramp: 1 + 2 + 3 messages
  int64_t before = NewHR.records();
  EXPECT_EQ(before, 6);
  engine->abort();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(engine->state(), vm::import::StateIdle);
  EXPECT_FALSE(host.timer);
  EXPECT_EQ(host.toSelf, std::vector<int>{EvDeferredAction});
  // The engine is idle already; a tick that arrives late must not convert a seventh message.
  engine->tick();
  EXPECT_EQ(NewHR.records(), before);
  engine->closeRequest();
  // Exactly one event has reached the wizard by now, and the second request below must not add
  // another.
  EXPECT_EQ(host.toWizard, std::vector<int>{EvWorkerDone});
  EXPECT_EQ(host.toSelf.back(), rt::ui::EvCloseDown);
  // A second request finds the engine on its way out.
  engine->closeRequest();
  EXPECT_EQ(host.toWizard.size(), 1u);
  EXPECT_TRUE(engine->closeDown());
  engine->close();
  EXPECT_FALSE(RawFile.isOpen());
  // The numbers of the converted messages are never given out again.
  EXPECT_GE(storetest::StoredControl(root).counter(), engine->counter());
  EXPECT_FALSE(std::filesystem::exists(root + "/TEMP/IDX010.TPS"));
}

TEST_F(Engine, AbortWhileStoringAsksAndNoGoesOn) {
  source("a.txt", "#F Test Forum|1|s\r\nbody\r\n");
  ImportFileNames = "a.txt";
  int storingTicks = 0;
  make();
  // A storing pass returns the state to go on with. Returning StateStoring each time keeps the
  // engine storing without end, so both aborts have something to interrupt, and the count shows
  // whether a tick still reached the pass.
  engine->setStoringPass([&](ImportEngine&) -> uint8_t {
    ++storingTicks;
    return vm::import::StateStoring;
  });
  while (engine->state() != vm::import::StateStoring) engine->tick();
  engine->tick();
  ASSERT_TRUE(engine->storingStarted());
  // Answers are taken in order. The first abort gets No, so the next tick makes the second storing
  // pass; the second abort gets Yes, and the count stays at 2 from then on.
  boxes.answers = {rt::ui::ButtonNo, rt::ui::ButtonYes};
  engine->abort();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Import process interrupted");
  EXPECT_EQ(engine->state(), vm::import::StateStoring);
  engine->tick();
  EXPECT_EQ(storingTicks, 2);
  engine->abort();
  EXPECT_EQ(engine->state(), vm::import::StateIdle);
  engine->tick();
  EXPECT_EQ(storingTicks, 2);
}

TEST_F(Engine, AMissingFileShowsItsBoxAndTheImportGoesOn) {
  source("a.txt", "#F Test Forum|7|s\r\nbody\r\n");
  // Names are taken from the last to the first, so gone.txt is met before a.txt, and the converted
  // row proves that the import went on after the box.
  ImportFileNames = "a.txt;gone.txt";
  make();
  run();
  std::string shown = ImportDirectory.clip() + "/gone.txt";
  ASSERT_EQ(shownBoxes(),
            (std::vector<Box>{{" Import Error ",
                               "The file " + shown + " does not exist and will be skipped!"}}));
  ASSERT_EQ(converted().size(), 1u);
  EXPECT_EQ(converted()[0].msgNumber, 7u);
}

// An import or a database merge of another program on the same temporary
// directory: this import is refused with a box that names what runs,
// before it opens or empties anything, and starts once the other has ended.
TEST_F(Engine, AnImportWhileAnotherProgramImportsOrMergesIsRefused) {
  const struct {
    const char* job;
    const char* running;
  } cases[] = {{"import", "Another import is running."}, {"merge", "A database merge is running."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    source("a.txt", "#F Test Forum|7|s\r\nbody\r\n");
    ImportFileNames = "a.txt";
    // Row 99 plays the data of the other program. No engine is running yet, so the test opens the
    // file itself, and closes it again so that the row is stored before the peer starts.
    OP_CLOSE(OpOpenShared, FnNewHR);
    NewHR.clear();
    NHR.MSGNUMBER = 99;
    ASSERT_EQ(NewHR.add(), 0);
    OP_CLOSE(OpCloseCounted, FnNewHR);
    {
      testpeer::PeerProcess other(VM_IDS_PEER, {"lock", root, c.job});
      // Waiting for this line makes sure that the peer holds its lock before the engine tries to
      // start; without it the two would race. The peer lives until the end of the block, and its
      // end lets the second make() succeed.
      ASSERT_EQ(other.line(), "locked");
      boxes.shown.clear();
      host.toWizard.clear();
      make();
      run();
      EXPECT_EQ(shownBoxes(),
                (std::vector<Box>{{"Import Busy", std::string(c.running) +
                                                      "\r\nPlease start this import again "
                                                      "when it has ended."}}));
      EXPECT_EQ(engine->state(), vm::import::StateIdle);
      EXPECT_EQ(host.toWizard, std::vector<int>{EvWorkerDone});
      // A refused import must not keep hold of the number counter either.
      EXPECT_EQ(vm::heldIdCounter(), nullptr);
      engine.reset();
      OP_CLOSE(OpOpenShared, FnNewHR);
      std::vector<NewHRRow> kept = converted();
      OP_CLOSE(OpCloseCounted, FnNewHR);
      ASSERT_EQ(kept.size(), 1u);  // the other job's file as it was
      EXPECT_EQ(kept[0].msgNumber, 99u);
    }
    boxes.shown.clear();
    make();
    run();
    EXPECT_TRUE(shownBoxes().empty());
    // One row, and it is number 7: the import that was let in emptied the file of row 99 first,
    // which the refused one had to leave alone.
    ASSERT_EQ(converted().size(), 1u);
    EXPECT_EQ(converted()[0].msgNumber, 7u);
    engine.reset();
  }
}

TEST_F(Engine, ATypeWithoutAReaderEndsTheImportWithItsBox) {
  source("a.txt", "Test Forum|3|s\n");
  ImportFileNames = "a.txt";
  ImportTypeName = "Reserv";
  // The factory finds no reader for the type. That is fatal for the whole import, not for one
  // file, so the run ends with EvWorkerDone and not with the EvCloseWindow of a run that came to
  // its end.
  engine = std::make_unique<ImportEngine>(host, [](std::string_view) { return nullptr; });
  engine->open();
  engine->start();
  run();
  EXPECT_EQ(shownBoxes(),
            (std::vector<Box>{{" Import Error ", "Files of the type Reserv cannot be read!\r\nImport unsuccessful!"}}));
  EXPECT_EQ(engine->state(), vm::import::StateIdle);
  EXPECT_EQ(host.toWizard, std::vector<int>{EvWorkerDone});
  EXPECT_TRUE(host.windowClosed);
}

TEST_F(Engine, AFileThatCannotBeOpenedIsSkippedWithItsBox) {
  source("a.txt", "Test Forum|3|s\n");
  // A directory does exist under this name, so the check for missing files passes and it is the
  // opening that fails.
  std::filesystem::create_directories(root + "/src/dir.txt");
  ImportTypeName = "OUI";
  ImportFileNames = "dir.txt;a.txt";
  make(true);
  run();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Warning!");
  std::string t = boxes.shown[0].text;
  // rfind() from position 0 tests for a beginning. The text between this and the last 28
  // characters, the closing line with its line break, is left unchecked.
  EXPECT_EQ(t.rfind(root + "/src/dir.txt cannot be opened\r\n", 0), 0u) << t;
  EXPECT_EQ(t.substr(t.size() - 28), "\r\nThis file will be skipped!");
  EXPECT_EQ(converted().size(), 1u);
}

TEST_F(Engine, ARecordTableIsConvertedInBatchesOfRecordsPerTick) {
  std::string text;
  for (int i = 1; i <= 120; ++i) text += "Test Forum|" + std::to_string(i) + "|s\n";
  source("t.dbf", text);
  ImportTypeName = "OUI";
  ImportFileNames = "t.dbf";
  make(true);
  while (engine->state() != vm::import::StateConvert) engine->tick();
  int32_t perTick = SpeedVal(SpeedValue, 30);
  ASSERT_GT(perTick, 0);
  // The batch must be smaller than the table, or one tick would finish it and show nothing about
  // batches. At 50 records the 120 need three.
  ASSERT_LT(perTick, 120);
  engine->tick();
  EXPECT_EQ(NewHR.records(), perTick);
  run();
  EXPECT_EQ(converted().size(), 120u);
}

TEST_F(Engine, AScheduledRunShowsNoBoxAndHandsOverItsResult) {
  Mem.DoTask = TaskRunning;
  ImportFileNames = "gone.txt";
  std::vector<std::pair<int, int>> results;
  make();
  // Has to be set before run(). The results are counted only after close(), so one handed over
  // twice on the way would show as well.
  engine->setBatchResult([&](uint8_t r, int32_t s) { results.emplace_back(r, s); });
  run();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(engine->state(), vm::import::StateIdle);
  EXPECT_EQ(host.toWizard, std::vector<int>{rt::ui::EvCloseWindow});
  engine->close();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].first, 2);
}

TEST_F(Engine, AnEmptyImportSaysSoInteractively) {
  ImportFileNames = "gone.txt";
  make();
  run();
  // The first box is the one for the missing file, the second the summary. The scheduled run above
  // has the same file list and shows neither.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, "No messages found in selected file(s)!\r\nImport unsuccessful!");
  EXPECT_EQ(host.status, "No messages to import!");
}

TEST_F(Engine, ALateTickOrCloseRequestAfterTheFinishChangesNothing) {
  source("a.txt", "#F Test Forum|1|s\r\nbody\r\n");
  ImportFileNames = "a.txt";
  make();
  run();
  ASSERT_EQ(engine->state(), vm::import::StateIdle);
  // A copy of all that the host recorded up to the finish, to compare with after the late calls.
  // Even start() must not bring a finished engine back to life.
  RecordingHost before = host;
  int64_t records = NewHR.records();
  for (int i = 0; i < 5; ++i) engine->tick();
  engine->closeRequest();
  engine->abort();
  engine->start();
  EXPECT_EQ(engine->state(), vm::import::StateIdle);
  EXPECT_EQ(host.toWizard, before.toWizard);
  EXPECT_EQ(host.toSelf, before.toSelf);
  EXPECT_EQ(host.timer, before.timer);
  EXPECT_EQ(host.status, before.status);
  EXPECT_EQ(NewHR.records(), records);
}

TEST_F(Engine, LowTemporarySpaceStopsTheConversionAfterTheBox) {
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "#F Test Forum|" + std::to_string(i) + "|s\r\nbody\r\n";
  source("a.txt", text);
  ImportFileNames = "a.txt";
  // Reports 1000 free bytes whatever directory is asked for, which is low enough to bring up the
  // warning.
  vm::import::setFreeSpaceSource([](const std::string&) {
    return std::optional<vm::import::RawSpace>(vm::import::RawSpace{1000, 1u << 30});
  });
  boxes.answers = {rt::ui::ButtonAbort};
  make();
  run();
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown[0].caption, "Warning");
  // The ramp's first tick takes a single message; the stop comes before a second tick could add
  // two of the other nine.
  EXPECT_EQ(NewHR.records(), 1);
  EXPECT_EQ(host.toWizard, std::vector<int>{rt::ui::EvCloseWindow});
}

TEST_F(Engine, BadRecordsOfATableEndItOrAreCountedAsSkippedByType) {
  struct Case {
    const char* type;
    std::size_t converted;
    uint32_t skipped;
    std::size_t boxesShown;
  } cases[] = {{"CISCOMM", 2, 6, 0}, {"OUI", 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Six bad records stand between two good ones. CISCOMM passes over them, giving 2 converted
    // and 6 skipped; OUI ends the table among them with a box, so the second good record is not
    // reached and nothing is counted as skipped.
    source("t.dbf", "Test Forum|1|s\n!\n!\n!\n!\n!\n!\nTest Forum|2|s\n");
    ImportTypeName = c.type;
    ImportFileNames = "t.dbf";
    boxes.shown.clear();
    make(true);
    run();
    EXPECT_EQ(converted().size(), c.converted);
    EXPECT_EQ(ProgressSkipped, c.skipped);
    EXPECT_EQ(boxes.shown.size(), c.boxesShown);
    engine.reset();
  }
}

// A capture reader over the fake stream format: the first line says what
// the file holds ("forum", "mail" or anything else).
class FakeCaptureReader : public importtest::FakeStreamReader {
 public:
  bool capture() const override { return true; }
  // Returns 1 for forum messages, 2 for mail and 0 for neither, on which the engine skips the
  // file. Five characters are looked at, so "mail" is compared with the first four alone, the
  // fifth being its line end.
  uint8_t sniff() override {
    std::string_view head = steps.ahead(5);
    return head == "forum" ? 1 : head.substr(0, 4) == "mail" ? 2 : 0;
  }
  uint8_t read(uint8_t& mode, vm::import::Targets& t, uint32_t& c, uint8_t kind,
               double& p) override {
    // Notes the kind of continuing calls only, to show what the engine made of the answer of
    // sniff().
    if (mode == vm::import::ModeContinue) kinds.push_back(kind);
    return FakeStreamReader::read(mode, t, c, kind, p);
  }
  std::vector<uint8_t> kinds;
};

TEST_F(Engine, ACaptureFileOfNeitherKindIsSkippedWithItsBox) {
  source("a.txt", "forum\r\n#F Test Forum|5|s\r\nbody\r\n");
  // Met first, being last in the list. Its box must not keep a.txt from being converted.
  source("b.txt", "other\r\n#F Test Forum|6|s\r\nbody\r\n");
  ImportFileNames = "a.txt;b.txt";
  std::vector<uint8_t>* kinds = nullptr;
  engine = std::make_unique<ImportEngine>(host, [&](std::string_view) {
    auto r = std::make_unique<FakeCaptureReader>();
    kinds = &r->kinds;
    return r;
  });
  engine->open();
  engine->start();
  // Keep the reader's record of kinds past the close.
  std::vector<uint8_t> seen;
  for (int i = 0; i < 500 && engine->state() != vm::import::StateIdle; ++i) {
    engine->tick();
    if (kinds) seen = *kinds;
  }
  ASSERT_EQ(shownBoxes(), (std::vector<Box>{{"Warning!", "Not a Forum message or mail file!\r\n"
                                                         "Messages will not be imported!"}}));
  ASSERT_EQ(converted().size(), 1u);
  EXPECT_EQ(converted()[0].msgNumber, 5u);
  ASSERT_FALSE(seen.empty());
  // The first kind noted is the forum of a.txt, so b.txt got no continuing call of its own.
  EXPECT_EQ(seen.front(), 1);
}

}  // namespace

namespace {

// A reader that converts a whole file of the fake stream format in one call.
class FakeWholeFileReader : public importtest::FakeStreamReader {
 public:
  vm::import::SourceShape shape() const override { return vm::import::SourceShape::WholeFile; }
  uint8_t read(uint8_t& mode, vm::import::Targets& t, uint32_t& c, uint8_t kind,
               double& p) override {
    // Noted on entry, since the calls below may change `mode`.
    modes.push_back(mode);
    // The engine makes no separate first call to a reader of this shape, so the stream reader's
    // first call is made here, on a copy that leaves the engine's mode alone. The huge batch then
    // lets the second call take the whole file.
    uint8_t first = vm::import::ModeFirstCall;
    FakeStreamReader::read(first, t, c, kind, p);
    batchOverride = 1 << 30;
    return FakeStreamReader::read(mode, t, c, kind, p);
  }
  std::vector<uint8_t> modes;
};

TEST_F(Engine, AWholeFileReaderGetsOneCallPerFileAndTheSpaceIsCheckedAfterEach) {
  struct Case {
    uint64_t freeBytes;
    // b.txt comes first with three messages, a.txt follows with two. With ample space all 5
    // arrive; with 1000 bytes the check after b.txt shows its box, Abort is answered, and 3
    // remain.
    std::size_t converted, boxesShown;
  } cases[] = {{uint64_t{1} << 34, 5, 0}, {1000, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freeBytes);
    source("a.txt", "#F Test Forum|1|s\r\nb\r\n#F Test Forum|2|s\r\nb\r\n");
    source("b.txt", "#F Test Forum|3|s\r\nb\r\n#F Test Forum|4|s\r\n#F Test Forum|5|s\r\n");
    ImportFileNames = "a.txt;b.txt";
    vm::import::setFreeSpaceSource([&c](const std::string&) {
      return std::optional<vm::import::RawSpace>(vm::import::RawSpace{c.freeBytes, 1ull << 35});
    });
    boxes.shown.clear();
    boxes.answers = {rt::ui::ButtonAbort};
    std::vector<uint8_t> modes;
    FakeWholeFileReader* whole = nullptr;
    engine = std::make_unique<ImportEngine>(host, [&](std::string_view) {
      auto r = std::make_unique<FakeWholeFileReader>();
      whole = r.get();
      return r;
    });
    engine->open();
    engine->start();
    double fileEnd = 0;
    for (int i = 0; i < 500 && engine->state() != vm::import::StateIdle; ++i) {
      // Read before the tick, because that same tick may convert the file and leave the state.
      bool converting = engine->state() == vm::import::StateConvert;
      engine->tick();
      if (whole) modes = whole->modes;
      if (converting && fileEnd == 0) fileEnd = host.value;
    }
    EXPECT_EQ(converted().size(), c.converted);
    EXPECT_EQ(boxes.shown.size(), c.boxesShown);
    // One entry per file read: two files with ample space, one when the import stopped after the
    // first.
    EXPECT_EQ(modes, std::vector<uint8_t>(c.boxesShown ? 1 : 2, vm::import::ModeContinue));
    // After the first file (b, listed first) the bar stands at its size.
    EXPECT_EQ(fileEnd, static_cast<double>(std::filesystem::file_size(root + "/src/b.txt")));
    engine.reset();
  }
}

TEST_F(Engine, ATableRedrawsItsBarAboutAHundredTimesAndEndsAtItsTotal) {
  std::string text;
  for (int i = 1; i <= 1000; ++i) text += "Test Forum|" + std::to_string(i) + "|s\n";
  source("t.dbf", text);
  ImportTypeName = "OUI";
  ImportFileNames = "t.dbf";
  make(true);
  while (engine->state() != vm::import::StateConvert) engine->tick();
  int before = host.progressShows;
  while (engine->state() == vm::import::StateConvert) {
    engine->tick();
    // Asked again after the tick: the last one leaves the state and may bring the bar to 1000,
    // while earlier ones must stay below it.
    if (engine->state() == vm::import::StateConvert) {
      EXPECT_LT(host.value, 1000);
    }
  }
  int redraws = host.progressShows - before;
  // At 50 records a batch the table takes about 20 batches, so some hundred redraws means several
  // within a batch, one for about every ten records.
  EXPECT_GE(redraws, 80);
  EXPECT_LE(redraws, 110);
  EXPECT_EQ(host.value, 1000);
  EXPECT_EQ(host.total, 1000);
}

TEST_F(Engine, TheBarCoversAllFilesOrTheCurrentOneByType) {
  source("a.txt", "#F Test Forum|1|s\r\nbody\r\n");
  source("b.txt", "#F Test Forum|2|s\r\nsomewhat longer body\r\n");
  double all = static_cast<double>(std::filesystem::file_size(root + "/src/a.txt") +
                                   std::filesystem::file_size(root + "/src/b.txt"));
  // a.txt is converted last, so a bar that covers the current file alone ends at its size.
  double last = static_cast<double>(std::filesystem::file_size(root + "/src/a.txt"));
  struct Case {
    const char* type;
    double total;
  } cases[] = {{"Unix Mail", all}, {"GoldenCompass", last}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ImportTypeName = c.type;
    ImportFileNames = "a.txt;b.txt";
    make();
    // Stops once both messages are in and the files are done, before the import goes on. The check
    // for the idle state inside turns an import that ends early into a failure instead of an
    // endless loop.
    while (engine->state() != vm::import::StateNextDirectory || NewHR.records() < 2) {
      ASSERT_NE(engine->state(), vm::import::StateIdle);
      engine->tick();
    }
    EXPECT_EQ(host.value, c.total);
    EXPECT_EQ(host.total, c.total);
    engine.reset();
  }
}

TEST_F(Engine, TheTemporaryFilesAreWrittenOutOnceMoreThan400RecordsCameIn) {
  // 50 records a tick: a tick that starts with 400 new records writes
  // nothing out; one that starts with 450 does.
  struct Case {
    int records;
    int64_t lastFlush;
  } cases[] = {{400, 0}, {450, 450}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    std::string text;
    for (int i = 1; i <= c.records; ++i) text += "Test Forum|" + std::to_string(i) + "|s\n";
    source("t.dbf", text);
    ImportTypeName = "OUI";
    ImportFileNames = "t.dbf";
    make(true);
    // The expected counts rest on batches of 50: nine of them make 450, and the tick after those
    // finds more than 400 new records.
    ASSERT_EQ(SpeedVal(SpeedValue, 30), 50);
    for (int i = 0; i < 100 && engine->state() != vm::import::StateStoring; ++i) engine->tick();
    ASSERT_EQ(engine->state(), vm::import::StateStoring);
    EXPECT_EQ(engine->lastFlushCount(), c.lastFlush);
    EXPECT_EQ(converted().size(), static_cast<size_t>(c.records));
    engine.reset();
  }
}

}  // namespace

namespace {

// A clock that stands still but where the readers below move it.
vm::TickClock::time_point gFakeNow;
vm::TickClock::time_point fakeNow() { return gFakeNow; }

// One message a call, each call taking `step` of the fake clock.
class TimedStreamReader : public importtest::FakeStreamReader {
 public:
  explicit TimedStreamReader(std::chrono::microseconds step) : step_(step) { batchOverride = 1; }
  uint8_t read(uint8_t& mode, vm::import::Targets& t, uint32_t& c, uint8_t kind,
               double& p) override {
    // The first call is free of charge, so that the clock counts converted messages alone.
    if (mode != vm::import::ModeFirstCall) gFakeNow += step_;
    return FakeStreamReader::read(mode, t, c, kind, p);
  }

 private:
  std::chrono::microseconds step_;
};

// Each record converted takes `step` of the fake clock.
class TimedTableReader : public importtest::FakeTableReader {
 public:
  explicit TimedTableReader(std::chrono::microseconds step) : step_(step) {}
  void convertRecord(vm::import::Targets& t, uint32_t& c) override {
    // With 200 microseconds a record, a batch of 50 takes the same 10 ms as one call of the stream
    // reader.
    gFakeNow += step_;
    FakeTableReader::convertRecord(t, c);
  }

 private:
  std::chrono::microseconds step_;
};

TEST_F(Engine, OneTickCallsTheReaderAgainUntilItsBudgetIsSpent) {
  // Stream: a call takes 10 ms; table: a batch of 50 records takes 10 ms.
  struct Case {
    bool table;
    int budgetMs;
    // Another call is made while the time spent is below the budget. With 25 ms, calls start at 0,
    // 10 and 20, making 3; at 30 ms the third call spends it exactly, still 3; 31 ms lets a fourth
    // begin. A budget of 0 still gives one call. With 1000 ms the table ends first, after 8
    // batches.
    int64_t convertedInTick;
  } cases[] = {
      {false, 0, 1}, {false, 25, 3}, {false, 30, 3}, {false, 31, 4},
      {true, 0, 50}, {true, 25, 150}, {true, 1000, 400},
  };
  std::string stream, table;
  for (int i = 1; i <= 20; ++i) stream += "#F Test Forum|" + std::to_string(i) + "|s\r\nbody\r\n";
  for (int i = 1; i <= 400; ++i) table += "Test Forum|" + std::to_string(i) + "|s\n";
  source("m.txt", stream);
  source("t.dbf", table);
  ASSERT_EQ(SpeedVal(SpeedValue, 30), 50);
  vm::setTickClock(fakeNow);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.table ? "table" : "stream") << ", budget " << c.budgetMs);
    ImportTypeName = c.table ? "OUI" : "Unix Mail";
    ImportFileNames = c.table ? "t.dbf" : "m.txt";
    // No budget on the way to StateConvert, so that the ticks before the measured one stay short.
    vm::setTickBudgetMilliseconds(0);
    engine = std::make_unique<ImportEngine>(host, [&c](std::string_view) -> std::unique_ptr<vm::import::SourceReader> {
      if (c.table) return std::make_unique<TimedTableReader>(std::chrono::microseconds(200));
      return std::make_unique<TimedStreamReader>(std::chrono::milliseconds(10));
    });
    engine->open();
    engine->start();
    while (engine->state() != vm::import::StateConvert) {
      ASSERT_NE(engine->state(), vm::import::StateIdle);
      engine->tick();
    }
    // Taken right before the measured tick, so that its own messages alone are counted.
    const int64_t before = NewHR.records();
    vm::setTickBudgetMilliseconds(c.budgetMs);
    engine->tick();
    EXPECT_EQ(NewHR.records() - before, c.convertedInTick);
    vm::setTickBudgetMilliseconds(0);
    // The rest goes at one call a tick. The totals then show that the long tick neither lost nor
    // doubled a message.
    run(2000);
    EXPECT_EQ(engine->state(), vm::import::StateIdle);
    EXPECT_EQ(converted().size(), c.table ? 400u : 20u);
    engine.reset();
  }
}

}  // namespace
