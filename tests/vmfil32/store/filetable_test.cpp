#include "vmfil32/store/filetable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/keybuild.h"
#include "runtime/records/store.h"
#include "tests/peer/peer_process.h"
#include "tests/runtime/records/full_disk.h"
#include "tests/runtime/records/store_damage.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/control_file.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace {

using storetest::Box;
using storetest::haltOf;
namespace fs = std::filesystem;

using FileTable = storetest::StoreTest;
using storetest::plantOtherLayout;

TEST_F(FileTable, CountedOpensShareOnePhysicalOpen) {
  OP_CLOSE(OpOpenShared, FnPerson);
  OP_CLOSE(OpOpenExclusive, FnPerson);  // the mode of the first open holds
  EXPECT_EQ(vm::fileOpenCount(FnPerson), 2);
  EXPECT_EQ(Person.mode(), rt::OpenMode::Shared);
  EXPECT_EQ(Person.name(), root + "/data/F1/IDX005.TPS");
  EXPECT_EQ(FileName.clip(), Person.name());

  OP_CLOSE(OpCloseCounted, FnPerson);
  EXPECT_TRUE(Person.isOpen());
  EXPECT_EQ(vm::fileOpenCount(FnPerson), 1);
  OP_CLOSE(OpCloseCounted, FnPerson);
  EXPECT_FALSE(Person.isOpen());
  OP_CLOSE(OpCloseCounted, FnPerson);
  EXPECT_EQ(vm::fileOpenCount(FnPerson), 0);

  // One call opens a list of files in order; actions it does not hold change nothing.
  OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnPerson);
  for (int number : {FnMsgNmbr, FnMsgText, FnPerson})
    EXPECT_EQ(vm::fileOpenCount(number), 1) << number;
  OP_CLOSE(9, FnMsgNmbr);
  OP_CLOSE(5, FnMsgNmbr);
  EXPECT_EQ(vm::fileOpenCount(FnMsgNmbr), 1);
  OP_CLOSE(OpOpenShared, FnPerson);
  OP_CLOSE(OpOpenShared, FnPerson);
  OP_CLOSE(OpCloseForced, FnPerson);
  EXPECT_FALSE(Person.isOpen());
  EXPECT_EQ(vm::fileOpenCount(FnPerson), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FileTable, MissingFilesAreCreatedEmptyWhereTheirNumberBelongs) {
  struct Case {
    FileNumber number;
    std::string path;
  } cases[] = {
      {FnControl, root + "/CFG/IDX008.TPS"},       // configuration
      {FnIdentity, root + "/data/F1/IDX022.DAT"},  // database, fixed-record
      {FnSearch, root + "/TEMP/IDX032.TPS"},       // temporary
      {FnMasIdx, root + "/words/F1/IDX029.TPS"},   // word index: its directory comes into being
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(rt::tableExists(c.path)) << c.path;
    OP_CLOSE(OpOpenShared, c.number);
    EXPECT_TRUE(vm::fileEntry(c.number)->records->isOpen()) << c.path;
    EXPECT_EQ(rt::tableRecords(c.path), 0) << c.path;
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FileTable, EveryDeclaredFileOpensWithItsRecordSize) {
  struct Size {
    FileNumber number;
    std::size_t bytes;
  } sizes[] = {
      {FnCodes, 59},         {FnForums, 801},      {FnMsgNmbr, 60},     {FnMsgText, 12},
      {FnPerson, 227},       {FnSections, 40},     {FnThreads, 63},     {FnControl, 205},
      {FnSIndex, 8},         {FnNewHR, 503},       {FnNavCisFile, 549}, {FnRawFile, 10000},
      {FnMail, 124},         {FnCCR, 106},         {FnSaveFile, 8},     {FnTempCC, 106},
      {FnCiscommForum, 191}, {FnCiscommMail, 146}, {FnIdentity, 765},   {FnPLINK, 104},
      {FnTempID, 64},        {FnMsgString, 64},    {FnTasks, 96},       {FnFileList, 104},
      {FnWordList, 48},      {FnMasIdx, 8},        {FnStopWords, 40},   {FnTocFile, 10000},
      {FnSearch, 4},         {FnPurgeIdx, 8},      {FnBatches, 177},    {FnTaskImports, 13},
      {FnWordDef, 44},       {FnOuiFile, 369},     {FnTaskLog, 25},     {FnTaskLogItems, 29}};
  int defined = 0;
  for (int number = 0; number <= 50; ++number) defined += vm::fileEntry(number) != nullptr;
  EXPECT_EQ(defined, int(std::size(sizes)));
  for (const Size& s : sizes) {
    const vm::FileEntry* e = vm::fileEntry(s.number);
    ASSERT_NE(e, nullptr) << s.number;
    EXPECT_EQ(e->recordBytes, s.bytes) << s.number;
    if (!e->records) continue;  // source files are the readers' (sources_test)
    EXPECT_EQ(e->records->recordSize(), s.bytes) << s.number;
    OP_CLOSE(OpOpenShared, s.number);
    EXPECT_TRUE(e->records->isOpen()) << s.number;
    OP_CLOSE(OpCloseCounted, s.number);
  }
  for (int number : {0, 14, 15, 16, 36, 37, 38, 43}) EXPECT_EQ(vm::fileEntry(number), nullptr);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FileTable, AnotherStoredLayoutIsRecreatedOrEndsTheProgram) {
  struct Case {
    FileNumber number;
    int records;
    bool recreated;
  } cases[] = {
      {FnSearch, 3, true},    // Search: always
      {FnCodes, 0, true},     // Codes: when it holds no records
      {FnCodes, 1, false},
      {FnPurgeIdx, 0, true},  // PurgeIdx, a fixed-record file
      {FnMsgNmbr, 0, false},  // MsgNmbr: never
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    OP_CLOSE(OpDeleteFile, c.number);
    plantOtherLayout(c.number, c.records);
    std::string name = BuildFileName(c.number);
    boxes.shown.clear();
    std::string halt = haltOf([&] { OP_CLOSE(OpOpenShared, c.number); });
    if (c.recreated) {
      EXPECT_EQ(halt, "(no halt)");
      EXPECT_TRUE(boxes.shown.empty());
      EXPECT_EQ(vm::fileOpenCount(c.number), 1);
      EXPECT_EQ(rt::tableRecords(name), 0);
    } else {
      std::string text = "The file " + name + " cannot be opened\r\n" +
                         "as the file definition is incorrect.\r\n" + "Vellamor will terminate.";
      EXPECT_EQ(lastBox(), Box(" File Open Error - Invalid record declaration", text));
      EXPECT_TRUE(boxes.shown.back().fatal);
      EXPECT_EQ(halt, text);
      EXPECT_EQ(vm::fileOpenCount(c.number), 0);
      EXPECT_EQ(rt::tableRecords(name), c.records);  // left as it was
    }
    OP_CLOSE(OpCloseForced, c.number);
  }
}

TEST_F(FileTable, UndefinedNumbersEndTheProgram) {
  std::string text = "        File no 14 not defined!         \r\n"
                     "        Vellamor will terminate!        ";
  for (int action : {0, 1, 5, 7}) {
    boxes.shown.clear();
    EXPECT_EQ(haltOf([&] { OP_CLOSE(uint8_t(action), 14); }), "Program Failure!") << action;
    EXPECT_EQ(lastBox(), Box("Program Failure!", text));
  }
  boxes.shown.clear();
  EXPECT_EQ(haltOf([] { OP_CLOSE(8, 14); }), "(no halt)");
  // The files before the undefined one are handled.
  EXPECT_EQ(haltOf([] { OP_CLOSE(OpOpenShared, FnPerson, 37, FnMsgNmbr); }), "Program Failure!");
  EXPECT_EQ(vm::fileOpenCount(FnPerson), 1);
  EXPECT_EQ(vm::fileOpenCount(FnMsgNmbr), 0);
}

TEST_F(FileTable, DamagedKeysAreRebuiltWithANoticeUnlessUnattended) {
  for (uint8_t mode : {TaskIdle, TaskRunning}) {
    Mem.DoTask = mode;
    boxes.shown.clear();
    OP_CLOSE(OpOpenShared, FnPerson);
    PER.PERSONID = 7;
    PER.PERSONSTRING = "A";
    ASSERT_EQ(Person.append(), 0);  // appended without keys: closed before they are built
    OP_CLOSE(OpCloseCounted, FnPerson);
    OP_CLOSE(OpOpenShared, FnPerson);
    if (mode == TaskIdle) {
      std::string name = BuildFileName(FnPerson);
      EXPECT_EQ(lastBox(), Box("File Open Error - Bad keys",
                               "The file " + name + " cannot be opened\r\n" +
                                   "due to corrupted indices.\r\n" +
                                   "Automatic rebuild will take place."));
    } else {
      EXPECT_TRUE(boxes.shown.empty());
    }
    PER.PERSONID = 7;
    EXPECT_EQ(Person.get(PER_PersonKey), 0);  // the keys work again
    OP_CLOSE(OpEmpty, FnPerson);
  }
}

// A key build that fails (no room for the indexes) ends the program; the
// keys stay marked incomplete, so the next start repairs them again.
TEST_F(FileTable, AKeyRebuildThatFailsEndsTheProgramAndComesBackAtTheNextOpen) {
  OP_CLOSE(OpOpenShared, FnPerson);
  for (uint32_t id = 1; id <= 3000; ++id) {  // indexes of more pages than the store has free
    Person.clear();
    PER.PERSONID = id;
    PER.PERSONSTRING = "PERSON " + std::to_string(id);
    ASSERT_EQ(Person.append(), 0);
  }
  OP_CLOSE(OpCloseCounted, FnPerson);
  static fulldisk::FullDisk* disk = nullptr;
  fulldisk::FullDisk full(root + "/data");
  disk = &full;
  rt::setStoreWorkStartHook([] { disk->leaveRoom(0); });
  const std::string name = BuildFileName(FnPerson);
  const std::string text = "The file " + name + " cannot be rebuilt.\r\nVellamor will terminate.";
  EXPECT_EQ(haltOf([] { OP_CLOSE(OpOpenShared, FnPerson); }), text);
  EXPECT_EQ(lastBox(), Box("File Rebuild Error", text));
  EXPECT_FALSE(Person.isOpen());
  rt::setStoreWorkStartHook(nullptr);
  full.unlimited();
  boxes.shown.clear();
  OP_CLOSE(OpOpenShared, FnPerson);
  EXPECT_EQ(lastBox().first, "File Open Error - Bad keys");
  PER.PERSONID = 7;
  EXPECT_EQ(Person.get(PER_PersonKey), 0);
  OP_CLOSE(OpCloseCounted, FnPerson);
}

// A word-indexing run killed before it built the keys it left to its end
// leaves them missing in the word list and the master index: the first
// open of either rebuilds both under one notice, each on a thread of its
// own in a box without Abort while the event loop runs on. Meanwhile an
// open of either that a timer brings about goes on without it.
TEST_F(FileTable, DamagedKeysOfSeveralFilesOfOneStoreGetOneNotice) {
  OP_CLOSE(OpOpenExclusive, FnWordList, FnMasIdx);
  WOR.WORDID = 4;
  WOR.THEWORD = "FOUR";
  WOR.WORDCOUNT = 9;
  ASSERT_EQ(WordList.add(), 0);
  MAS.SYSID = 300;
  MAS.WORDID = 4;
  ASSERT_EQ(MasIdx.add(), 0);
  ASSERT_EQ(WordList.dropKey(WOR_by_WordCount.index()), 0);
  ASSERT_EQ(MasIdx.dropKey(MAS_by_WordId.index()), 0);
  OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
  // Each build waits on its thread until a timer of the event loop has
  // seen its box (or five seconds: a loop that stands still fails below).
  static std::atomic<int> started{0}, seen{0};
  started = seen = 0;
  rt::setStoreWorkStartHook([] {
    const int build = ++started;
    for (int ms = 0; ms < 5000 && seen < build; ++ms)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  struct Seen {
    std::string title, status;
    int barMaximum = -1;
    bool abort = true, refused = false;
  };
  std::vector<Seen> shown;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (seen >= started || !box) return;
    QTest::keyClick(box, Qt::Key_Escape);  // does not stop it
    OP_CLOSE(OpOpenShared, FnWordList);
    const bool refused = vm::openRefused() && vm::fileOpenCount(FnWordList) == 0;
    shown.push_back({box->windowTitle().toStdString(), box->findChild<QLabel*>()->text().toStdString(),
                     box->findChild<QProgressBar*>()->maximum(),
                     box->findChild<QPushButton*>() != nullptr, refused});
    ++seen;
  });
  timer.start(5);
  boxes.shown.clear();
  OP_CLOSE(OpOpenShared, FnMasIdx);  // as a browse opens its files, one by one
  OP_CLOSE(OpOpenShared, FnWordList);
  timer.stop();
  rt::setStoreWorkStartHook(nullptr);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(lastBox().first, "File Open Error - Bad keys");
  EXPECT_NE(lastBox().second.find(BuildFileName(FnMasIdx)), std::string::npos);
  ASSERT_EQ(shown.size(), 2u) << "the event loop ran while the keys were built";
  const char* statuses[] = {"Rebuilding the keys of IDX029.TPS (1 of 2)",
                            "Rebuilding the keys of IDX028.DAT (2 of 2)"};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(shown[i].title, " Rebuilding Keys ");
    EXPECT_EQ(shown[i].status, statuses[i]);
    EXPECT_EQ(shown[i].barMaximum, 0) << "a moving bar";
    EXPECT_FALSE(shown[i].abort);
    EXPECT_TRUE(shown[i].refused) << "the word list is the repair's until it ends";
  }
  EXPECT_TRUE(WordList.isOpen() && MasIdx.isOpen());
  WOR.WORDCOUNT = 9;
  EXPECT_EQ(WordList.get(WOR_by_WordCount), 0);
  MAS.WORDID = 4;
  EXPECT_EQ(MasIdx.get(MAS_by_WordId), 0);
  EXPECT_EQ(uint32_t{MAS.SYSID}, 300u);
  OP_CLOSE(OpCloseCounted, FnWordList, FnMasIdx);
}

