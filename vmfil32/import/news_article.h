// What the readers of news files share: the header of a collected article
// read into NHR (ParseNewsHeader, with the import's header context), and a
// newsgroup article admitted for its newsgroup and written to NewHR with
// the text its body declares (ConvertMsgBody). The readers differ only in
// how they find an article and collect its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/formats/news_header.h"
#include "vmfil32/import/reader.h"
#include "vmfil32/import/targets.h"

namespace vm::import {

// What the header of a collected message says.
struct ArticleHeader {
  uint8_t kind = 0;           // MessageKind
  BodyForm form;              // the body's kind, transfer encoding and charset
  std::size_t bodyStart = 0;  // the body's first entry (past the queue: no body)
  int32_t lines = 0;          // the "Lines:" value, 0 without one
};

// NHR cleared and the header that begins at entry `headerStart` read into
// it; `block` (may be null) supplies what the text lacks.
ArticleHeader readArticleHeader(Targets& targets, LineQueue& queue, const HeaderBlock* block, uint32_t& counter,
                                std::size_t headerStart);

// The message's text (empty when the queue ends before its body) into
// NHR_MSGTEXT, and the record appended to NewHR.
void writeArticle(const LineQueue& queue, const ArticleHeader& header);

// A newsgroup article: skipped (and counted) unless newsgroup articles are
// imported and its newsgroup (NHR.FOR_DESCRIPTION) passes the target and
// skip rules; else section 1, named by the group's first 30 characters,
// and written. `mode` goes through the states of the contract to 99.
void storeNewsArticle(uint8_t& mode, Targets& targets, const LineQueue& queue, const ArticleHeader& header);

// The source reader of a news type over the raw source file: `read` is its
// call of the contract, `release` frees what it holds between files.
using NewsReadCall = uint8_t (*)(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);
std::unique_ptr<SourceReader> makeNewsReader(NewsReadCall read, void (*release)());

// One call of the contract on a news reader's state: the first call
// (mode 199) prepares it, every further call converts a batch and is true
// at the end of the source.
template <class Reader>
uint8_t newsReaderCall(Reader& reader, uint8_t& mode, Targets& targets, uint32_t& counter, double& progress) {
  if (mode != ModeFirstCall) return reader.call(mode, targets, counter, progress);
  reader.prepare();
  progress = 0;
  mode = ModeContinue;
  return ReaderMore;
}

}  // namespace vm::import
