// The cabinet readers called directly, file after file, as the import
// engine calls them: the temporary files, the targets and the owner of
// the mail database "Owner Mail" (400002, Owner@Example.com, with the
// alternative address me@home.example) set up once, beside the forum
// "PRINTF" (400010). What the calls wrote is read back and cleared with
// take() and takeCopies().
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/vmfil32/import/cabinet_writer.h"
#include "tests/vmfil32/import/reader_fixture.h"
#include "vmfil32/import/cim_cabinet.h"
#include "vmfil32/import/cs3_cabinet.h"
#include "vmfil32/import/support.h"
#include "vmfil32/store/source_files.h"

namespace importtest {

inline constexpr uint32_t kForumDb = 400010;

// A forum record as one line: numbers, forum, section, heading and persons.
inline std::string forumLine(const Converted& c) {
  return std::to_string(c.internal) + ": " + std::to_string(c.msgNumber) + " re " + std::to_string(c.refNumber) +
         " | " + c.forum + " " + std::to_string(c.section) + " " + c.sectionName + " | " + c.heading + " | " +
         c.senderName + " <" + c.senderAddress + "> | " + c.receiverName + " <" + c.receiverAddress + ">";
}

// One TempCC row.
struct Copy {
  uint32_t mailId = 0;
  std::string name, address, type;
  bool operator==(const Copy&) const = default;
};

class CabinetCall : public ReaderRun {
 protected:
  void SetUp() override {
    ReaderRun::SetUp();
    storetest::addForumsRow(kForumDb, "PRINTF", 7, 1);
    ASSERT_EQ(ImportOpenTemp(OpenTempPrepare), 1);
    vm::import::resetAppendedMessages();
    ASSERT_EQ(TargetReg(TargetLoad, targets), 1);
    std::string a, b;
    uint8_t r = 0;
    OwnAddr(OwnAddrLoad, kMailDb, a, r, b);
  }
  void TearDown() override {
    RawFile.close();
    TargetReg(TargetEmpty, targets);
    ReaderRun::TearDown();
  }

  // The bytes as the open source, named "in.msg".
  void openSource(const std::string& bytes) {
    RawFile.close();
    source("in.msg", bytes);
    ASSERT_EQ(RawFile.open(root + "/src/in.msg"), 0);
    ImportFileSize = static_cast<uint32_t>(bytes.size());
    ProgressSource = "in.msg";
  }

  // The NewHR records written since the last take().
  std::vector<Converted> take() {
    NewHR.flush();
    std::vector<Converted> all = convertedRecords();
    std::vector<Converted> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(taken_, all.size())), all.end());
    taken_ = all.size();
    return out;
  }
  // The TempCC rows written since the last takeCopies().
  std::vector<Copy> takeCopies() {
    TempCC.flush();
    std::vector<Copy> out;
    std::size_t n = 0;
    TempCC.set();
    while (TempCC.next() == 0)
      if (++n > copiesTaken_) out.push_back({CCT.MAILID, CCT.R_NAME.clip(), CCT.R_CISADRESS.clip(), CCT.RECIPTYPE.clip()});
    copiesTaken_ = n;
    return out;
  }
  // The number of NewHR records written since the last call; the last of
  // them stays in NHR and NHR_MSGTEXT. Cheaper than take() in long loops.
  int64_t written() {
    const int64_t n = vm::import::appendedMessages();
    const int64_t delta = n - writtenMark_;
    writtenMark_ = n;
    return delta;
  }

  // A forum message of PRINTF that an earlier import stored.
  void importedBefore(uint32_t number) {
    SaveFile.clear();
    IMP.FORUMNUMBER = kForumDb;
    IMP.MSGNUMBER = number;
    ASSERT_EQ(SaveFile.add(), 0);
  }

  uint8_t readCim(const std::string& bytes) {
    openSource(bytes);
    return vm::import::ReadCimCabinet(targets, counter);
  }

  // The calls of one CompuServe 3.x file, mode after mode; false when mode
  // 199 refused it or a pass did not end.
  struct Cs3Calls {
    bool accepted = false;
    int firstPass = 0, conversion = 0;
  };
  Cs3Calls readCs3(const std::string& bytes) {
    openSource(bytes);
    Cs3Calls calls;
    double progress = 0;
    uint8_t mode = vm::import::ModeFirstCall;
    if (vm::import::ReadCs3Cabinet(mode, targets, counter, progress) == vm::import::ReaderDone) return calls;
    do {
      mode = vm::import::ModeFirstPass;
      ++calls.firstPass;
    } while (vm::import::ReadCs3Cabinet(mode, targets, counter, progress) != vm::import::ReaderDone &&
             calls.firstPass < 100000);
    do {
      mode = vm::import::ModeContinue;
      ++calls.conversion;
    } while (vm::import::ReadCs3Cabinet(mode, targets, counter, progress) != vm::import::ReaderDone &&
             calls.conversion < 100000);
    calls.accepted = true;
    return calls;
  }

  vm::import::Targets targets;
  uint32_t counter = 300000;

 private:
  std::size_t taken_ = 0, copiesTaken_ = 0;
  int64_t writtenMark_ = 0;
};

}  // namespace importtest
