/*
 * Turns the header of an article, mail or forum message into fields of the shared NHR record and
 * finds where the body begins. ParseNewsHeader walks the unfolded fields once; identifiers and
 * newsgroup go to NHR at once, while sender, receiver, date and subject wait in a HeaderWalk,
 * because the message kind, which decides how addresses are split, can still change at a later
 * field. After the walk a matching header block fills the gaps, the addresses are settled, and
 * BodyFormOf settles the form of the body.
 */
#include "vmfil32/formats/news_header.h"

#include <algorithm>

#include "runtime/text/upper.h"
#include "vmfil32/formats/addresses.h"
#include "vmfil32/formats/header_fields.h"
#include "vmfil32/formats/header_lines.h"
#include "vmfil32/formats/message_dates.h"
#include "vmfil32/formats/mime_header.h"
#include "vmfil32/formats/mimebody.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/store/import_files.h"

using vm::fmt::from;
using vm::fmt::sub;
using vm::fmt::trim;

namespace {

constexpr std::size_t kValueMax = 100;
// As wide as HeaderBlock::MSGID, so a longer identifier from the text is cut to the same 60
// characters before it is compared with the block's.
constexpr std::size_t kIdMax = 60;

std::string value(std::string_view text, std::size_t pos) {
  return std::string(sub(text, pos, pos + kValueMax - 1));
}

// The identifier after the last blank of a references line, or its first
// 60 characters when it holds no blank.
std::string lastIdentifier(std::string_view line) {
  // Trailing blanks go first, or rfind would stop at one of them and give an empty identifier.
  // "<a@x> <b@y> " gives "<b@y>".
  line = rt::clipped(line);
  const std::size_t blank = line.rfind(' ');
  std::string_view id = blank == std::string_view::npos ? line : line.substr(blank + 1);
  return std::string(id.substr(0, std::min(id.size(), kIdMax)));
}

// A sender value of "You": the owner, in a mail.
bool isYou(std::string_view sender) {
  // The character after "You" is looked at only when there is one; "Young" fails on its "n".
  return sender.starts_with("You") && (sender.size() == 3 || sender[3] == ' ' || sender[3] == '<');
}

// What the walk has seen so far. A flag tells that the field was there, even with an empty value;
// the flags decide whether a blank entry ends the header and whether the block may fill in.
struct HeaderWalk {
  uint8_t kind = KindMail;
  bool from = false, date = false, subject = false, to = false;
  std::string sender, dateValue, subjectValue, toValue;
  MimeHeader mime;
};

// Hands out the current number and steps on: 7 is returned and 8 is left. ParseNewsHeader reads 0
// as "none drawn", so the counter has to start above 0.
uint32_t draw(uint32_t& counter) { return counter++; }

// "Reply To:", which the walk takes as a subject, is a line of the header.
bool isReplyTo(std::string_view line) {
  return rt::toUpper(line.substr(0, std::min<std::size_t>(line.size(), 9))) == "REPLY TO:";
}

}  // namespace

std::string PickNewsgroup(std::string_view v, const HeaderContext& ctx) {
  auto cut = [](std::string_view g) { return std::string(g.substr(0, std::min(g.size(), kValueMax))); };
  const std::string_view first = v.substr(0, v.find(','));
  if (first.size() == v.size()) return cut(v);
  // For "a.b,c.d" the groups tried are "a.b" (start 0) and "c.d" (start 4); start then becomes 8,
  // past the size of 7, and the loop ends.
  for (std::size_t start = 0; start <= v.size();) {
    const std::size_t comma = std::min(v.find(',', start), v.size());
    const std::string_view group = v.substr(start, comma - start);
    if (ctx.isTargetKnown(group)) return cut(group);
    start = comma + 1;
  }
  return cut(first);
}