// Another program's indexing run holds the message texts. One action of
// the user meets one question: an open that a timer brings about while the
// question waits for its answer, or that the rest of the same action
// brings about, goes on without the file as the user chose; the user's
// next action asks again.
TEST_F(FileTable, ABusyStoreIsAskedAboutOnceForOneActionOfTheUser) {
  testpeer::PeerProcess other(VM_IDS_PEER, {"exclusive", root, std::to_string(FnMsgText)});
  ASSERT_EQ(other.line(), "open");
  struct Answer : rt::ui::MessageSink {
    std::vector<std::string> captions;
    std::function<void()> meanwhile;  // what the question's wait runs
    int show(const rt::ui::MessageBox& box) override {
      captions.push_back(box.caption);
      if (auto run = std::exchange(meanwhile, nullptr)) run();
      return rt::ui::ButtonCancel;
    }
  } answer;
  rt::ui::MessageSink* kept = rt::ui::setMessageSink(&answer);
  auto openTexts = [] {
    OP_CLOSE(OpOpenShared, FnMsgText);
    return vm::openRefused();
  };
  bool refusedMeanwhile = false;
  answer.meanwhile = [&] { refusedMeanwhile = openTexts(); };
  EXPECT_TRUE(openTexts());
  EXPECT_TRUE(refusedMeanwhile);
  EXPECT_TRUE(openTexts()) << "the next read of the same action";
  EXPECT_EQ(answer.captions, std::vector<std::string>{"Database Busy"});
  rt::ui::noteUserAction();
  EXPECT_TRUE(openTexts());
  EXPECT_EQ(answer.captions, (std::vector<std::string>{"Database Busy", "Database Busy"}));
  EXPECT_EQ(vm::fileOpenCount(FnMsgText), 0);
  rt::ui::setMessageSink(kept);
}

