// The source side of a merge: the messages of the source database, walked
// in file order across ticks, each converted into one NewHR record for the
// target as a reader would convert it (with the carbon-copy rows of a mail
// in TempCC and the Message-IDs of a newsgroup article and of the article it
// replies to in TempID), and the source's topics with their links to the
// converted messages. The source is the current database, its files open;
// nothing of it is written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vmfil32/import/mergedef.h"
#include "vmfil32/store/topic_files.h"

namespace vm::import {

// A topic of the source attached to a converted message, by the message's
// number in NewHR.
struct MergeLink {
  uint32_t number = 0;  // NHR.MSGNUMBER
  uint32_t topic = 0;   // COD.ID in the source
};

class MergeSource {
 public:
  // `targetId` goes into NHR.INTERNAL; the owner's side of a mail takes
  // the target's name and ADDRESSTO.
  MergeSource(const MergeDefinition& definition, uint32_t targetId);
  ~MergeSource();

  // The record files of a kind's source: the kind's files, Codes and SIndex.
  static std::vector<int> files(uint8_t kind);

  // Reads the sections, topics and topic links of the source.
  void begin();
  // Converts up to n messages; mail takes its new IDs from `counter`. False
  // once every message is converted.
  bool next(int32_t n, uint32_t& counter);
  // The messages converted so far.
  double done() const;

  const std::vector<CodesRecord>& topics() const;
  const std::vector<MergeLink>& links() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace vm::import
