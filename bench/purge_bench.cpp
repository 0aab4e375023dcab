// The purge and the count of a large forum database through the real
// PurgeMess window and its timer: N messages in threads of ten, every
// other message marked delete, W word occurrences a message and a topic
// on every tenth. Reports how long the purge and then the count keep the
// window at work and the longest the event loop waited meanwhile. Then
// the repair after a purge that ended before its word-index steps: every
// other message left is deleted without its occurrences and the database
// marked, and the repair of its next open is timed (in its box, with the
// event loop's longest stop meanwhile), and timed again with nothing left
// to remove (the look through the word index alone). With "repair" after
// the counts only the repair runs, on the database as written (every
// fourth message deleted). With "counts" instead, only the recount of the
// next open after an import killed in its storing pass runs, on a mail
// database whose owner received every one of the N mails (from 1000
// partners): its time in its box and the event loop's longest stop. With
// "mailcount", that mail database (unmarked) is counted through the
// PurgeMess window, as the forum is above. With --dir, the mail database
// "Owner Mail" of an archive that searchable_bench keeps (a copy: it is
// changed) is purged or counted, with every event over 100 ms (or
// VM_BENCH_LONG_MS) told with its step.
//
//   purge_bench [messages] [words] [repair|counts|mailcount]   default: 1000000 2
//   purge_bench --dir DIR purge|count
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/archive_home.h"
#include "bench/bench_home.h"
#include "bench/event_timing.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "runtime/ui/procedure.h"
#include "runtime/ui/registry.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/maintenance/purgemess_window.h"
#include "vmfil32/import/recount.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/database_marks.h"
#include "vmfil32/store/directories.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/purge_mark.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"
#include "vmfil32/wordindex/purged_words.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

constexpr uint32_t kPerThread = 10;
constexpr uint32_t kSections = 10;
constexpr uint32_t kPersons = 10000;
constexpr uint32_t kWords = 1000;
uint32_t gWordsPerMessage = 2;

// The words of message i, each once.
uint32_t wordOf(uint32_t i, uint32_t w) { return (i + w * (kWords / gWordsPerMessage)) % kWords + 1; }

std::string personName(uint32_t id) { return "Pers" + std::to_string(100000 + id); }

template <class Record>
void insertAll(rt::RecordFile& file, const std::vector<Record>& rows) {
  if (file.insertRows(reinterpret_cast<const char*>(rows.data()), rows.size()) != 0)
    std::fprintf(stderr, "insert into %s failed\n", file.name().c_str());
}

