// The header of a mailbox message into the NHR record buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vmfil32/formats/import_context.h"
#include "vmfil32/formats/linequeue.h"

// Reads the header from entry firstLine to the first blank entry: "From:",
// "Date:" (for the source type "Pegasus" without its weekday), "Subject:"
// and "To:" into NHR (heading without "RE:", addresses split as internet
// addresses), the content type into bodyKind (1 HTML, 2 enriched text, the
// MIME part kept for a multipart body other than multipart/digest), and
// bodyStart the entry after the blank one. The mail is then classified by
// ctx: sent (NHR.MAILTYPE 2, the sender named as the owner) or received (1,
// the receiver named as the owner). False, with nothing classified, for a
// message with a "Newsgroups:" line and for a multipart message whose
// boundary was not found.
bool ParseMailHeader(uint8_t& bodyKind, const HeaderContext& ctx, LineQueue& queue, std::size_t firstLine,
                     std::size_t& bodyStart);