uint8_t ParseNewsHeader(uint8_t& bodyKind, const HeaderContext& ctx, LineQueue& queue, const HeaderBlock* blockIn,
                        int32_t& lines, uint32_t& counter, std::size_t& bodyStart, std::size_t firstLine,
                        BodyForm* form) {
  HeaderBlock block;
  bool haveBlock = blockIn != nullptr;
  if (haveBlock) block = *blockIn;
  HeaderWalk w;
  w.kind = haveBlock ? KindNews : KindMail;
  NHR.MSGNUMBER = 0;
  NHR.REFNUMBER = 0;
  lines = 0;
  bodyKind = BodyPlain;

  const std::size_t last = queue.size();
  firstLine = std::max<std::size_t>(firstLine, 1);
  std::size_t i = firstLine;
  // UnfoldField sets `next` behind the field's continuation lines, and `continue` relies on it
  // too. A break leaves i on the entry that ended the header, from which bodyStart is found.
  for (std::size_t next = 0; i <= last; i = next) {
    if (!isBlankEntry(queue[i - 1]) && !IsHeaderEntry(queue, i, firstLine) && !isReplyTo(tqText(queue[i - 1])))
      break;  // the first line of the text
    const std::string field = UnfoldField(queue, i, last, next);
    const std::string_view text = field;
    // Capitals serve only to recognise the field name; values are taken from `text`, in their own
    // case.
    const std::string up = rt::toUpper(text.substr(0, std::min<std::size_t>(text.size(), 100)));
    if (up.starts_with("NEWSGROUPS:")) {
      NHR.FOR_DESCRIPTION = PickNewsgroup(trim(from(text, 12)), ctx);
      w.kind = KindNews;
    } else if (up.starts_with("MESSAGE-ID:")) {
      const std::string_view idField = trim(from(text, 12));
      const std::string id(idField.substr(0, std::min(idField.size(), kIdMax)));
      if (id.empty()) continue;  // a blank field names no article
      NHR.MSGNUMBER = draw(counter);
      ctx.messageId(id, NHR.MSGNUMBER);
      // Another identifier means the block belongs to a different article, so nothing is filled
      // from it. The kind stays as it is.
      if (haveBlock && block.MSGID.clipped() != id) haveBlock = false;
    } else if (up.starts_with("REFERENCES:") || up.starts_with("IN-REPLY-TO:")) {
      const std::string id = lastIdentifier(from(text, up.starts_with("REFERENCES:") ? 12 : 13));
      if (id.empty()) continue;
      NHR.REFNUMBER = draw(counter);
      ctx.messageId(id, NHR.REFNUMBER);
    } else if (up.starts_with("CONTENT-")) {
      ReadMimeField(text, w.mime);
    } else if (up.starts_with("LINES:")) {
      if (text.size() > 8) lines = int32_t(vm::fmt::leadingNumber(from(text, 8)));
    } else if (up.starts_with("FROM:")) {
      w.sender = value(text, 6);
      w.from = true;
    } else if (up.starts_with("DATE:")) {
      w.dateValue = value(text, 6);
      w.date = true;
    } else if (up.starts_with("SUBJ:")) {
      w.subjectValue = value(text, 6);
      w.subject = true;
    } else if (up.starts_with("SUBJE")) {
      if (up.starts_with("SUBJECT:")) {
        w.subjectValue = value(text, 9);
        if (i == firstLine && blockIn == nullptr) w.kind = KindForum;  // an article with a block stays one
      }
      w.subject = true;
    } else if (up.starts_with("REPLY")) {
      if (up.starts_with("REPLY TO:") && w.kind != KindNews) w.subjectValue = value(text, 10);
      w.subject = true;
    } else if (sub(up, 1, 5).find_first_not_of(' ') == std::string_view::npos) {
      // A blank entry that comes too early, such as one before the first field of a mail, is
      // passed over and the walk goes on.
      if (rt::clipped(text).empty() &&
          (w.kind == KindNews || (w.from && w.date && w.subject) || w.to))
        break;
    } else if (up.starts_with("TO:")) {
      w.toValue = value(text, 4);
      // Counts only once the first line has made this a forum message.
      w.to = true;
    } else if (up.starts_with("FM:") && w.kind == KindForum) {
      w.sender = value(text, 4);
      w.from = true;
    }
  }

  // Runs after the whole walk, so that a field of the text takes precedence over the block's
  // wherever it stands.
  if (w.kind == KindNews && haveBlock) {
    if (NHR.MSGNUMBER == 0 && !block.MSGID.blank()) {
      NHR.MSGNUMBER = draw(counter);
      ctx.messageId(block.MSGID.clipped(), NHR.MSGNUMBER);
    }
    if (NHR.REFNUMBER == 0 && !block.REFERENCES.blank()) {
      NHR.REFNUMBER = draw(counter);
      ctx.messageId(lastIdentifier(block.REFERENCES.clipped()), NHR.REFNUMBER);
    }
    if (NHR.FOR_DESCRIPTION.blank() && !block.NEWSGROUPS.blank())
      NHR.FOR_DESCRIPTION = PickNewsgroup(block.NEWSGROUPS.clipped(), ctx);
    if (!w.subject && !block.SUBJECT.blank()) w.subjectValue = block.SUBJECT.clip();
    if (!w.from && !block.SENDER.blank()) w.sender = block.SENDER.clip();
  }

  // The header ended at entry i (past the queue: there is no body); the
  // body starts at the first non-blank entry from there.
  bodyStart = i;
  while (bodyStart <= last && isBlankEntry(queue[bodyStart - 1])) ++bodyStart;

  if (w.date) ParseHeaderDate(w.dateValue);
  NHR.HEADING = StripRe(w.subjectValue);

  // Articles carry internet addresses whatever the source, so the forum split is left to mail and
  // forum messages of other sources.
  const bool internetOnly = w.kind == KindNews || ctx.source.internetAddresses;
  const std::string sender(vm::fmt::trimLeft(w.sender));
  if (w.kind == KindMail && isYou(sender)) {
    NHR.MAILTYPE = 2;
    NHR.S_CISADRESS = ctx.ownerAddressLower();
    NHR.S_NAME = ctx.ownerName;
  } else if (internetOnly) {
    SplitAddress(RoleSender, sender);
  } else {
    SplitForumAddress(RoleSender, w.kind, sender, ctx);
  }

  if (w.kind == KindNews) {
    NHR.R_CISADRESS = "Unknown";
    // REFNUMBER may come from the block, so this test has to follow the filling above.
    NHR.R_NAME = NHR.REFNUMBER != 0 ? "Unknown" : "All";
  } else if (w.to) {
    const std::string receiver = receiverValue(w.toValue);
    if (ctx.source.internetAddresses) {
      SplitAddress(RoleReceiver, receiver);
    } else {
      SplitForumAddress(RoleReceiver, w.kind, receiver, ctx);
    }
  } else {
    NHR.R_CISADRESS = ctx.ownerAddressLower();
    NHR.R_NAME = ctx.ownerName;
  }

  // Comes last because it may mark entries of the queue as removed, and needs both the finished
  // w.mime and bodyStart.
  const BodyForm kept = BodyFormOf(w.mime, queue, last, bodyStart);
  bodyKind = kept.kind;
  if (form) *form = kept;
  return w.kind;
}
