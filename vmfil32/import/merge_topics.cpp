#include "vmfil32/import/merge_topics.h"

#include <cstring>
#include <map>
#include <utility>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "vmfil32/import/jobframe.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/recordops.h"

namespace vm::import {

namespace {

enum Phase : uint8_t { PhaseTopics, PhaseLinks, PhaseDates, PhaseDone };

// The target's files of the links: Codes, SIndex and where the merged
// messages stand.
std::vector<int> linkFiles(uint8_t kind) {
  switch (kind) {
    case KindMail: return {FnCodes, FnSIndex, FnMail};
    case KindNewsgroup: return {FnCodes, FnSIndex, FnMsgNmbr, FnMsgString};
    default: return {FnCodes, FnSIndex, FnMsgNmbr};
  }
}

bool storedHeader(uint8_t kind, uint32_t number) {
  if (kind == KindMail) {
    Mail.clear();
    MAI.MAILID = number;
    return Mail.get(MAI_IdKey) == rt::NoError;
  }
  MsgNmbr.clear();
  MSG.MSGNUMBER = number;
  return MsgNmbr.get(MSG_IdKey) == rt::NoError;
}

}  // namespace

struct TopicCarry::Impl {
  uint8_t kind = 0;
  std::vector<CodesRecord> topics;
  std::vector<MergeLink> links;
  std::map<uint32_t, uint32_t> topicOf;  // source topic -> target topic
  std::map<uint32_t, uint32_t> counts;   // target topic -> links added
  std::vector<int> files;
  JobFrame frame;
  Phase phase = PhaseTopics;
  std::size_t next = 0;
  std::size_t added = 0;

  bool openFrame() { return frame.open({&Codes, &SIndex}); }

  // The target's topic of this ID into COD.
  static bool topicById(uint32_t id) {
    rt::Cursor c(Codes, nullptr);
    c.setWithMemos(false);
    rt::Row row;
    while (c.next(row) == rt::NoError) {
      std::memcpy(&COD, row.image.data(), sizeof COD);
      if (COD.ID == id) return true;
    }
    return false;
  }

  // The target's topic of a source topic: the one of its type and name,
  // else the one of its ID, else the source's added with its ID (IDs are
  // unique across databases).
  bool mapTopic(const CodesRecord& t) {
    Codes.clear();
    COD.TYPE = t.TYPE;
    COD.INDEX = t.INDEX;
    if (Codes.get(COD_ClassKey) == rt::NoError || topicById(t.ID)) {
      topicOf[uint32_t{t.ID}] = COD.ID;
      return true;
    }
    COD = t;
    COD.COUNT = 0;
    if (!UppDat(Codes, UpdAdd, UpdRollback)) return false;
    frame.changedOne();
    topicOf[uint32_t{t.ID}] = t.ID;
    return true;
  }

  // Where the merged message of NewHR number `n` stands in the target; 0
  // when it is not there. A newsgroup article is found by its Message-ID.
  uint32_t targetNumber(uint32_t n) {
    if (kind == KindNewsgroup) {
      TempID.clear();
      TID.MSGNUMBER = n;
      if (TempID.get(TID_IDKEY) != rt::NoError) return 0;
      MsgString.clear();
      MST.IDSTRING = TID.IDSTRING;
      if (MsgString.get(MST_IDStringKey) != rt::NoError) return 0;
      n = MST.MSGNUMBER;
    }
    return storedHeader(kind, n) ? n : 0;
  }

  bool link(const MergeLink& l) {
    auto topic = topicOf.find(l.topic);
    if (topic == topicOf.end()) return true;  // a link to a topic the source lacks
    const uint32_t number = targetNumber(l.number);
    if (number == 0) return true;
    SIndex.clear();
    SIN.ID = topic->second;
    SIN.MSGNUMBER = number;
    if (SIndex.get(SIN_IdKey) == rt::NoError) return true;
    SIndex.clear();
    SIN.ID = topic->second;
    SIN.MSGNUMBER = number;
    if (!UppDat(SIndex, UpdAdd, UpdRollback)) return false;
    frame.changedOne();
    ++counts[topic->second];
    ++added;
    return true;
  }

  // Every topic of the target: its date and time cleared, its count grown
  // by the links added.
  bool clearDates() {
    std::vector<int64_t> positions;
    rt::Cursor c(Codes, nullptr);
    c.setWithMemos(false);
    rt::Row row;
    while (c.next(row) == rt::NoError) positions.push_back(row.position);
    for (const int64_t pos : positions) {
      if (Codes.getPosition(pos) != rt::NoError) continue;
      COD.DATE = 0;
      COD.TIME = 0;
      if (auto it = counts.find(uint32_t{COD.ID}); it != counts.end()) COD.COUNT = COD.COUNT + it->second;
      if (!UppDat(Codes, UpdPut, UpdRollback)) return false;
      frame.changedOne();
    }
    return true;
  }

  uint8_t step(const TickBudget& budget) {
    if (files.empty()) {
      files = linkFiles(kind);
      for (int n : files) OP_CLOSE(OpOpenShared, n);
    }
    if (!openFrame()) return TopicsFailed;
    if (phase == PhaseTopics) {
      for (const CodesRecord& t : topics)
        if (!mapTopic(t)) return TopicsFailed;
      phase = PhaseLinks;
    }
    // At least one batch a tick, then more while the budget lasts.
    for (bool first = true; phase == PhaseLinks && (first || !budget.spent()); first = false) {
      for (int i = 0; i < 100 && next < links.size(); ++i)
        if (!link(links[next++])) return TopicsFailed;
      if (next >= links.size()) phase = PhaseDates;
      if (!frame.commitWhenFull() || !openFrame()) return TopicsFailed;
    }
    if (phase == PhaseDates) {
      if (!clearDates()) return TopicsFailed;
      phase = PhaseDone;
    }
    if (!frame.commit()) return TopicsFailed;
    if (phase != PhaseDone) return TopicsMore;
    closeFiles();
    return TopicsDone;
  }

  void closeFiles() {
    for (int n : files) OP_CLOSE(OpCloseCounted, n);
    files.clear();
  }
};

TopicCarry::TopicCarry(uint8_t kind, std::vector<CodesRecord> topics,
                         std::vector<MergeLink> links)
    : d_(std::make_unique<Impl>()) {
  d_->kind = kind;
  d_->topics = std::move(topics);
  d_->links = std::move(links);
}

TopicCarry::~TopicCarry() { close(); }

uint8_t TopicCarry::step(const TickBudget& budget) {
  const uint8_t r = d_->step(budget);
  if (r == TopicsFailed) close();
  return r;
}

void TopicCarry::commit() { d_->frame.commit(); }

void TopicCarry::close() {
  d_->frame.commit();
  d_->closeFiles();
}

std::size_t TopicCarry::added() const { return d_->added; }

}  // namespace vm::import
