// Made-up messages for the benchmarks of the storing pass and the merge: a
// reader that converts `count` mails or forum messages, 500 a call, each
// with a text of about 700 characters, senders from a pool of 2000 persons
// and, for every tenth mail, two carbon copies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "vmfil32/formats/import_context.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/import/request.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/source_files.h"

namespace bench {

inline std::string body(uint32_t i) {
  std::string t = "Message " + std::to_string(i) + "\r\n";
  while (t.size() < 700) t += "The quick brown fox jumps over the lazy dog " + std::to_string(i % 97) + ".\r\n";
  return t;
}

// Writes `count` made-up messages of one kind, 500 a call.
class SyntheticReader : public vm::import::SourceReader {
 public:
  // Messages first + 1 to first + count; the owner's side of a mail is
  // the owner of mail database `target`.
  SyntheticReader(char kind, uint32_t count, std::string target, uint32_t first = 0,
                  std::string owner = "Owen Owner", std::string ownerAddress = "owen@home.org")
      : kind_(kind), count_(count), target_(std::move(target)), first_(first),
        owner_(std::move(owner)), ownerAddress_(std::move(ownerAddress)) {}
  vm::import::SourceShape shape() const override { return vm::import::SourceShape::Stream; }
  vm::SourceFile& file() override { return RawFile; }
  uint8_t read(uint8_t& mode, vm::import::Targets& targets, uint32_t& counter, uint8_t,
               double& progress) override {
    using namespace vm::import;
    if (mode == ModeFirstCall) return ReaderMore;
    for (int n = 0; n < 500 && next_ < count_; ++n) write(first_ + ++next_, targets, counter);
    mode = ModeContinue;
    progress = static_cast<double>(ImportFileSize) * next_ / count_;
    return next_ >= count_ ? ReaderDone : ReaderMore;
  }

 private:
  void write(uint32_t i, vm::import::Targets& targets, uint32_t& counter) {
    using namespace vm::import;
    NewHR.clear();
    const uint32_t who = (i * 7919u) % 2000u;
    const std::string name = "Pat Person" + std::to_string(who);
    const std::string address = "p" + std::to_string(who) + "@example.com";
    if (kind_ == 'M') {
      if (!admitMessage(targets, KindMail, target_)) return;
      numberMail(counter);
      const bool sent = i % 2 == 0;
      NHR.MAILTYPE = sent ? 2 : 1;
      NHR.S_NAME = sent ? owner_ : name;
      NHR.S_CISADRESS = sent ? ownerAddress_ : address;
      NHR.R_NAME = sent ? name : owner_;
      NHR.R_CISADRESS = sent ? address : ownerAddress_;
      NHR.RECIPTYPE = "TO";
      NHR.HEADING = "Subject " + std::to_string(i % 20000);
      if (i % 10 == 0) {
        appendRecipient(NHR.REFNUMBER, "Cy Copy", "cy@example.com", "CC");
        appendRecipient(NHR.REFNUMBER, "Di Copy", "di@example.com", "CC");
      }
    } else {
      if (!admitMessage(targets, KindForum, target_, i)) return;
      NHR.MSGNUMBER = i;
      NHR.REFNUMBER = i % 3 == 0 && i > 10 ? i - 7 : 0;
      NHR.SECTIONNUMBER = static_cast<uint8_t>(1 + i % 20);
      NHR.SEC_DESCRIPTION = "Section " + std::to_string(1 + i % 20);
      NHR.HEADING = std::to_string((i * 31u) % 10000u) + " thread heading";
      NHR.S_NAME = name;
      NHR.S_CISADRESS = address;
      NHR.R_NAME = "All";
    }
    NHR.FOR_DESCRIPTION = target_;
    NHR.DATE = 80000 + static_cast<int32_t>(i / 50);
    NHR.TIME = static_cast<int32_t>((i * 104729u) % 8640000u);
    NHR_MSGTEXT = body(i);
    appendMessage();
  }

  char kind_;
  uint32_t count_, next_ = 0;
  std::string target_;
  uint32_t first_;
  std::string owner_, ownerAddress_;
};

// The program directory `home` with its data and temporary directories, the
// database list and the control file open, the settings loaded, and an
// import request of one small source file for the reader above.
inline void syntheticImport(const std::string& home) {
  for (const char* d : {"CFG", "data", "TEMP", "src"}) std::filesystem::create_directories(home + "/" + d);
  Mem.Net = home;
  Mem.FileDir = home + "/data";
  Mem.TempDir = home + "/TEMP";
  std::ofstream(home + "/src/source.txt") << std::string(1000, 'x');
  OP_CLOSE(OpOpenShared, FnForums, FnControl);
  int32_t v = 0;
  std::string t;
  Konfig(KonfigLoad1, 0, v, t);
  ImportTypeName = "Unix Mail";
  ImportMethod = SelectFiles;
  ImportDirectory = home + "/src";
  ImportFileNames = "source.txt";
  ImportMailMsg = ImportForumMsg = ImportNewsgroupMsg = 1;
}

}  // namespace bench
