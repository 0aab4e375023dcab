// What the headers of a source type are like, as the header parsers take
// it from the import in hand (the type's row of the import type table).
#pragma once

struct SourceHeaders {
  // Senders and receivers are internet addresses only, never forum
  // addresses (the newsreaders).
  bool internetAddresses = false;
  // Dates are read in the Pegasus form (ParseHeaderDate's `pegasus`).
  bool pegasusDates = false;
};
