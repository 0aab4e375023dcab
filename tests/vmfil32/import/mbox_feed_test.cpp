// The mailbox reader with its messages read and prepared on threads ahead
// of the ticks: the same records as the reader's own reading, whatever the
// slices, the threads and the line ends; a read that fails on a thread, and
// a file that changes under the threads, leave the ticks to read on; Abort
// with work ahead stops the threads.
#include "vmfil32/import/mbox_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/vmfil32/import/reader_fixture.h"
#include "vmfil32/import/request.h"
#include "vmfil32/import/unix_mbox.h"
#include "vmfil32/store/import_files.h"

namespace {

using importtest::fixtureText;
using importtest::withCrLf;
using vm::import::MailboxFeedTuning;

// Every NewHR record whole: its image (the numbers drawn counted from the
// first record's) and its text.
std::vector<std::string> recordImages() {
  std::vector<std::string> out;
  uint32_t first = 0;
  NewHR.set();
  while (NewHR.next() == 0) {
    NewHRRecord r = NHR;
    if (out.empty()) first = r.MSGNUMBER;
    r.MSGNUMBER = r.MSGNUMBER - first;
    r.REFNUMBER = r.REFNUMBER - first;
    out.push_back(std::string(reinterpret_cast<const char*>(&r), sizeof r) + '|' + NHR_MSGTEXT);
  }
  return out;
}

// What a conversion wrote and counted.
struct Written {
  std::vector<std::string> records;
  uint32_t skipped = 0, converted = 0, linesDropped = 0;
  int64_t recipients = 0, identifiers = 0;
  bool operator==(const Written&) const = default;
};

// The threads' reads fail where they begin in [gFailFrom, gFailTo).
std::atomic<uint64_t> gFailFrom{0}, gFailTo{0};
bool failInRange(uint64_t offset) { return offset < gFailFrom || offset >= gFailTo; }

// The file the threads read changes before the first read that begins at
// gChangeAt or later: gChange runs once.
std::mutex gChangeMutex;
uint64_t gChangeAt = 0;
std::function<void()> gChange;
bool changeOnce(uint64_t offset) {
  std::lock_guard<std::mutex> lock(gChangeMutex);
  if (offset >= gChangeAt && gChange) std::exchange(gChange, nullptr)();
  return true;
}

class MailboxFeed : public importtest::ReaderRun {
 protected:
  void TearDown() override {
    vm::import::setMailboxFeedTuning({});
    vm::import::setMailboxReadHook(nullptr);
    ReaderRun::TearDown();
  }

  std::string path() const { return root + "/src/in.mbx"; }

  // The import of the mailbox up to the end of its conversion; `listed`
  // runs once the file is listed, before it is read.
  void start(const MailboxFeedTuning& tuning, const std::string& mbox) {
    vm::import::setMailboxFeedTuning(tuning);
    source("in.mbx", mbox);
    ProgressSkipped = ProgressLinesDropped = 0;
    ImportTypeName = "Unix Mail";
    ImportFileNames = "in.mbx";
    uint8_t unusedType = 0;
    std::string unusedA, unusedB;
    OwnAddr(OwnAddrLoad, importtest::kMailDb, unusedA, unusedType, unusedB);
    engine = std::make_unique<vm::import::ImportEngine>(host, vm::import::sourceReaders());
    engine->open();
    engine->start();
    engine->tick();  // one step a tick: the files are listed
    ASSERT_EQ(engine->state(), vm::import::StateNextDirectory);
  }

  Written convertWith(const MailboxFeedTuning& tuning, const std::string& mbox,
                      const std::function<void()>& listed = nullptr) {
    engine.reset();
    start(tuning, mbox);
    if (listed) listed();
    for (int n = 0; engine->state() != vm::import::StateIdle && n < 1000000; ++n) engine->tick();
    Written w{recordImages(), ProgressSkipped, ProgressConverted, ProgressLinesDropped, TempCC.records(),
              TempID.records()};
    engine.reset();
    return w;
  }