// The messages, their texts, threads, sections, persons, topics and words.
void fill(uint32_t messages) {
  const uint32_t threads = (messages + kPerThread - 1) / kPerThread;
  OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnThreads, FnSections, FnPerson, FnSIndex, FnCodes,
           FnWordList, FnMasIdx);
  rt::Transaction txn(
      {&MsgNmbr, &MsgText, &Threads, &Sections, &Person, &SIndex, &Codes, &WordList, &MasIdx}, 5);
  std::vector<SectionsRecord> sections(kSections);
  for (uint32_t s = 0; s < kSections; ++s) {
    sections[s] = SectionsRecord{};
    sections[s].SECTIONNUMBER = static_cast<uint8_t>(s + 1);
    sections[s].SECSYSID = s + 1;
    sections[s].DESCRIPTION = "Section " + std::to_string(s + 1);
    sections[s].MSGCOUNT = threads / kSections * kPerThread;
  }
  insertAll(Sections, sections);
  std::vector<ThreadsRecord> thr(threads);
  for (uint32_t t = 0; t < threads; ++t) {
    thr[t] = ThreadsRecord{};
    thr[t].THREADNUMBER = t + 1;
    thr[t].SECSYSID = t % kSections + 1;
    thr[t].setHEADING("Thread " + std::to_string(1000000 + t));
    thr[t].MSGCOUNT = kPerThread;
  }
  insertAll(Threads, thr);
  std::vector<PersonRecord> persons(kPersons);
  for (uint32_t p = 0; p < kPersons; ++p) {
    persons[p] = PersonRecord{};
    persons[p].PERSONID = p + 1;
    persons[p].LASTNAME = personName(p + 1);
    persons[p].PERSONSTRING = personName(p + 1) + " " + std::to_string(p + 1) + ",1";
  }
  insertAll(Person, persons);
  std::vector<WordListRecord> words(kWords);
  for (uint32_t w = 0; w < kWords; ++w) {
    words[w] = WordListRecord{};
    words[w].WORDID = static_cast<int32_t>(w + 1);
    words[w].THEWORD = "WORD" + std::to_string(w + 1);
    words[w].WORDCOUNT = 0;
  }
  for (uint32_t i = 1; i <= messages; ++i)
    for (uint32_t w = 0; w < gWordsPerMessage; ++w) ++words[wordOf(i, w) - 1].WORDCOUNT;
  insertAll(WordList, words);
  Codes.clear();
  COD.TYPE = CodeTopic;
  COD.ID = 5;
  COD.INDEX = "Topic";
  Codes.add();
  constexpr uint32_t kSlice = 100000;
  std::vector<MsgNmbrRecord> msgs;
  std::vector<MsgTextRecord> texts;
  std::vector<MasIdxRecord> pairs;
  std::vector<SIndexRecord> links;
  for (uint32_t from = 1; from <= messages; from += kSlice) {
    msgs.clear(), texts.clear(), pairs.clear(), links.clear();
    for (uint32_t i = from; i < from + kSlice && i <= messages; ++i) {
      MsgNmbrRecord m{};
      m.MSGNUMBER = i;
      const uint32_t t = (i - 1) / kPerThread;
      m.THREADNUMBER = t + 1;
      m.SECSYSID = t % kSections + 1;
      m.THREADALPHA = thr[t].ALPHA;
      m.FROMID = i % kPersons + 1;
      m.FROMALPHA = personName(m.FROMID).substr(0, 10);
      m.TOID = (i + 1) % kPersons + 1;
      m.TOALPHA = personName(m.TOID).substr(0, 10);
      m.DATE = 80000 + static_cast<int32_t>(i / 1000);
      m.DUMMY = i % 2 == 0 ? PurgeMarkDelete : PurgeMarkNormal;
      msgs.push_back(m);
      texts.push_back(MsgTextRecord{i, m.DATE, 0});
      for (uint32_t w = 0; w < gWordsPerMessage; ++w) pairs.push_back(MasIdxRecord{i, wordOf(i, w)});
      if (i % 10 == 0) links.push_back(SIndexRecord{5, i});
    }
    insertAll(MsgNmbr, msgs);
    insertAll(MsgText, texts);
    insertAll(MasIdx, pairs);
    insertAll(SIndex, links);
  }
  txn.commit();
  OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnThreads, FnSections, FnPerson, FnSIndex, FnCodes,
           FnWordList, FnMasIdx);
}

// Database `id` (in directory F<id>) in the list and made the active one;
// its row in FOR.
void addDatabase(const std::string& root, uint32_t id, const std::string& name, uint8_t kind,
                 uint32_t owner = 0) {
  std::filesystem::create_directories(root + "/data/F" + std::to_string(id));
  OP_CLOSE(OpOpenShared, FnForums);
  Forums.clear();
  FOR.ID = id;
  FOR.DESCRIPTION = name;
  FOR.DIRNUMBER = id;
  FOR.TYPE = kind;
  FOR.PERSONID = owner;
  Forums.add();
  OP_CLOSE(OpCloseCounted, FnForums);
  Mem.ForumNumber = id;
  Mem.ForumType = kind;
  Mem.Description = name;
  Mem.Dirnamn = "F" + std::to_string(id);
}

void setUp(const std::string& root, uint32_t messages) {
  bench::programDirectories(root);
  addDatabase(root, 1, "Big Forum", 1);
  auto t = Clock::now();
  fill(messages);
  std::printf("%u messages written in %.1f s\n", messages, msSince(t) / 1000);
}