TEST_F(FileTable, OpenFailuresShowTheirFatalBoxEvenUnattendedAndEndTheProgram) {
  Mem.DoTask = TaskRunning;
  struct Case {
    const char* what;
    FileNumber number;
    std::function<void()> arrange;
    std::string caption, text, halt;
  } cases[] = {
      {"no database directory", FnPerson, [] { Mem.Dirnamn = "F9"; }, "Path Not Found",
       "The path " + root + "/data/F9 does not exist.\r\nVellamor will terminate.",
       "Check your directory setup in Preferences and run File/Rebuild."},
      {"no active database", FnPerson, [] { Mem.Dirnamn = ""; }, "Invalid File Name Error",
       "The file  cannot be opened.\r\nThe filename is not a valid DOS file name or the path does "
       "not exist \r\nVellamor will terminate.",
       ""},
      {"no source name", FnNavCisFile, [] { FileTmpName = ""; }, "Invalid File Name Error",
       "The file  cannot be opened.\r\nThe filename is not a valid DOS file name or the path does "
       "not exist \r\nVellamor will terminate.",
       ""},
      {"missing source file", FnCiscommForum, [this] { FileTmpName = root + "/gone.dbf"; },
       "File Open Error",
       "The file " + root + "/gone.dbf is missing!\r\nThis file cannot be created by the "
       "program\r\nand Vellamor will terminate.",
       ""},
      {"a directory as source", FnRawFile, [this] { FileTmpName = root; },
       " File Open Error - Access denied",
       "The file " + root + " cannot be opened!\r\nVellamor will terminate.",
       "Check your network access rights or the possible need for SHARE or VSHARE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mem.Dirnamn = "F1";
    c.arrange();
    boxes.shown.clear();
    std::string halt = haltOf([&] { OP_CLOSE(OpOpenShared, c.number); });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].fatal);
    EXPECT_EQ(lastBox(), Box(c.caption, c.text));
    EXPECT_EQ(halt, c.halt.empty() ? c.text : c.halt);
    EXPECT_EQ(vm::fileOpenCount(c.number), 0);
  }
}

