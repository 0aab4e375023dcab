// What the message-set window decides, apart from its widgets: by the
// request it was started with (export, print, classify, status) its name,
// title, help topic, panel and actions; the export layouts of the database's
// kind with the file names each proposes; the scopes the database's kind
// shows and those the browse's current order allows; the checks before a run
// (a topic chosen, a valid date range, the question before marking the
// whole database delete); and the run itself: the worker of the action
// called one message at a time within each tick's time budget, with its
// progress, Abort and a result text that says what was done.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vmfil32/export/copyaddress.h"
#include "vmfil32/export/recodeset.h"
#include "vmfil32/store/browse_context.h"

namespace vm {
class TickBudget;
}

namespace v32 {

enum class SetPanel : uint8_t { Export, Logo, Topic, Status };

struct SetRequest {
  int32_t request;
  int event;                 // the browse's event that starts it (EvExportSet ...)
  const char* name;          // in the window registry
  const char* title;
  const char* scopeCaption;
  const char* helpTopic;
  SetPanel panel;
  uint8_t firstAction;       // the action of its option group on opening
};
// The request's row (RequestExport ... RequestStatus); export for any other.
const SetRequest& setRequest(int32_t request);
// The row of a browse's event; nullptr for any other event.
const SetRequest* setRequestOfEvent(int event);
// Every row, in request order.
std::span<const SetRequest> setRequests();

// What a Start asks first.
enum class StartCheck : uint8_t {
  Ready,
  NoTopic,         // "Selection error" / "No topic selected!"
  BadFromDate,     // "Date range filter error" / ...
  BadToDate,
  NegativeRange,
  DeleteDatabase,  // the question before the whole database is marked delete
};
struct CheckText {
  const char* caption;
  const char* text;
};
CheckText checkText(StartCheck check);

class MessageSetLogic {
 public:
  explicit MessageSetLogic(int32_t request);

  const SetRequest& request() const { return *request_; }
  uint8_t kind() const { return kind_; }
  bool mail() const;
  uint8_t action() const { return action_; }
  void setAction(uint8_t action) { action_ = action; }

  // Export layouts and names.
  const std::vector<vm::exporting::FormatChoice>& formats() const { return formats_; }
  int formatRow() const;
  int32_t format() const { return format_; }
  void chooseFormat(int row);
  std::string inBox, outBox;
  bool outBoxShown() const;
  bool inBoxPromptShown() const;
  bool hardCR() const { return hardCR_; }
  void setHardCR(bool on);
  int32_t wrapColumn() const { return wrap_; }
  void setWrapColumn(int32_t column);

  // Topic.
  uint32_t topicId = 0;
  std::string topicText;

  // Date filter.
  bool dateFilter = false;
  int32_t fromDate = 0, toDate = 0;
  void setDateFilter(bool on);

  // Scopes 1-9.
  uint8_t scope() const { return scope_; }
  void setScope(uint8_t scope) { scope_ = scope; }
  std::string scopeText(uint8_t scope) const;
  bool scopeShown(uint8_t scope) const;
  bool scopeEnabled(uint8_t scope) const;
  // The current message and the values shown beside the scopes, from the
  // browse context; a chosen scope that is no longer allowed falls back to 1.
  void readContext();
  uint32_t currentMessage() const;
  std::string shown(uint8_t scope) const;
  // The status mark of what a scope stands for (the message, its thread or
  // mail partner, its section), by which its choice is coloured; none for
  // the other scopes or when it cannot be read.
  std::optional<uint8_t> mark(uint8_t scope) const;

  StartCheck check() const;

  // The run: begin(), then tick() until it returns true (ended).
  void begin();
  bool tick(const vm::TickBudget& budget);
  void abort() { abort_ = true; }
  bool running() const { return running_; }
  bool aborted() const { return aborted_; }
  std::string progressText() const;
  // After the run: what it did; `warning` the one summary of records it
  // could not change (empty when none).
  std::string resultText() const;
  std::string warningText() const;

 private:
  void readMail();
  void readMessage();
  uint8_t work(uint8_t phase);
  void storeFormat() const;

  const SetRequest* request_;
  uint8_t kind_;
  uint8_t action_;
  uint8_t scope_ = 1;
  std::vector<vm::exporting::FormatChoice> formats_;
  int32_t format_ = 0;
  bool hardCR_ = false;
  int32_t wrap_ = 78;
  ContextGroup ctx_;
  MailContextGroup mailCtx_;
  ContextGroup savedCtx_;
  MailContextGroup savedMailCtx_;
  std::string shown_[10];
  std::optional<uint8_t> marks_[10];
  uint8_t step_ = 0;
  bool done_ = false, abort_ = false, aborted_ = false, running_ = false;
};

}  // namespace v32
