// The header of a newsgroup article (or of the mail and forum messages that
// news files also hold): message identifiers with their numbers and reply
// links, the newsgroup, subject, sender, receiver, date and MIME structure,
// into the NHR record buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text/str.h"
#include "vmfil32/formats/import_context.h"
#include "vmfil32/formats/linequeue.h"
#include "vmfil32/formats/mimebody.h"

#pragma pack(push, 1)
// The header fields a news store keeps in its index, for what the
// article's own text lacks.
struct HeaderBlock {
  rt::Str<60> MSGID;        // the Message-ID, angle brackets included
  rt::Str<50> SUBJECT;
  rt::Str<100> SENDER;
  rt::Str<400> REFERENCES;  // the last identifier stands last
  rt::Str<100> NEWSGROUPS;
};
#pragma pack(pop)
static_assert(sizeof(HeaderBlock) == 710);

// The first group of a comma-separated list that is a registered target
// (ctx.isTargetKnown), else the first group; groups are taken as they
// stand, blanks included. At most 100 characters.
std::string PickNewsgroup(std::string_view value, const HeaderContext& ctx);

// Parses the header that starts at entry firstLine, each field unfolded
// (UnfoldField), and returns the message kind: 3 an article ("Newsgroups:", or a header block given), 1 a forum
// message (without a block, the first line is "Subject:"), else 2 mail. Fills NHR.MSGNUMBER
// (a number drawn from `counter` at "Message-ID:"), NHR.REFNUMBER (drawn at
// each "References:" or "In-Reply-To:" for its last identifier; the last one
// stands), NHR.FOR_DESCRIPTION (the newsgroup), NHR.HEADING, the sender and
// receiver, NHR.DATE, NHR.TIME and, for mail, NHR.MAILTYPE; each drawn
// number is paired with its identifier through ctx.messageId. An article's
// receiver is "Unknown" with the name "Unknown" (a reply) or "All". The
// non-blank fields of a block whose Message-ID matches fill what the text
// lacks. The header ends at its first line that is no header line
// (IsHeaderEntry; "Reply To:" counts as one), or at a blank entry once it
// is an article's or has seen From, Date and Subject, or To. `lines` gets
// the "Lines:" value, `bodyStart` the first non-blank entry at or after
// the one that ended the header (past the queue when the header runs to
// its end), `bodyKind` the body kind
// and `form`, when given, the whole form of the body for ConvertMsgBody
// (BodyFormOf: the MIME part kept of a multipart body, its transfer
// encoding and charset).
uint8_t ParseNewsHeader(uint8_t& bodyKind, const HeaderContext& ctx, LineQueue& queue, const HeaderBlock* block,
                        int32_t& lines, uint32_t& counter, std::size_t& bodyStart, std::size_t firstLine,
                        BodyForm* form = nullptr);