  // The feed over the file alone: the messages it gives one after the
  // other, each beginning where the one before ended; whether it stopped.
  struct Fed {
    std::size_t messages = 0;
    bool stopped = false;
    uint64_t position = 0;
  };
  Fed feedAlone(const MailboxFeedTuning& t, uint64_t first = 0) {
    vm::import::MailboxFeed::Setup setup{path(), first, std::filesystem::file_size(path()), t.threads, t.sliceBytes};
    auto feed = vm::import::MailboxFeed::start(setup);
    EXPECT_TRUE(feed);
    Fed fed;
    if (!feed) return fed;
    while (const vm::import::FedMail* m = feed->next(10000)) {
      EXPECT_GT(m->end, feed->position());
      feed->pop();
      ++fed.messages;
    }
    EXPECT_TRUE(feed->ended() != feed->stopped());
    fed.stopped = feed->stopped();
    fed.position = feed->position();
    return fed;
  }

  // Converted by the reader alone, then on threads: the same, and the
  // threads read every message themselves.
  void expectSameAsAlone(const std::string& mbox, const std::vector<MailboxFeedTuning>& tunings) {
    const Written alone = convertWith({0, 1 << 20}, mbox);
    ASSERT_FALSE(alone.records.empty());
    const uint64_t first = std::min(mbox.find("From "), mbox.size());
    for (const MailboxFeedTuning& t : tunings) {
      SCOPED_TRACE(std::to_string(t.threads) + " threads, slices of " + std::to_string(t.sliceBytes));
      const Written threaded = convertWith(t, mbox);
      ASSERT_EQ(threaded.records.size(), alone.records.size());
      for (std::size_t i = 0; i < alone.records.size(); ++i)
        ASSERT_EQ(threaded.records[i], alone.records[i]) << "record " << i;
      EXPECT_EQ(threaded, alone);
      const Fed fed = feedAlone(t, first);
      EXPECT_FALSE(fed.stopped);
      EXPECT_EQ(fed.messages, alone.records.size() + alone.skipped);
    }
  }
};

// A mailbox of every kind of message the reader meets: the fixture's
// (forwarded headers, quoted-printable, an article that is skipped), a
// header longer than a message keeps, a huge message that runs over many
// slices, a first message after a byte order mark and empty lines.
std::string handMade() {
  std::string mbox = "\xEF\xBB\xBF\n\n";
  const std::string fixture = fixtureText("mbox/unix.mbx");
  for (int i = 0; i < 12; ++i) mbox += fixture;
  mbox += "From a@example.org Mon Feb  1 10:00:00 1999\nFrom: a@example.org\nSubject: many lines\n";
  for (int i = 0; i < 4100; ++i) mbox += "X-Line: " + std::to_string(i) + "\n";
  mbox += "\nbody\n";
  mbox += "From b@example.org Mon Feb  1 10:00:00 1999\nFrom: b@example.org\nSubject: big\n\n";
  for (int i = 0; i < 9000; ++i) mbox += "line " + std::to_string(i) + " of a long text\n";
  for (int i = 0; i < 12; ++i) mbox += fixture;
  // A separator's text inside a line, and lines that begin with "From ".
  mbox += "From c@example.org Mon Feb  1 10:00:00 1999\nFrom: c@example.org\nSubject: text\n\n"
          "see From a@example.org Mon Feb  1 10:00:00 1999\nFrom now on\n\n";
  for (int i = 0; i < 12; ++i) mbox += fixture;
  return mbox;
}

TEST_F(MailboxFeed, ThreadsWriteWhatTheReaderAloneWrites) {
  const std::vector<MailboxFeedTuning> tunings = {{1, 997}, {3, 4096}, {4, 150}, {2, 25000}};
  const struct {
    const char* what;
    std::string mbox;
  } cases[] = {
      {"hand-made", handMade()},
      {"hand-made, CR LF", withCrLf(handMade())},
      {"hand-made, CR", [] {
         std::string t = handMade();
         std::replace(t.begin(), t.end(), '\n', '\r');
         return t;
       }()},
      {"content-length", fixtureText("corpora/MimeKit/content-length.mbox.txt")},
      {"substring", fixtureText("corpora/gmime/substring.mbox")},
      {"unmunged", fixtureText("corpora/MimeKit/unmunged.mbox.txt")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectSameAsAlone(c.mbox, tunings);
  }
}

// A read that fails on a thread (at the first message, inside a huge
// message, near the end): the ticks read on from the last message taken,
// and nothing is lost or stored twice.
TEST_F(MailboxFeed, AReadThatFailsOnAThreadIsReadAgainByTheTicks) {
  const std::string mbox = handMade();
  const Written alone = convertWith({0, 1 << 20}, mbox);
  const std::size_t big = mbox.find("line 4000 of");
  for (auto [from, to] : {std::pair<std::size_t, std::size_t>{0, 10}, {big, big + vm::import::kSourceBlock},
                          {mbox.size() - vm::import::kSourceBlock, mbox.size()}}) {
    SCOPED_TRACE(from);
    gFailFrom = from;
    gFailTo = to;
    vm::import::setMailboxReadHook(failInRange);
    for (const MailboxFeedTuning& t : {MailboxFeedTuning{1, 700}, MailboxFeedTuning{3, 3000}}) {
      EXPECT_EQ(convertWith(t, mbox), alone);
      const Fed fed = feedAlone(t, 5);
      EXPECT_TRUE(fed.stopped);
      EXPECT_LE(fed.position, std::max<uint64_t>(from, 5));
    }
  }
}

// The mailbox changes under the threads. Mail arrives: the import reads
// the bytes it listed, as the reader alone does. The mailbox is cut short
// after it was listed: what the threads read of it, and what the ticks read
// on where the threads found it changed, is what the reader alone reads of
// the file cut at the same moment.
TEST_F(MailboxFeed, AFileThatChangesUnderTheThreads) {
  const std::string mbox = handMade();
  vm::import::setMailboxReadHook(changeOnce);
  const Written whole = convertWith({0, 1 << 20}, mbox);
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    gChangeAt = mbox.size() / 2;
    gChange = [this] { std::ofstream(path(), std::ios::binary | std::ios::app) << fixtureText("mbox/unix.mbx"); };
    EXPECT_EQ(convertWith({threads, 2000}, mbox), whole);
    EXPECT_FALSE(gChange);
  }

  const std::size_t cutAt = mbox.size() - 8000;
  const auto cut = [this, cutAt] { std::filesystem::resize_file(path(), cutAt); };
  const Written alone = convertWith({0, 1 << 20}, mbox, cut);
  EXPECT_LT(alone.records.size(), whole.records.size());
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    // No read that begins before this one reaches the cut.
    gChangeAt = cutAt - 2 * vm::import::kSourceBlock;
    gChange = cut;
    EXPECT_EQ(convertWith({threads, 2000}, mbox), alone);
    EXPECT_FALSE(gChange);
  }
}

// Abort with messages prepared ahead: the threads stop, nothing more is
// converted, the temporary files go, and the next import reads the file
// again from its start.
TEST_F(MailboxFeed, AbortWithWorkAheadStopsTheThreads) {
  const std::string mbox = handMade();
  const Written alone = convertWith({0, 1 << 20}, mbox);
  start({3, 500}, mbox);
  while (NewHR.records() < 3) engine->tick();
  const int64_t converted = NewHR.records();
  EXPECT_LT(converted, static_cast<int64_t>(alone.records.size()));
  engine->abort();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(engine->state(), vm::import::StateIdle);
  engine->tick();
  EXPECT_EQ(NewHR.records(), converted);
  engine->closeRequest();
  EXPECT_TRUE(engine->closeDown());
  engine->close();
  EXPECT_FALSE(std::filesystem::exists(root + "/TEMP/IDX010.TPS"));
  EXPECT_EQ(convertWith({3, 500}, mbox), alone);
}

}  // namespace