// A file that cannot be made for want of room on its disk, in a new and
// still empty database directory or beside files that are there: a box
// that says so, the call opens none of its files, and the program goes
// on; with room again it is made.
TEST_F(FileTable, AFileThatCannotBeMadeForWantOfRoomIsRefusedAndTheProgramGoesOn) {
  OP_CLOSE(OpOpenShared, FnPerson);  // F1 holds a file already
  OP_CLOSE(OpCloseCounted, FnPerson);
  fs::create_directories(root + "/data/F2");  // a new database, no file made yet
  fulldisk::FullDisk disk(root + "/data");
  disk.leaveRoom(0);
  // F2 cannot make its first file, F1 the file it lacks.
  for (const auto& [dir, file] : {std::pair<const char*, const char*>{"F2", "IDX005"}, {"F1", "IDX013"}}) {
    SCOPED_TRACE(dir);
    Mem.Dirnamn = dir;
    boxes.shown.clear();
    EXPECT_EQ(haltOf([] { OP_CLOSE(OpOpenShared, FnPerson, FnMail); }), "(no halt)");
    const std::string name = root + "/data/" + dir + "/" + file + ".TPS";
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(lastBox(), Box("Disk Full", "The file " + name +
                                              " cannot be created:\r\nthere is no room left on "
                                              "its disk.\r\nMake room on the disk and try again."));
    EXPECT_TRUE(vm::openRefused());
    EXPECT_EQ(vm::fileOpenCount(FnPerson), 0) << "none of the call's files stays open";
    EXPECT_EQ(vm::fileOpenCount(FnMail), 0);
  }
  disk.unlimited();
  boxes.shown.clear();
  OP_CLOSE(OpOpenShared, FnMail);
  EXPECT_FALSE(vm::openRefused());
  EXPECT_TRUE(Mail.isOpen());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FileTable, EmptyDeleteAndTestOpenLeaveTheFileClosed) {
  std::string name = BuildFileName(FnCodes);
  OP_CLOSE(OpOpenShared, FnCodes);
  OP_CLOSE(OpOpenShared, FnCodes);
  COD.TYPE = 2;
  COD.INDEX = "Topic";
  ASSERT_EQ(Codes.add(), 0);
  OP_CLOSE(OpEmpty, FnCodes);
  EXPECT_FALSE(Codes.isOpen());
  EXPECT_EQ(vm::fileOpenCount(FnCodes), 0);
  EXPECT_EQ(rt::tableRecords(name), 0);

  OP_CLOSE(OpTestOpen, FnCodes);
  EXPECT_EQ(TestOpenFailed, 0);
  EXPECT_EQ(rt::errorCode(), 0);
  OP_CLOSE(OpDeleteFile, FnCodes);
  EXPECT_FALSE(rt::tableExists(name));

  // A test-open creates nothing, repairs nothing and shows nothing.
  OP_CLOSE(OpTestOpen, FnCodes);
  EXPECT_EQ(rt::errorCode(), rt::ErrFileNotFound);
  EXPECT_FALSE(rt::tableExists(name));
  plantOtherLayout(1, 0);
  OP_CLOSE(OpOpenShared, FnCodes);
  OP_CLOSE(OpTestOpen, FnCodes);
  EXPECT_EQ(TestOpenFailed, 0);
  plantOtherLayout(1, 2);
  OP_CLOSE(OpTestOpen, FnCodes);
  EXPECT_EQ(TestOpenFailed, 1);
  EXPECT_EQ(IndexingInProgress, 0) << "the indexing flag is no test's business";
  EXPECT_EQ(rt::errorCode(), rt::ErrLayoutDiffers);
  EXPECT_EQ(rt::tableRecords(name), 2);
  EXPECT_EQ(vm::fileOpenCount(FnCodes), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FileTable, WordIndexDirectoryIsCreatedOnlyWhenTheTopDirectoriesDiffer) {
  Mem.Dirnamn = "F2";
  OP_CLOSE(OpOpenShared, FnWordList);
  EXPECT_TRUE(fs::is_directory(root + "/words/F2"));
  EXPECT_EQ(WordList.name(), root + "/words/F2/IDX028.DAT");
  OP_CLOSE(OpCloseCounted, FnWordList);

  // The same top directory, spelt in other case: nothing is created, so a
  // missing database directory ends the program.
  std::string upper = root;
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  MasIdxPath = upper + "/DATA";
  Mem.Dirnamn = "F3";
  EXPECT_EQ(haltOf([] { OP_CLOSE(OpOpenShared, FnPurgeIdx); }),
            "Check your directory setup in Preferences and run File/Rebuild.");
  EXPECT_FALSE(fs::exists(root + "/data/F3"));

  // Names found on disk are matched without regard to case.
  Mem.Dirnamn = "f1";
  boxes.shown.clear();
  OP_CLOSE(OpOpenShared, FnWordList);
  EXPECT_EQ(WordList.name(), root + "/data/F1/IDX028.DAT");
  EXPECT_TRUE(boxes.shown.empty());
}

using storedamage::contents;
using storedamage::damage;
using storedamage::Damage;
using storedamage::synchronous;

// The temporary directory holds only what is made again (the import's files,
// the last search's IDs): its store commits without syncs and the next run
// of the program starts it empty, also when a crash of the machine left it
// unreadable (moved aside). A database's store keeps its syncs, and its
// damage ends the program as before, the file untouched.
TEST_F(FileTable, TheTemporaryStoreCommitsWithoutSyncsAndEachRunStartsItEmpty) {
  OP_CLOSE(OpOpenShared, FnSearch, FnPerson, FnControl);
  EXPECT_EQ(synchronous(*Search.store()), 0);
  EXPECT_EQ(synchronous(*Person.store()), 2);
  EXPECT_EQ(synchronous(*Control.store()), 2);
  for (uint32_t id = 1; id <= 500; ++id) {
    SEA.ID = id;
    ASSERT_EQ(Search.add(), 0) << rt::errorText();
  }
  OP_CLOSE(OpCloseForced, FnSearch, FnPerson, FnControl);
  rt::db::forgetSeenStores();  // as the next run of the program
  OP_CLOSE(OpOpenShared, FnSearch);
  EXPECT_EQ(Search.records(), 0);
  OP_CLOSE(OpCloseForced, FnSearch);

  const std::string temp = root + "/TEMP/vellamor.db", data = root + "/data/F1/vellamor.db";
  damage(temp, Damage::Header);
  damage(data, Damage::Header);
  const std::string before = contents(data);
  rt::db::forgetSeenStores();
  OP_CLOSE(OpOpenShared, FnSearch);
  ASSERT_TRUE(Search.isOpen());
  SEA.ID = 9;
  EXPECT_EQ(Search.add(), 0) << rt::errorText();
  EXPECT_EQ(rt::tableRecords(root + "/TEMP/IDX032.TPS"), 1);
  EXPECT_TRUE(fs::exists(temp + ".damaged"));
  EXPECT_TRUE(boxes.shown.empty());

  std::string halt = haltOf([] { OP_CLOSE(OpOpenShared, FnPerson); });
  EXPECT_EQ(lastBox().first, "File Open Error");
  EXPECT_NE(lastBox().second.find("Error no " + std::to_string(rt::ErrBadFormat)), std::string::npos)
      << lastBox().second;
  EXPECT_EQ(contents(data), before);
}

// A temporary directory set to a database's own directory leaves that
// database as it is: its store holds other files, so it keeps its syncs and
// its records.
TEST_F(FileTable, ATemporaryDirectoryThatHoldsADatabaseLeavesItsStoreOrdinary) {
  OP_CLOSE(OpOpenShared, FnPerson);
  Person.clear();
  PER.PERSONID = 1;
  ASSERT_EQ(Person.add(), 0) << rt::errorText();
  OP_CLOSE(OpCloseForced, FnPerson);
  Mem.TempDir = root + "/data/F1";
  rt::db::forgetSeenStores();
  OP_CLOSE(OpOpenShared, FnSearch, FnPerson);
  EXPECT_EQ(Person.records(), 1);
  EXPECT_EQ(Search.store(), Person.store());
  EXPECT_EQ(synchronous(*Search.store()), 2);
}

}  // namespace
