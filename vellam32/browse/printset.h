// The print worker of the message-set window: every message of a set
// printed as a report, a band of the message's header fields (by the kind
// of database) and then its text line by line, lines of 100 characters or
// more wrapped at 99. The title of the report heads every page.
//
// It runs in phases like the export writer (open, next, close), one message
// a call, over the same set walk and date filter; the pages go to the
// printer when the run ends, also when it is aborted (the pages so far). A
// text is printed whole, over as many pages as it takes. Where the pages
// go is asked once at the start of a run: the print dialog for a user (a
// file printed to lies in the temporary directory, printfile_dialog.h), a
// PDF file in tests (setPrinterSource). One run at a time in the process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPrinter;

// Returns 1 when the run has ended (its pages sent), 0 while more messages
// may follow. `action` is not used.
uint8_t PrintMessageSet(uint8_t action, uint8_t scope, uint8_t phase, uint32_t messageId,
                        std::optional<int32_t> toDate = std::nullopt,
                        std::optional<int32_t> fromDate = std::nullopt,
                        std::optional<uint8_t> dateFilter = std::nullopt);

// The messages printed by the current or last run, and whether it was
// cancelled at the printer's choice (nothing printed then).
int32_t PrintMessageSetCount();
bool PrintMessageSetCancelled();
// Whether the printer (or its file) could not be used: reported, nothing printed.
bool PrintMessageSetFailed();

namespace v32 {

// Gives the printer of a run, or nullptr when the user cancels. The default
// shows the print dialog.
using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
void setPrinterSource(PrinterSource source);  // empty: the dialog again

// The lines one message text is printed in: one empty line, then each piece
// up to a CR LF (and a last piece without one), trailing blanks removed; a
// piece of 100 or more characters wrapped to lines of at most 98.
std::vector<std::string> printedLines(const std::string& text);

}  // namespace v32
