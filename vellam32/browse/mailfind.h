// The standard text search without a screen: the logic of the windows
// MailFind (for the mail browse) and FindText (for the forum and newsgroup
// browse). It walks the record file and key of the browse's current tab from
// one end of its view, a batch of records a timer tick, tests each message
// of the date range for the search text of SearchState in its subject (and
// text), and at the first hit tells the browse which message to show. The
// next Next goes on after the hit; at the end of the view the scan starts
// over.
//
// The walk reads through cursors of its own, so the record buffers the
// browse works with stay as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/records/recordfile.h"
#include "vellam32/browse/browsekind.h"
#include "vmfil32/store/browse_context.h"

namespace v32 {

enum class SearchKind : uint8_t { Mail, Forum };

enum SearchScope : uint8_t { ScopeSubjectAndText = 1, ScopeSubjectOnly = 2 };
enum SearchDirection : uint8_t { DirectionForward = 1, DirectionBackward = 2 };
enum SearchRun : uint8_t { RunOpened = 0, RunIdle = 1, RunScanning = 2 };
enum SearchHit : uint8_t { HitNone = 0, HitSubject = 1, HitText = 2 };

// The progress bar: shown or removed, its range and position.
struct SearchProgress {
  bool shown = false;
  int16_t range = 0;
  int32_t position = 0;
};

class StandardSearch {
 public:
  // Opens the files, sets the date range (the oldest message's date to
  // today), fetches the browse context and positions at the start of its
  // view. Match case and whole words are switched off.
  explicit StandardSearch(SearchKind kind);
  ~StandardSearch();
  StandardSearch(const StandardSearch&) = delete;
  StandardSearch& operator=(const StandardSearch&) = delete;

  SearchKind kind() const { return kind_; }
  // The table of the browse kind whose views it walks.
  const BrowseKindTable& table() const {
    return kind_ == SearchKind::Mail ? kMailBrowse : kForumBrowse;
  }
  const char* name() const { return table().findTool; }
  const char* browseName() const { return table().registeredName; }

  uint8_t runState() const { return run_; }
  bool ended() const { return ended_; }
  uint8_t hitCode() const { return hit_; }
  int32_t batchSize() const { return batch_; }
  const SearchProgress& progress() const { return progress_; }
  // The tab of the view being walked (the stored context's).
  uint8_t tab() const;

  uint8_t scope() const { return scope_; }
  void setScope(uint8_t scope);
  uint8_t direction() const { return direction_; }
  // A change of direction starts the scan again at the other end.
  void setDirection(uint8_t direction);
  int32_t dateFrom() const { return from_; }
  int32_t dateTo() const { return to_; }
  int32_t initialDateFrom() const { return from0_; }
  int32_t initialDateTo() const { return to0_; }
  // An accepted date entry; the scan goes on where it stands.
  void setDateFrom(int32_t day);
  void setDateTo(int32_t day);
  bool datesUnchanged() const { return datesUnchanged_; }

  // Next: false, doing nothing, while the search text is empty; else the
  // scan runs from here on (EvSearchBusy posted to the browse).
  bool next();

  enum class Step { Idle, Working, Hit, EndOfView };
  // One timer tick: at most the batch size plus one records read.
  Step tick();
  // The whole seconds since the scan was started by Next.
  int32_t seconds() const;
  // The window closes: the scan stops, the browse gets EvSearchDone and
  // EvSearchClosed.
  void close();

  // Called whenever the progress bar is to be redrawn, rebuilt or removed.
  void setProgressChanged(std::function<void()> changed) { progressChanged_ = std::move(changed); }

 private:
  enum class Rows : uint8_t { Header, Topic, Search, Word };
  struct Header {
    bool found = false;
    uint32_t id = 0;
    int32_t date = 0;
    uint32_t thread = 0;
    std::string subject;
  };
  uint8_t stopwatchSlot() const { return kind_ == SearchKind::Mail ? 5 : 4; }
  void fetchContext(MailContextGroup& mail, ContextGroup& forum) const;
  uint32_t currentMessage() const;
  uint32_t viewTotal() const;
  bool sameView(const MailContextGroup& mail, const ContextGroup& forum) const;
  bool dateTab() const;
  void reset();
  void position();
  void rebuildProgress();
  void advanceProgress();
  bool readHeader(const rt::Row& row, Header& h);
  bool matches(const Header& h);
  void endOfView();
  void post(int event) const;

  SearchKind kind_;
  MailContextGroup mail_;
  ContextGroup forum_;
  uint8_t run_ = RunOpened;
  bool ended_ = false;
  uint8_t hit_ = HitNone;
  uint8_t scope_ = ScopeSubjectAndText;
  uint8_t direction_ = DirectionForward;
  int32_t from_ = 0, to_ = 0, from0_ = 0, to0_ = 0;
  bool datesUnchanged_ = true;
  int32_t batch_ = 10;
  uint32_t currentAtNext_ = 0;
  uint32_t resultsAtReset_ = 0;  // searchResultsStored() when the scan was last reset

  // The walk.
  rt::RecordFile* file_ = nullptr;
  Rows rows_ = Rows::Header;
  bool emptyView_ = false;
  std::unique_ptr<rt::Cursor> cursor_;
  std::string text_;  // the text buffer

  SearchProgress progress_;
  int32_t divisor_ = 1;
  double accumulated_ = 0;
  uint32_t sinceDrawn_ = 0;
  std::function<void()> progressChanged_;
  bool closed_ = false;
};

// Into `image` (a record image of `file`): the key parts of `key` from
// `fromPart` on set to the value that sorts first (`first`) or last in the
// key's order, so that a cursor seeking the image starts before or after
// every record that shares the parts in front.
void setKeyExtremes(const rt::RecordFile& file, const rt::Key& key, std::string& image,
                    int fromPart, bool first);

}  // namespace v32
