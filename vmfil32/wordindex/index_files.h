// The file numbers the word index opens through the file table.
#pragma once

namespace vm::words {

constexpr int kForumsFile = 2, kMsgNmbrFile = 3, kMsgTextFile = 4, kThreadsFile = 7,
              kMailFile = 13, kWordListFile = 28, kMasIdxFile = 29, kStopWordsFile = 30,
              kPurgeIdxFile = 33;

}  // namespace vm::words