// One job of the window from Start until it has ended (then the window is
// closed): its time and the event loop's longest stop, with the step the
// job was in.
void run(bench::TimingApp& app, int32_t request, const char* name) {
  GlobalRequest = request;
  v32::startProgramWindow("PurgeMess", 50000);
  QPointer<v32::PurgeMessWindow> w;
  while (!w) {
    QCoreApplication::processEvents();
    const int id = rt::ui::TmGetId("NotToolsGroup", "", "PurgeMess");
    if (id) w = dynamic_cast<v32::PurgeMessWindow*>(rt::ui::Procedure::find(id));
  }
  while (w && w->numberText(0).isEmpty()) QCoreApplication::processEvents();  // counted on their threads
  const QString before = w->numberText(0);
  app.stateOf = [&w] {
    const vm::maintenance::PurgeJob* job = w ? w->session().job() : nullptr;
    return job ? int{job->step()} : bench::TimingApp::kNoState;
  };
  app.idleState = vm::maintenance::StepIdle;
  app.longest = app.longestRunning = 0;
  app.longestState = bench::TimingApp::kNoState;
  app.secondsIn.clear();
  auto t = Clock::now();
  w->startButton()->click();
  // A job that runs to its end leaves the window on screen until Close.
  while (w && !w->session().finished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double seconds = msSince(t) / 1000;
  app.stateOf = nullptr;
  if (w) w->abortButton()->click();
  while (w) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  std::printf("%s of %s messages: %.1f s, longest stop of the event loop %.0f ms (in step %d)\n", name,
              before.toLatin1().constData(), seconds, app.longest * 1000, app.longestState);
  std::printf("  seconds in the events of each step:");
  for (const auto& [step, seconds] : app.secondsIn)
    if (seconds >= 0.05) std::printf(" %d: %.1f", step, seconds);
  std::printf("\n");
}

// A purge that ended before its word-index steps: every other message left
// deleted, its occurrences left in the word index, the database marked;
// then the repair of the next open, and once more with nothing to remove.
void repair(bench::TimingApp& app) {
  OP_CLOSE(OpOpenShared, FnMsgNmbr, FnMsgText, FnForums);
  std::vector<uint32_t> gone;
  rt::Cursor c(MsgNmbr, nullptr);
  c.setWithMemos(false);
  rt::Row row;
  MsgNmbrRecord m;
  while (c.next(row) == 0) {
    std::memcpy(&m, row.image.data(), sizeof m);
    if (m.MSGNUMBER % 4 == 1) gone.push_back(m.MSGNUMBER);
  }
  {
    rt::Transaction txn({&MsgNmbr, &MsgText}, 5);
    for (uint32_t id : gone) {
      MsgNmbr.clear();
      MSG.MSGNUMBER = id;
      MsgNmbr.eraseByKey(MSG_IdKey, 1);
      MsgText.clear();
      TXT.MSGNUMBER = id;
      MsgText.eraseByKey(TXT_IdKey, 1);
    }
    txn.commit();
  }
  OP_CLOSE(OpCloseCounted, FnMsgNmbr, FnMsgText, FnForums);
  for (const char* what : {"with the occurrences of", "with nothing left of"}) {
    vm::setDatabaseMark(Mem.ForumNumber, MarkPurgedWordsPending, true);
    app.longest = 0;
    auto t = Clock::now();
    vm::words::finishPurgedWords();
    std::printf("repair %s %zu deleted messages: %.1f s, longest stop of the event loop %.0f ms%s\n",
                what, gone.size(), msSince(t) / 1000, app.longest * 1000,
                vm::databaseMarks(Mem.ForumNumber) ? " (the mark stayed)" : "");
  }
}

// A mail database of `mails` mails, all received by its owner from 1000
// partners, made the active one.
void ownerMail(const std::string& root, uint32_t mails) {
  constexpr uint32_t kPartners = 1000, kOwner = 1;
  addDatabase(root, 2, "Owner", KindMail, kOwner);
  auto t = Clock::now();
  OP_CLOSE(OpOpenShared, FnPerson, FnMail, FnMsgText);
  {
    rt::Transaction txn({&Person, &Mail, &MsgText}, 5);
    std::vector<PersonRecord> persons(kPartners + 1);
    for (uint32_t p = 0; p <= kPartners; ++p) {
      persons[p] = PersonRecord{};
      persons[p].PERSONID = p + kOwner;
      persons[p].LASTNAME = p == 0 ? std::string("Owner") : personName(p);
      persons[p].PERSONSTRING = persons[p].LASTNAME.clip() + " " + std::to_string(p);
    }
    insertAll(Person, persons);
    std::vector<MailRecord> headers;
    std::vector<MsgTextRecord> texts;
    for (uint32_t i = 1; i <= mails; ++i) {
      MailRecord m{};
      m.MAILID = i;
      m.DATE = 80000 + static_cast<int32_t>(i / 1000);
      m.FROMID = i % kPartners + 1 + kOwner;
      m.FROMALPHA = personName(m.FROMID - kOwner).substr(0, 10);
      m.TOID = kOwner;
      m.TOALPHA = "Owner";
      m.PAIRID = m.FROMID;
      headers.push_back(m);
      texts.push_back(MsgTextRecord{i, m.DATE, 0});
    }
    insertAll(Mail, headers);
    insertAll(MsgText, texts);
    txn.commit();
  }
  OP_CLOSE(OpCloseCounted, FnPerson, FnMail, FnMsgText);
  std::printf("%u mails written in %.1f s\n", mails, msSince(t) / 1000);
}

// The database of ownerMail, whose counts an import killed in its storing
// pass left marked; the recount of its next open, in its box.
void pendingCounts(bench::TimingApp& app, const std::string& root, uint32_t mails) {
  ownerMail(root, mails);
  vm::setDatabaseMark(Mem.ForumNumber, MarkCountsPending, true);
  OP_CLOSE(OpOpenShared, FnForums);  // the row with its mark
  Forums.clear();
  FOR.ID = 2;
  Forums.get(FOR_ForumKey);
  OP_CLOSE(OpCloseCounted, FnForums);
  app.longest = 0;
  const auto t = Clock::now();
  vm::import::finishPendingCounts();
  std::printf("recount at the open of %u mails of one owner: %.1f s, longest stop of the event loop %.0f ms%s\n",
              mails, msSince(t) / 1000, app.longest * 1000,
              vm::databaseMarks(Mem.ForumNumber) ? " (the mark stayed)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const uint32_t messages = argc > 1 ? static_cast<uint32_t>(std::atoll(argv[1])) : 1000000;
  if (argc > 2) gWordsPerMessage = std::clamp<uint32_t>(static_cast<uint32_t>(std::atoll(argv[2])), 1, kWords);
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / "vellamor-purge-bench";
  std::filesystem::remove_all(root);
  setenv("VELLAMOR_HOME", root.c_str(), 1);
  bench::TimingApp app(argc, argv);
  rt::ui::MessageRecorder boxes;
  const std::string mode = argc > 3 ? argv[3] : "";
  if (argc > 2 && std::strcmp(argv[1], "--dir") == 0) {
    const std::string home = std::filesystem::absolute(argv[2]).string();
    setenv("VELLAMOR_HOME", home.c_str(), 1);
    if (!bench::activeArchive(home)) return 2;
    app.longEvent = [](QObject*, QEvent*, int step, double seconds) {
      std::printf("  long event in step %d: %.0f ms\n", step, seconds * 1e3);
    };
    const bool purge = argc < 4 || std::strcmp(argv[3], "count") != 0;
    run(app, purge ? RequestPurge : RequestCount, purge ? "purge" : "count");
  } else if (mode == "counts") {
    bench::programDirectories(root.string());
    pendingCounts(app, root.string(), messages);
  } else if (mode == "mailcount") {
    bench::programDirectories(root.string());
    ownerMail(root.string(), messages);
    run(app, RequestCount, "count");
  } else {
    setUp(root.string(), messages);
    if (mode != "repair") {
      run(app, RequestPurge, "purge");
      run(app, RequestCount, "count");
    }
    repair(app);
  }
  for (const rt::ui::MessageBox& b : boxes.shown)
    std::printf("  box: %s: %s\n", b.caption.c_str(), b.text.c_str());
  rt::shutdownRecords();
  std::filesystem::remove_all(root);
  return 0;
}
