/*
 * Feeds a list engine with the topics of Codes, keeps their number, and recounts their
 * attachments. The engine calls back for each record it reads, and the row is built from COD.
 * Adding, renaming and deleting go through COD and the global request and response of the topic
 * form, after which the list is filled again from the buffer or refreshed. The recount works on
 * its own cursor and needs no list.
 */
#include "vmfil32/forms/topic_list.h"

#include <algorithm>
#include <cstring>

#include "runtime/records/error.h"
#include "runtime/text/cp1252.h"
#include "runtime/ui/message.h"
#include "vmfil32/forms/topic_form.h"
#include "vmfil32/forms/topic_form_window.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/locator.h"
#include "vmfil32/store/recordops.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/topic_lookup.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {
namespace {

constexpr size_t kLocatorLength = 40;

// The key image of the topics' range of COD_ClassKey.
std::string topicRange() {
  // Only TYPE is set, because the users of this image compare one key part; the zeros behind it do
  // not narrow the range.
  CodesRecord r{};
  r.TYPE = CodeTopic;
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

}  // namespace

// With an engine given, that one is borrowed; without one, own_ makes it. own_ is declared before
// list_, which reads it here.
TopicListLogic::TopicListLogic(rt::ui::ListEngine* engine)
    : own_(engine ? nullptr : std::make_unique<rt::ui::ListEngine>()),
      list_(engine ? engine : own_.get()) {
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  list_->setColumns({ListColumn{QStringLiteral("Topic"), 62, Picture::text(40)},
                     ListColumn{QStringLiteral("Indexes"), 45, Picture::number(6), right, left}});
  rt::ui::ListSource source;
  source.file = &Codes;
  source.key = &COD_ClassKey;
  source.rangeParts = 1;
  source.range = topicRange();
  source.fill = [this](rt::ui::ListRow& row) { return fillRow(row); };
  list_->setSource(std::move(source));
  countTopics();
}

// A borrowed engine can outlive this object, and the fill callback given to it holds this.
TopicListLogic::~TopicListLogic() { list_->clear(); }

void TopicListLogic::countTopics() {
  topics_ = 0;
  rt::Cursor c(Codes, &COD_ClassKey);
  const std::string range = topicRange();
  // Starts at the first topic; the single equal part ends the walk where TYPE changes.
  c.seek(range.data());
  c.setEqualParts(1);
  c.setWithMemos(false);
  rt::Row row;
  while (c.next(row) == rt::NoError) ++topics_;
}

std::string TopicListLogic::title() const {
  return " " + Mem.Description.clip() + " Topics [" + std::to_string(topics_) + "]";
}

rt::ui::Fill TopicListLogic::fillRow(rt::ui::ListRow& row) {
  if (COD.TYPE != CodeTopic) return rt::ui::Fill::Outside;
  row.cells = {COD.INDEX.clip(), int64_t{COD.COUNT}};
  row.colors.assign(2, rt::ui::CellColors{});
  // Kept apart from the cells so that selected() can give the ID, which is not shown.
  row.data = TopicRowData{COD.ID, COD.COUNT};
  return rt::ui::Fill::Take;
}

void TopicListLogic::openAt(const std::string& name) {
  // Clears what an earlier record left, so that only type and name decide where the page starts.
  Codes.clear();
  COD.TYPE = CodeTopic;
  COD.INDEX = name;
  list_->fillFromBuffer();
  if (list_->rows() == 0) list_->fillLast();  // past the last topic: the last page
}

bool TopicListLogic::typeAhead(int32_t keyCode) {
  // A step of 0 means the key was not for the locator, and the list stays where it is.
  if (IncrementStep(keyCode, kLocatorLength, locator_) == 0) return false;
  openAt(locator_);
  return true;
}

const TopicRowData* TopicListLogic::selected() const {
  const rt::ui::ListRow* row = list_->selected();
  // The pointer leads into the row itself, so it is good only as long as the list keeps that row.
  return row ? std::any_cast<TopicRowData>(&row->data) : nullptr;
}

bool TopicListLogic::take() {
  const rt::ui::ListRow* row = list_->selected();
  // Reads the record afresh, since COD may stand on another one by now; the form copies COD when
  // it opens.
  return row && Codes.getPosition(row->position) == rt::NoError && COD.TYPE == CodeTopic;
}

bool TopicListLogic::formOn(int32_t request) {
  GlobalRequest = request;
  UpdateTopic();
  return GlobalResponse == 1;
}

bool TopicListLogic::insert() {
  Codes.clear();
  // Must be ready before formOn(), because the form starts from COD; the proposed name appears in
  // its field.
  COD.TYPE = CodeTopic;
  COD.INDEX = proposed_;
  if (!formOn(RequestInsert)) return false;
  ++topics_;
  list_->fillAtBuffer();  // on the new topic
  return true;
}

bool TopicListLogic::change() {
  if (!take() || !formOn(RequestChange)) return false;
  list_->fillAtBuffer();  // the renamed topic may stand elsewhere now
  return true;
}

bool TopicListLogic::remove() {
  if (!take() || !formOn(RequestDelete)) return false;
  // The number is kept by steps rather than recounted, and stops at 0 as setTopics() may have set
  // it lower than the list.
  if (topics_ > 0) --topics_;
  list_->refresh();
  return true;
}

}  // namespace vm

int64_t RecountTopicIndexes() {
  const bool locked = Codes.lock(5) == rt::NoError;
  int64_t topics = 0;
  rt::Cursor c(Codes, &COD_ClassKey);
  const std::string range = vm::topicRange();
  c.seek(range.data());
  c.setEqualParts(1);
  c.setWithMemos(false);
  rt::Row row;
  // Without the lock the walk still counts the topics, but the test below passes over the writing.
  while (c.next(row) == rt::NoError) {
    ++topics;
    CodesRecord topic{};
    // Copies no more than either side holds; a shorter image leaves the rest of the record zero.
    std::memcpy(static_cast<void*>(&topic), row.image.data(), std::min(row.image.size(), sizeof topic));
    const uint32_t attached = TopicLinks(topic.ID);
    // With COUNT 7 and 5 attachments found, 5 is written; with 5 and 5 the topic is skipped.
    if (!locked || attached == topic.COUNT) continue;
    // Loads the whole record into COD, so that the write changes nothing but the count.
    if (Codes.getPosition(row.position) != rt::NoError) continue;
    COD.COUNT = attached;
    UppDat(Codes, UpdPut, UpdRelease);
  }
  if (locked) Codes.unlock();
  return topics;
}
