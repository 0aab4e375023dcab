// The reader of the capture texts of offline forum readers ("TAPCIS 5.x",
// "TAPCIS 6.x", "AUTOSIG", "OzWin I", "OzWin II", "OzCIS"): a run of
// messages, each a few fixed header lines followed by its text. A file
// holds forum messages or mail, never both; SniffCaptureFile tells which
// before the first batch. The batches of lines read from TextFile, the
// message walk and the writing of a message serve the other capture
// formats too, each with a CaptureFormat of what differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "vmfil32/formats/linequeue.h"
#include "vmfil32/import/capture_headers.h"
#include "vmfil32/import/reader.h"

namespace vm::import {

// What differs between the capture formats read line by line.
struct CaptureFormat {
  // The first line of a message begins with this.
  std::string_view start;
  // When set, a start line inside a message's text begins the next message
  // only when the line after it begins with this, and a batch that stops
  // at a message carries both lines over.
  std::string_view follower;
  // Lines in code page 850, converted as they are queued.
  bool oem = false;
  // The header of a message into NHR: true with the line its text begins
  // at; false when the message is skipped (and counted).
  std::function<bool(const CaptureLines& lines, Targets& targets, uint32_t& counter, int& textLine)> parse;
};

// One call of a reader of this kind on the open TextFile: mode 199 forgets
// the line queue and the lines carried over (1); mode 99 converts one batch
// (SpeedVal item 31 messages) in the format `format` gives for `kind` and
// is 1 when the file has been read to its end and no queued line is left.
// The mode byte is 99 again on return; `progress` is the bytes read so far.
uint8_t readCaptureFile(const std::function<CaptureFormat(uint8_t kind)>& format, uint8_t& mode,
                        Targets& targets, uint32_t& counter, uint8_t kind, double& progress);

// A reader of this kind as the engine calls it, through its call `read`;
// the open file is sniffed by SniffCaptureFile.
std::unique_ptr<SourceReader> makeCaptureFileReader(
    uint8_t (*read)(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind, double& progress));

// Writes the message of entries first..last of the queue: leading blank
// entries passed over; mail whose text begins with an internet header has
// its MIME part picked; the text goes into NHR_MSGTEXT and the NHR record
// is appended.
void writeCaptureMessage(LineQueue& queue, std::size_t first, std::size_t last, uint8_t kind);

// What the open TextFile holds for the import type: 1 forum messages,
// 2 mail, 0 neither (also for a type without capture files). Reads from
// the start of the file and leaves it there again. "TAPCIS 5.x", "TAPCIS
// 6.x" and "AUTOSIG" files do not tell: the kind chosen in the wizard
// (ImportTargetKind) decides once a message start is found.
uint8_t SniffCaptureFile(std::string_view typeName);

// One call on the open TextFile: mode 199 resets the reader (1); mode 99
// converts one batch (SpeedVal item 31 messages) of `kind` (1 forum, 2
// mail) and is 1 when the file has been read to its end. `progress` is the
// bytes read so far.
uint8_t ReadCaptureText(uint8_t& mode, Targets& targets, uint32_t& counter, uint8_t kind,
                        double& progress);

}  // namespace vm::import
