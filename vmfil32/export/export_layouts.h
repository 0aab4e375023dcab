// The pieces of the message export layouts: the wrap rule of exported text,
// the date and time forms, the address forms of each layout and the header
// lines of forum, newsgroup and mail messages. Pure functions over values;
// the writer (copymsg.h) reads the records and puts the lines out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vm::exporting {

// ExportFormat.
enum ExportFormat : int32_t {
  FormatTapcis = 1,
  FormatEudora = 2,
  FormatUnix = 3,
  FormatOzWin = 4,
};

// Direction of a mail in the export: in-box (received) or out-box (sent by
// the database's owner).
enum MailDirection : uint8_t {
  InBox = 1,
  OutBox = 2,
};

// An address as the internet layouts give it: an internet address as it is;
// a member number with the forum service's domain after it, its first comma
// turned into a period when `period`.
std::string internetAddress(std::string address, bool period);

// Cuts one line (without its line end) into lines of at most width - 1
// characters, breaking at blanks where there are some; the last line holds
// what remains (at most `width` characters). Lines keep no trailing blanks;
// no other character is dropped.
std::vector<std::string> wrapLine(std::string_view line, int32_t width);

// Date and time forms; dates are day numbers, times hundredths after midnight.
// Day number 0 is no date: the short and long dates are blanks of their
// width (the capture layouts read their columns), the parts are empty, and
// the header lines leave the date out ("Date:" with no value; a separator
// line ends after "From ???@???").
std::string shortDate(int32_t date);     // "07-Jul-96"
std::string longDate(int32_t date);      // " 7-Jul-1996"
std::string weekdayName(int32_t date);   // "Sun"
std::string monthName(int32_t date);     // "Jul"
std::string dayBlank(int32_t date);      // " 7"
std::string dayZero(int32_t date);       // "07"
std::string yearText(int32_t date);      // "1996"
std::string timeText(int32_t time);      // " 9:05:00" (hundredths rounded up to the second)
std::string timeZeros(int32_t time);     // "09:05:00"

// A person as the address forms see it (each value without trailing blanks).
struct Party {
  std::string last, first, address;
};

// The address forms (at most 100 characters each).
enum class AddressForm {
  Forum,        // forum messages
  News,         // newsgroup articles
  MailInternet, // mail in Eudora and Unix RFC822
  MailTapcis,   // mail in TAPCIS
  OzWinTo,      // receiver of an out-box mail in OzWin II
  OzWinFrom,    // sender of an in-box mail in OzWin II
};
std::string addressOf(const Party& p, AddressForm form);

// What the headers show of one message.
struct HeaderValues {
  uint32_t number = 0;     // message number or mail id
  uint32_t replyTo = 0;    // forum and newsgroup: the message it replies to
  int32_t date = 0, time = 0;
  std::string subject;     // thread heading or mail subject
  Party from, to;
  std::string database;    // the database's description
  uint8_t sectionNumber = 0;
  std::string sectionName;
  std::string messageId, referenceId;  // newsgroup message-ID strings
};

// The header lines of each layout (each without its line end).
std::vector<std::string> forumHeader(const HeaderValues& v, int32_t format);
std::vector<std::string> newsHeader(const HeaderValues& v);
std::vector<std::string> mailHeader(const HeaderValues& v, int32_t format, MailDirection direction);
// The headers of the clipboard quote of a forum message and a newsgroup article
// (a mail gets its mailHeader).
std::vector<std::string> forumClipHeader(const HeaderValues& v);
std::vector<std::string> newsClipHeader(const HeaderValues& v);

}  // namespace vm::exporting
