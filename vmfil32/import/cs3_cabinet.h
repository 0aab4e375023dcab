// The reader of the filing cabinet of CompuServe 3.x (import type
// "CompuServe 3.x"): one large binary file that begins with "FCAB" and in
// which every stored object begins with the marker "~CS~FCR~" and runs to
// the next marker or to the end of the file. Forum messages (object type
// 2) and mail (type 9) are converted; other objects are passed over.
//
// Mode 199 checks the signature; mode 171 is a first pass that finds every
// object and notes where it lies, a bounded stretch of the file per call;
// mode 99 converts the noted objects, nine per call. Every field is read
// within its object: a message object whose fields run past its end, or
// whose text runs past the end of the file, is damaged, counted as skipped
// and named in one box when the file is done. A text length that runs past
// an object followed by another leaves a forum message without text and
// gives a mail the text kept in its list of parts.
#pragma once

#include <cstdint>
#include <memory>

#include "vmfil32/import/reader.h"

namespace vm::import {

// One call on the open RawFile of ImportFileSize bytes. Mode 199: 1 when
// the file cannot be read or is no cabinet of this type, else 0. Mode 171:
// 1 when the first pass is complete. Mode 99: 1 when the file is done.
// `progress` is the bytes consumed in the current pass.
uint8_t ReadCs3Cabinet(uint8_t& mode, Targets& targets, uint32_t& counter, double& progress);

}  // namespace vm::import
