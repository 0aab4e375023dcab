// The reader of "Gravity" article files: plain text in which articles
// follow one another without separators, each a header block, an empty
// line and its body. An article ends where a complete header block begins
// at the start of a line: header lines up to and including an empty line
// among which From, Date, Subject, Newsgroups and Message-ID all stand
// (lines that begin with a blank are not looked at). An incomplete block,
// such as a quoted header, stays text of the body. The first article of a
// file is taken even with an incomplete block. Each continuing call
// converts one article; the block read ahead waits for the next call.
// Lines end with CR LF (or LF alone). No new article is looked for in the
// last bytes of a file, but the article in hand is read to its end.
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/reader.h"

namespace vm::import {

// One call of the contract on the open RawFile of ImportFileSize bytes.
uint8_t ReadGravityNews(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);

}  // namespace vm::import
