// The reader of the article stores of browser-based newsreaders: "IE News"
// and "Outlook Express News" stores, whose binary index records (a byte
// 0xBC, and 22 bytes on the "<" of a Message-ID followed by NUL-terminated
// fields: Message-ID, subject, sender and, when present, references, one
// field passed over and the newsgroup with its article number) stand among
// the articles' text, and "Netscape News" stores, which hold the text
// alone. Every article is a newsgroup article; what its text lacks is
// taken from its index record.
//
// An article starts at a capital letter that begins "From:" or "Date:", or
// "Newsg", "Subje" or "Messa" with a colon within the next 50 characters.
// It ends when its body has one line more than its "Lines:" value (the
// empty line that ends the header counts as the first), at an index record
// or article start while it has exactly that many, or at six NUL bytes.
// Lines end with CR LF (or LF alone); NUL bytes inside them are dropped.
// No new article is looked for in the last bytes of a file, but the article
// in hand is read to the file's end; an index record is read wherever its
// fields end within the file. An index record whose fields break off or run
// longer than 400 characters is abandoned; the file is then reported as
// damaged once it is read, and its articles are taken from their own text.
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/reader.h"

namespace vm::import {

// One call of the contract on the open RawFile, for ImportTypeName.
uint8_t ReadIeNews(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);
// The same for "Netscape News" stores, whatever ImportTypeName says.
uint8_t ReadNetscapeNews(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);

}  // namespace vm::import
