// The explanatory texts that the wizards, forms and tool windows show in
// their instruction boxes, by number: the Import Wizard's pages (0-6), the
// merge dialog (8), the mail database form (9), the rebuild (10), the
// directories and tasks of the preferences (11-13, 38), the indexing window
// (15), the task form (16-19), the import procedure form (20-25, 27), the
// start-up wizard (28, 29, 31, 41), the two search engines (30) and the
// word index setup wizard (32-37).
#pragma once

#include <cstdint>
#include <string>

// The text of number n (at most 2500 characters), or "" for a number that
// has none.
std::string GetMenuText(uint8_t n);
