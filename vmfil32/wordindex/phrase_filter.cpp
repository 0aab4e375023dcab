#include "vmfil32/wordindex/phrase_filter.h"

#include <memory>

#include "runtime/records/threadreads.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/wordindex/phrase.h"
#include "vmfil32/wordindex/wordscan.h"

namespace {

// Candidates a thread tests at least: each costs a read of its text and a
// scan of it, some tens of microseconds.
constexpr size_t kPerSlice = 256;
constexpr unsigned kMostThreads = 8;

// The files of a reader, by their index in it.
constexpr size_t kTexts = 0, kHeaders = 1, kThreads = 2;

bool matches(const vm::PhraseMatch& phrase, std::string_view text) {
  return phrase.in(text.data(), static_cast<int32_t>(text.size()));
}

// Whether the candidate stays: its text can be read, and its subject (a
// mail's subject, a forum or newsgroup message's thread heading) or its text
// holds the phrase. A failed read counts as a missing record.
bool holdsPhrase(rt::StoreReader& reader, const vm::PhraseMatch& phrase, uint32_t id, bool mail,
                 rt::Row& text, rt::Row& header, rt::Row& thread) {
  MsgTextRecord t{};
  t.MSGNUMBER = id;
  if (reader.getRecord(kTexts, TXT_IdKey, t, text, true) != 0) return false;
  if (mail) {
    MailRecord h{};
    h.MAILID = id;
    if (reader.getRecord(kHeaders, MAI_IdKey, h, header) == 0 && matches(phrase, h.SUBJECT.clipped())) return true;
  } else {
    MsgNmbrRecord h{};
    h.MSGNUMBER = id;
    ThreadsRecord th{};
    if (reader.getRecord(kHeaders, MSG_IdKey, h, header) == 0) {
      th.THREADNUMBER = h.THREADNUMBER;
      if (reader.getRecord(kThreads, THR_ThreadKey, th, thread) == 0 && matches(phrase, th.HEADING())) return true;
    }
  }
  return !text.memos.empty() && matches(phrase, vm::words::clipped(text.memos[0]));
}

}  // namespace

void PhraseFilter(const PhraseWordQ& phrase, SearchResultQ& results, int32_t databaseType,
                  unsigned threads) {
  const unsigned most = threads ? threads : kMostThreads;
  const bool mail = databaseType == 2;
  if (mail)
    OP_CLOSE(OpOpenShared, FnMsgText, FnMail);
  else
    OP_CLOSE(OpOpenShared, FnMsgText, FnMsgNmbr, FnThreads);
  {
    // The candidates are read and tested in slices, each by a thread of its
    // own on a read-only connection of its own, in one read transaction.
    const std::vector<const rt::RecordFile*> files =
        mail ? std::vector<const rt::RecordFile*>{&MsgText, &Mail}
             : std::vector<const rt::RecordFile*>{&MsgText, &MsgNmbr, &Threads};
    std::vector<std::unique_ptr<rt::StoreReader>> readers;
    for (unsigned i = 0; i < most; ++i) readers.push_back(std::make_unique<rt::StoreReader>(files));
    std::vector<char> keep(results.size(), 0);
    const vm::PhraseMatch match(phrase);
    rt::inSlices(results.size(), kPerSlice, most, [&](size_t slice, size_t from, size_t to) {
      rt::StoreReader& reader = *readers[slice];
      reader.begin();  // without it each read takes its own read lock
      rt::Row text, header, thread;
      for (size_t i = from; i < to; ++i)
        keep[i] = holdsPhrase(reader, match, results[i].SYSID, mail, text, header, thread) ? 1 : 0;
      reader.end();
    });
    size_t kept = 0;
    for (size_t i = 0; i < results.size(); ++i)
      if (keep[i]) results[kept++] = results[i];
    results.resize(kept);
  }
  if (mail)
    OP_CLOSE(OpCloseCounted, FnMsgText, FnMail);
  else
    OP_CLOSE(OpCloseCounted, FnMsgText, FnMsgNmbr, FnThreads);
  if (results.empty()) rt::ui::message("No documents contain the phrase. Sorry!", "Try again");
}
