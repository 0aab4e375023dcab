/*
 * Holds what a browse does alike for every kind of message: opening and closing its files,
 * colouring rows, counting all headers and finding a word or topic by identifier. The constructor
 * leaves either all files of the kind open or none, and the destructor closes them by the same
 * flag. countAll starts a count and stores a callback; countCame collects the number and runs that
 * callback once. The word and topic lookups go through the shared record buffers and overwrite
 * what these held.
 */
#include "vellam32/browse/browsecore.h"

#include <algorithm>
#include <cstring>

#include "vellam32/frame/dbselection.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/windowsettings.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {
namespace {

// A stored 0 reads as not configured, so 0 itself can never be chosen as a colour.
int32_t configured(uint8_t item, int32_t fallback) {
  int32_t value = vm::configuredValue(item);
  return value == 0 ? fallback : value;
}

}  // namespace

BrowseLogic::BrowseLogic(const BrowseKindTable& kind, rt::ui::ListEngine* engine)
    : kind_(kind),
      own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()) {
  OP_CLOSE(OpDeleteFile, FnSearch);
  for (int i = 0; i < kind_.fileCount && filesOpen_; ++i) {
    OP_CLOSE(OpOpenShared, kind_.files[i]);
    // With a refusal at i = 2 the inner loop closes files 1 and 0 and leaves i at -1; the cleared
    // flag, not i, then ends the outer loop.
    if (!vm::openRefused()) continue;
    filesOpen_ = false;  // all or none
    while (i-- > 0) OP_CLOSE(OpCloseCounted, kind_.files[i]);
  }
  keepColor_ = configured(CfgKeepColor, 8388608);
  deleteColor_ = configured(CfgDeleteColor, 255);
  QObject::connect(list_, &rt::ui::ListEngine::pageFilled, [this] { settle(); });
}

BrowseLogic::~BrowseLogic() {
  allCount_.reset();  // its thread ends before the files close
  // The engine may belong to the caller and outlive this object, while the connected lambda holds
  // `this`. The null receiver drops every connection to pageFilled on this engine.
  QObject::disconnect(list_, &rt::ui::ListEngine::pageFilled, nullptr, nullptr);
  list_->clear();
  if (!filesOpen_) return;
  for (int i = 0; i < kind_.fileCount; ++i) OP_CLOSE(OpCloseCounted, kind_.files[i]);
}

std::string BrowseLogic::prompt() const {
  return kind_.validTab(tab()) ? kind_.tab(tab()).prompt : "";
}

void BrowseLogic::refreshMarks() {
  Forums.clear();
  FOR.ID = Mem.ForumNumber;
  if (Forums.get(FOR_ForumKey) == 0) Mem.ForumCheck = FOR.DUMMY;
  list_->refresh();
}

void BrowseLogic::colourRow(rt::ui::ListRow& row, uint8_t mark) const {
  row.colors.assign(list_->columns().size(), markColors(mark, keepColor_, deleteColor_));
}

uint32_t BrowseLogic::records(rt::RecordFile& file) const {
  return static_cast<uint32_t>(std::max<int64_t>(file.records(), 0));
}

// A count of a million headers reads every page of an index: half a second
// with a cold cache, which the window does not wait for.
void BrowseLogic::countAll(std::function<void(uint32_t)> then) {
  allCount_ = std::make_unique<rt::RecordCount>(*kind_.headers);
  afterCount_ = std::move(then);
  // afterCount_ has to be set by now, because a count already finished runs the callback inside
  // this call.
  countCame(false);
}

bool BrowseLogic::countCame(bool wait) {
  if (!allCount_) return true;
  if (!allCount_->await([wait] { return wait; })) return false;
  const auto all = static_cast<uint32_t>(std::max<int64_t>(allCount_->finish(), 0));
  allCount_.reset();
  // Count and callback are emptied before the call, so `then` may itself start a new countAll
  // without losing it.
  const std::function<void(uint32_t)> then = std::move(afterCount_);
  afterCount_ = nullptr;
  then(all);
  return true;
}

std::string shownPersonName(const std::string& last, const std::string& first,
                            const std::string& address) {
  std::string s;
  const std::string l = rt::clip(last), f = rt::clip(first), a = rt::clip(address);
  if (l.empty())
    s = a;
  else if (f.empty())
    s = l + " " + a;
  else
    s = l + "," + f + " " + a;
  if (s.size() > 95) s.resize(95);
  return s;
}

NamedCount indexedWordOf(uint32_t wordId) {
  NamedCount n;
  WordList.clear();
  WOR.WORDID = static_cast<int32_t>(wordId);
  if (wordId != 0 && WordList.get(WOR_by_WordId) == 0) {
    n.name = WOR.THEWORD.clip();
    n.count = static_cast<uint32_t>(std::max(int32_t{WOR.WORDCOUNT}, int32_t{0}));
  }
  return n;
}

NamedCount topicOf(uint32_t topicId) {
  NamedCount n;
  if (topicId == 0) return n;
  Codes.clear();
  COD.TYPE = CodeTopic;
  rt::Cursor c(Codes, &COD_ClassKey);
  c.seek(Codes.buffer());
  rt::Row row;
  CodesRecord topic;
  while (c.next(row) == 0 && row.image.size() >= sizeof topic) {
    std::memcpy(static_cast<void*>(&topic), row.image.data(), sizeof topic);
    // The seek starts at the first topic, so a row of another type means that no topic has this
    // identifier.
    if (topic.TYPE != CodeTopic) break;
    if (topic.ID != topicId) continue;
    n.name = topic.INDEX.clip();
    n.count = topic.COUNT;
    break;
  }
  return n;
}

}  // namespace v32
