// The readers' tests: source files imported through the import engine
// with the real readers, and the converted messages (NewHR) read back.
// One mail database, "Owner Mail" (ID 400002, owner@example.com, with the
// alternative address me@home.example), stands in the database list. The
// messages each continuing call of the reader converted are counted.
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
#include "vmfil32/store/source_files.h"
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

// The fields that messages of every kind have, as `w` wants them.
template <class Want>
void expectParties(const Converted& g, const Want& w) {
  EXPECT_EQ(g.heading, w.heading);
  EXPECT_EQ(g.senderAddress, w.senderAddress);
  EXPECT_EQ(g.senderName, w.senderName);
  EXPECT_EQ(g.receiverAddress, w.receiverAddress);
  EXPECT_EQ(g.receiverName, w.receiverName);
  EXPECT_EQ(g.date, w.date);
  EXPECT_EQ(g.text, w.text);
}

// What a forum message should have become.
struct ForumExpected {
  uint32_t number, reply;
  int section;
  std::string sectionName, heading, senderAddress, senderName, receiverAddress, receiverName;
  int32_t date;
  std::string text;
};

// Forum messages of one forum, without a time.
inline void expectForum(const std::vector<Converted>& got, const std::vector<ForumExpected>& want,
                        uint32_t forumId, const std::string& forumName) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const Converted& g = got[i];
    const ForumExpected& w = want[i];
    EXPECT_EQ(g.internal, forumId);
    EXPECT_EQ(g.forum, forumName);
    EXPECT_EQ(g.msgNumber, w.number);
    EXPECT_EQ(g.refNumber, w.reply);
    EXPECT_EQ(g.section, w.section);
    EXPECT_EQ(g.sectionName, w.sectionName);
    EXPECT_EQ(g.time, 0);
    expectParties(g, w);
  }
}

// What a mail of "Owner Mail" should have become.
struct MailExpected {
  int mailType;
  std::string heading, senderAddress, senderName, receiverAddress, receiverName;
  int32_t date, time;
  std::string text;
};

inline void expectMail(const Converted& g, const MailExpected& w) {
  EXPECT_EQ(g.internal, kMailDb);
  EXPECT_EQ(g.forum, "Owner Mail");
  EXPECT_EQ(g.refNumber, g.msgNumber);
  EXPECT_EQ(g.recipType, "TO");
  EXPECT_EQ(g.mailType, w.mailType);
  EXPECT_EQ(g.time, w.time);
  expectParties(g, w);
}

// The mails of "Owner Mail" in order.
inline void expectMails(const std::vector<Converted>& got, const std::vector<MailExpected>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    expectMail(got[i], want[i]);
  }
}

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

// `head` and lines of filler after it, ending with `lineEnd`, so that a
// source of these bytes followed by text has the text's character `cut`
// at the start of its third block.
inline std::string padToThirdBlock(const std::string& head, std::size_t cut, const std::string& lineEnd = "\r\n") {
  const std::size_t whole = 2 * vm::import::kSourceBlock;
  std::string pad = head;
  while (pad.size() + cut + 80 < whole) pad += std::string(70, 'x') + lineEnd;
  pad += std::string(whole - cut - pad.size() - lineEnd.size(), 'y') + lineEnd;
  return pad;
}

// Every NewHR record, in the file's order.
inline std::vector<Converted> convertedRecords() {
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
    TextFile.setBlockSize(rt::TextFile::kDefaultBlockSize);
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

  // The files of a capture type read as forum messages of the wizard's
  // forum "Printer Forum", or as mail of "Owner Mail".
  std::vector<Converted> forum(const std::string& type, const std::string& files) {
    ImportTargetName = "Printer Forum";
    ImportTargetKind = 1;
    return convert(type, files);
  }
  std::vector<Converted> mail(const std::string& type, const std::string& files) {
    ImportTargetName = "Owner Mail";
    ImportTargetKind = 2;
    return convert(type, files);
  }

  // The source up to and including the first `endsAfter` at or after
  // `from`, converted as forum messages; ProgressSkipped counts this
  // conversion alone.
  std::vector<Converted> forumCut(const std::string& type, const std::string& whole, std::size_t from,
                                  std::string_view endsAfter) {
    const std::size_t at = whole.find(endsAfter, from);
    EXPECT_NE(at, std::string::npos) << endsAfter;
    source("cut.txt", at == std::string::npos ? whole : whole.substr(0, at + endsAfter.size()));
    engine.reset();
    ProgressSkipped = 0;
    return forum(type, "cut.txt");
  }

  // Converts the files (";"-separated, taken last first) of the type into NewHR.
  std::vector<Converted> convert(const std::string& type, const std::string& files) {
    ImportTypeName = type;
    ImportFileNames = files;
    uint8_t unusedType = 0;
    std::string unusedA, unusedB;
    OwnAddr(OwnAddrLoad, kMailDb, unusedA, unusedType, unusedB);
    perCall.clear();
    auto counted = [this](std::string_view name) -> std::unique_ptr<vm::import::SourceReader> {
      auto reader = vm::import::readerFor(name);
      if (!reader) return nullptr;
      return std::make_unique<CountedReader>(std::move(reader), perCall);
    };
    engine = std::make_unique<vm::import::ImportEngine>(host, counted);
    engine->open();
    engine->start();
    for (int n = 0; engine->state() != vm::import::StateIdle && n < 100000; ++n) {
      if (engine->state() == vm::import::StateConvert) ++convertTicks;
      engine->tick();
    }
    return convertedRecords();
  }

  // A reader that notes the messages each continuing call converted.
  class CountedReader : public vm::import::SourceReader {
   public:
    CountedReader(std::unique_ptr<vm::import::SourceReader> inner, std::vector<int64_t>& counts)
        : inner_(std::move(inner)), counts_(&counts) {}
    vm::import::SourceShape shape() const override { return inner_->shape(); }
    vm::SourceFile& file() override { return inner_->file(); }
    bool hasFirstPass() const override { return inner_->hasFirstPass(); }
    bool checksFormat() const override { return inner_->checksFormat(); }
    bool capture() const override { return inner_->capture(); }
    uint8_t sniff() override { return inner_->sniff(); }
    uint8_t read(uint8_t& mode, vm::import::Targets& targets, uint32_t& counter, uint8_t kind,
                 double& progress) override {
      const bool continuing = mode == vm::import::ModeContinue;
      const int64_t before = vm::import::appendedMessages();
      const uint8_t done = inner_->read(mode, targets, counter, kind, progress);
      if (continuing) counts_->push_back(vm::import::appendedMessages() - before);
      return done;
    }
    int64_t records() override { return inner_->records(); }
    int nextRecord() override { return inner_->nextRecord(); }
    void convertRecord(vm::import::Targets& targets, uint32_t& counter) override {
      inner_->convertRecord(targets, counter);
    }

   private:
    std::unique_ptr<vm::import::SourceReader> inner_;
    std::vector<int64_t>* counts_;
  };

  RecordingHost host;
  std::unique_ptr<vm::import::ImportEngine> engine;
  int convertTicks = 0;
  // The messages converted by each continuing call of the last convert().
  std::vector<int64_t> perCall;
};

}  // namespace importtest
