/*
 * Takes a collected article from its queued lines to a record in NewHR. readArticleHeader must
 * come first: it clears the shared NHR and fills the fields, newsgroup included, that
 * storeNewsArticle then reads. The bodyStart it returns holds only while the queue is unchanged.
 */
#include "vmfil32/import/news_article.h"

#include "vmfil32/import/reader.h"
#include "vmfil32/store/import_files.h"
#include "vmfil32/store/source_files.h"

namespace vm::import {

ArticleHeader readArticleHeader(Targets& targets, LineQueue& queue, const HeaderBlock* block, uint32_t& counter,
                                std::size_t headerStart) {
  NewHR.clear();
  ArticleHeader h;
  uint8_t bodyKind = BodyPlain;
  const HeaderContext ctx = importHeaderContext(targets);
  h.kind = ParseNewsHeader(bodyKind, ctx, queue, block, h.lines, counter, h.bodyStart, headerStart, &h.form);
  return h;
}

void writeArticle(const LineQueue& queue, const ArticleHeader& header) {
  // Entries count from 1, so in a queue of 12 a bodyStart of 12 is a one-entry body and 13 is
  // none.
  NHR_MSGTEXT = header.bodyStart <= queue.size() ? ConvertMsgBody(header.form, queue, header.bodyStart, queue.size())
                                                 : std::string();
  appendMessage();
}

void storeNewsArticle(uint8_t& mode, Targets& targets, const LineQueue& queue, const ArticleHeader& header) {
  const std::string group = NHR.FOR_DESCRIPTION.clip();
  if (admitMessage(targets, KindNews, group)) {
    mode = ModeAccepted;
    NHR.SECTIONNUMBER = 1;
    NHR.SEC_DESCRIPTION = group;
    writeArticle(queue, header);
  }
  mode = ModeContinue;
}

std::unique_ptr<SourceReader> makeNewsReader(NewsReadCall read, void (*release)()) {
  StreamReaderCalls calls;
  calls.file = &RawFile;
  // The kind argument is dropped; read is captured by value because the lambda outlives this
  // function.
  calls.read = [read](uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t, double& progress) {
    return read(mode, targets, counter, progress);
  };
  calls.release = release;
  return makeStreamReader(std::move(calls));
}

}  // namespace vm::import
