#include "vmfil32/wordindex/phrase_filter.h"

#include "runtime/records/transaction.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/wordindex/phrase.h"

namespace {

// How long the reads wait for another user's write before they go on without
// their transaction.
constexpr int kReadSeconds = 1;

bool matches(const PhraseWordQ& phrase, std::string_view text) {
  return MatchPhraseWords(phrase, text.data(), static_cast<int32_t>(text.size()));
}

// Whether the subject of the message in the text buffer holds the phrase.
bool subjectMatches(const PhraseWordQ& phrase, uint32_t id, bool mail) {
  if (mail) {
    MAI.MAILID = id;
    return Mail.get(MAI_IdKey) == 0 && matches(phrase, MAI.SUBJECT.clipped());
  }
  MSG.MSGNUMBER = id;
  if (MsgNmbr.get(MSG_IdKey) != 0) return false;
  THR.THREADNUMBER = uint32_t{MSG.THREADNUMBER};
  return Threads.get(THR_ThreadKey) == 0 && matches(phrase, THR.HEADING());
}

}  // namespace

void PhraseFilter(const PhraseWordQ& phrase, SearchResultQ& results, int32_t databaseType) {
  const bool mail = databaseType == 2;
  if (mail)
    OP_CLOSE(OpOpenShared, FnMsgText, FnMail);
  else
    OP_CLOSE(OpOpenShared, FnMsgText, FnMsgNmbr, FnThreads);
  {
    // The candidates' texts and headers in one read transaction.
    const rt::ReadTransaction reads(mail ? std::vector<rt::RecordFile*>{&MsgText, &Mail}
                                         : std::vector<rt::RecordFile*>{&MsgText, &MsgNmbr, &Threads},
                                    kReadSeconds);
    std::erase_if(results, [&](const SearchResultEntry& candidate) {
      const uint32_t id = candidate.SYSID;
      TXT.MSGNUMBER = id;
      if (MsgText.get(TXT_IdKey) != 0) return true;
      return !(subjectMatches(phrase, id, mail) || matches(phrase, TXT_MsgText));
    });
  }
  if (mail)
    OP_CLOSE(OpCloseCounted, FnMsgText, FnMail);
  else
    OP_CLOSE(OpCloseCounted, FnMsgText, FnMsgNmbr, FnThreads);
  if (results.empty()) rt::ui::message("No documents contain the phrase. Sorry!", "Try again");
}
