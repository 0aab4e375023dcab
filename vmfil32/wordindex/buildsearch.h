// The professional search of a message browse: the " Professional Search "
// window over the word index of the active database. The browse keeps the
// queues and the state between calls; the call returns when the window
// closes, GlobalResponse 1 after a search ran, 2 when it was cancelled.
#pragma once

#include <cstdint>

#include "vmfil32/wordindex/search_queues.h"

// Database type: 2 for a mail database, 1 for forum and newsgroup databases.
void BUILDSEARCH(ProSearchQueues& queues, int32_t databaseType);
