/*
 * Turns the values of one message into the finished header lines of a forum, newsgroup, mail or
 * clipboard layout, and cuts long text lines to a width. The header builders take their content
 * from HeaderValues, put dates and times together from the small form functions and names from
 * addressOf, and return the lines in output order. Nothing is kept between calls. The date forms
 * have to accept day number 0, because a builder may compose a date text before the date is
 * tested.
 */
#include "vmfil32/export/export_layouts.h"

#include <algorithm>
#include <cstdio>

#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "vmfil32/formats/forum_address.h"

namespace vm::exporting {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string number(uint32_t n) { return std::to_string(n); }

// The remainder keeps a year to its last two digits: 1996 gives "96" and 2005 gives "05". A
// one-digit value gets a leading zero.
std::string twoDigits(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

std::string cut100(std::string s) {
  if (s.size() > 100) s.resize(100);
  return s;
}

}  // namespace

// An address that already holds an @ goes back untouched, commas included. Otherwise only the
// first comma is replaced: with period set, 70000,123 becomes 70000.123 before the domain is
// added.
std::string internetAddress(std::string address, bool period) {
  if (address.find('@') != std::string::npos) return address;
  if (std::size_t comma = address.find(','); period && comma != std::string::npos) address[comma] = '.';
  return address + "@" + std::string(kForumServiceDomain);
}

// Keeps s at the start of the rest and emits a piece for as long as more than w characters remain.
// With width 10, "aaaa bbbbbbb" (12 characters) has no blank at index 9, finds one at index 4 and
// gives "aaaa" and "bbbbbbb". An empty line gives one empty entry, so the result has at least one
// line.
std::vector<std::string> wrapLine(std::string_view line, int32_t width) {
  // The floor of 3 keeps w - 2 at 1 or more, so that a hard cut moves s forward. A negative width
  // would otherwise become a huge unsigned number.
  const std::size_t w = static_cast<std::size_t>(width < 3 ? 3 : width);
  // The look-ahead after a break relies on this clipping: the last character is then no blank, so
  // piece[blank + 2] is read only when it exists.
  const std::string_view piece = rt::clipped(line);
  std::vector<std::string> out;
  std::size_t s = 0;
  while (piece.size() - s > w) {
    std::size_t blank = std::string_view::npos;
    // A blank in this column gives the longest line a break can give, w - 1 characters, so it is
    // tried before the search.
    if (piece[s + w - 1] == ' ') {
      out.emplace_back(rt::clipped(piece.substr(s, w - 1)));
      blank = s + w - 1;
    } else {
      // p is compared before it is lowered, so the search runs from s + w - 2 down to s itself and
      // also works when s is 0.
      for (std::size_t p = s + w - 2 + 1; p-- > s;)
        if (piece[p] == ' ') {
          blank = p;
          break;
        }
      // A word too long for the line is cut after w - 2 characters: with width 10, twelve letters
      // give pieces of 8 and 4. No blank is used up here, so the skip after a break must not run.
      if (blank == std::string_view::npos) {
        out.emplace_back(piece.substr(s, w - 2));
        s += w - 2;
        continue;
      }
      out.emplace_back(rt::clipped(piece.substr(s, blank - s)));
    }
    // One blank after the break goes with it when a word follows.
    s = piece[blank + 1] == ' ' && piece[blank + 2] != ' ' ? blank + 2 : blank + 1;
  }
  out.emplace_back(piece.substr(s));
  return out;
}

// The range test covers whatever month calendarDate gives for a day number that is no date, so the
// index stays within the table.
std::string monthName(int32_t date) {
  const rt::Ymd d = rt::calendarDate(date);
  return d.month >= 1 && d.month <= 12 ? kMonths[d.month - 1] : "";
}
// The table starts with Sunday, so rt::weekday has to give 0 for Sunday through 6 for Saturday.
std::string weekdayName(int32_t date) { return date > 0 ? kWeekdays[rt::weekday(date)] : ""; }
std::string dayZero(int32_t date) { return date > 0 ? twoDigits(rt::calendarDate(date).day) : ""; }
std::string dayBlank(int32_t date) {
  if (date <= 0) return {};
  const int day = rt::calendarDate(date).day;
  return (day < 10 ? " " : "") + std::to_string(day);
}
std::string yearText(int32_t date) { return date > 0 ? std::to_string(rt::calendarDate(date).year) : ""; }
std::string shortDate(int32_t date) {
  if (date <= 0) return std::string(9, ' ');
  return dayZero(date) + "-" + monthName(date) + "-" + twoDigits(rt::calendarDate(date).year);
}
std::string longDate(int32_t date) {
  if (date <= 0) return std::string(11, ' ');
  return dayBlank(date) + "-" + monthName(date) + "-" + yearText(date);
}

namespace {

// A mailbox separator line: "From ???@???" (no address known), then the
// date in the layout's form; without a date it ends there.
std::string separatorLine(int32_t date, const std::string& when) {
  return date > 0 ? "From ???@??? " + when : "From ???@???";
}

// A time to the second, hundredths rounded up: an import keeps a time that
// had seconds as its minute and one hundredth, which is written as its
// minute and one second and so reads back as it was.
rt::Hms wholeSeconds(int32_t time) {
  constexpr int32_t kLastSecond = 8639900;  // 23:59:59
  const int32_t t = time > 0 ? time : 0;
  // The upper bound catches the end of the day: 8639950 would round up to 8640000, which is
  // 24:00:00, and is written as 23:59:59 instead. A time of 1 becomes 100, one second, and 0 stays
  // midnight.
  return rt::clockParts(std::min((t + 99) / 100 * 100, kLastSecond));
}

}  // namespace

// A one-digit hour has a blank before it, so that the time keeps its
// columns in a mailbox's separator line, where Eudora's reader looks for it.
std::string timeText(int32_t time) {
  const rt::Hms t = wholeSeconds(time);
  return (t.hour < 10 ? " " : "") + std::to_string(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}
std::string timeZeros(int32_t time) {
  const rt::Hms t = wholeSeconds(time);
  return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

// The @ in the address tells an internet address from a member number. The TAPCIS and OzWin forms
// put INTERNET: before the former and leave the latter as it is. The cut to 100 characters is made
// on the finished text, name and address together.
std::string addressOf(const Party& p, AddressForm form) {
  const bool internet = p.address.find('@') != std::string::npos;
  // A first name without a last name counts as no name.
  const std::string name = p.last.empty() ? "" : p.first.empty() ? p.last : p.first + " " + p.last;
  const std::string& a = p.address;
  const char bar = '\xB3';
  switch (form) {
    case AddressForm::Forum:
      return cut100(name.empty() ? a : name + " " + a);
    case AddressForm::News:
    case AddressForm::MailInternet: {
      // Mail turns the comma of a member number into a period and news keeps it; the two forms
      // share everything else.
      const std::string addr = internetAddress(a, form == AddressForm::MailInternet);
      return cut100(name.empty() ? "<" + addr + ">" : name + " <" + addr + ">");
    }
    case AddressForm::MailTapcis:
      if (!internet) return cut100(name.empty() ? a : name + " " + a);
      return cut100(name.empty() ? "INTERNET:" + a : name + " > INTERNET:" + a);
    case AddressForm::OzWinTo:
      if (!internet) return cut100(name.empty() ? a : name + " " + a);
      return cut100(name.empty() ? ">INTERNET:" + a : name + " >INTERNET:" + a);
    case AddressForm::OzWinFrom:
      // The bar is written even when there is no name, so the address part has one before it in
      // either case.
      return cut100(name + bar + (internet ? ">INTERNET:" : "") + a);
  }
  // Reached only by a value outside the enumeration, since each form returns from the switch.
  return {};
}

// A format other than OzWin gets the TAPCIS lines. The reply link has a different place in each:
// OzWin carries it in the Par: column of the last line, TAPCIS before the subject, as in "Sb:
// #1234-Subject". The time is a fixed 00:00:00; v.time is not used.
std::vector<std::string> forumHeader(const HeaderValues& v, int32_t format) {
  std::vector<std::string> h;
  const std::string section = number(v.sectionNumber) + "/" + v.sectionName;
  const std::string from = addressOf(v.from, AddressForm::Forum);
  const std::string to = addressOf(v.to, AddressForm::Forum);
  if (format == FormatOzWin) {
    h.push_back("#: " + number(v.number) + " S" + section + "  (CIS:" + v.database + ")");
    h.push_back("    " + shortDate(v.date) + " 00:00:00 ");
    h.push_back("Sb: " + v.subject);
    h.push_back("Fm: " + from);
    h.push_back("To: " + to);
    std::string parent = v.replyTo ? number(v.replyTo) : "";
    // Padding keeps Chd: in its column. A 32-bit number has at most 10 digits, so the resize to 11
    // cannot cut it, and a message without a parent gets 11 blanks.
    parent.resize(11, ' ');
    h.push_back("Replies:      TID:           Par:" + parent + "Chd:           Sib:");
  } else {
    h.push_back("#: " + number(v.number) + " S" + section + "  [" + v.database + "]");
    h.push_back("    " + shortDate(v.date) + " 00:00:00 ");
    h.push_back("Sb: " + (v.replyTo ? "#" + number(v.replyTo) + "-" : std::string()) + v.subject);
    h.push_back("Fm: " + from);
    h.push_back("To: " + to);
  }
  return h;
}

std::vector<std::string> newsHeader(const HeaderValues& v) {
  std::vector<std::string> h;
  // The date text is built before separatorLine tests the date, so its parts must cope with day
  // number 0; the text is then dropped.
  h.push_back(separatorLine(v.date, weekdayName(v.date) + " " + monthName(v.date) + " " + dayBlank(v.date) +
                                        " 00:00:00 " + yearText(v.date)));
  h.push_back("From: " + addressOf(v.from, AddressForm::News));
  h.push_back("Newsgroups: " + v.database);
  h.push_back(v.date > 0 ? "Date: " + longDate(v.date) + " 00:00:00 " : "Date:");
  h.push_back("Subject: " + v.subject);
  h.push_back("Message-ID: " + v.messageId);
  // The line depends on replyTo alone; an empty referenceId still gives the keyword.
  if (v.replyTo) h.push_back("References: " + v.referenceId);
  return h;
}

// The direction matters for Eudora and OzWin only; the other layouts write the same lines for
// both. The order of the lines is part of each layout and differs even between Eudora's two boxes.
std::vector<std::string> mailHeader(const HeaderValues& v, int32_t format, MailDirection direction) {
  std::vector<std::string> h;
  const int32_t d = v.date;
  // Without a date the line keeps its keyword (it tells an in-box mail in
  // Eudora's layout) and no value.
  const std::string dateLine = d > 0 ? "Date: " + weekdayName(d) + ", " + dayBlank(d) + " " + monthName(d) + " " +
                                           yearText(d) + " " + timeText(v.time)
                                     : "Date:";
  switch (format) {
    case FormatEudora:
    case FormatUnix: {
      const std::string from = addressOf(v.from, AddressForm::MailInternet);
      const std::string to = addressOf(v.to, AddressForm::MailInternet);
      if (format == FormatUnix) {
        h = {"From: " + from, dateLine, "Subject: " + v.subject, "To: " + to};
      } else if (direction == OutBox) {
        // There is no Date line here, as that would mark the mail as in-box. The date stands only
        // in the separator line, with a zero before a one-digit day where the in-box form has a
        // blank.
        h = {separatorLine(d, weekdayName(d) + " " + monthName(d) + " " + dayZero(d) + " " + timeText(v.time) +
                                  " " + yearText(d)),
             "To: " + to, "From: " + from, "Subject: " + v.subject};
      } else {
        h = {separatorLine(d, weekdayName(d) + " " + monthName(d) + " " + dayBlank(d) + " " + timeText(v.time) +
                                  " " + yearText(d)),
             dateLine, "From: " + from, "To: " + to, "Subject: " + v.subject};
      }
      break;
    }
    case FormatOzWin:
      if (direction == OutBox) {
        h = {"Date:  " + shortDate(d) + " " + timeZeros(v.time) + "  MsgID: OUTBOX",
             "MgTo:  " + addressOf(v.to, AddressForm::OzWinTo), "Subj:  " + v.subject};
      } else {
        // Without a date shortDate gives nine blanks, so the time and what follows keep their
        // columns. The receiver appears only as an address, without the name.
        h = {"Date:  " + shortDate(d) + " " + timeZeros(v.time) + "  MsgID:             ToID: " +
                 v.to.address,
             "From:  " + addressOf(v.from, AddressForm::OzWinFrom), "Subj:  " + v.subject,
             "Chrg:          Imp:        Sens:        Receipt:       Parts:"};
      }
      break;
    // Takes TAPCIS and any unknown format value, so a mail does not end up without a header.
    default:
      h = {"#: " + number(v.number) + " S0/CompuServe Mail  [MAIL]",
           "    " + shortDate(d) + "  " + timeZeros(v.time), "Sb: " + v.subject,
           "Fm: " + addressOf(v.from, AddressForm::MailTapcis),
           "To: " + addressOf(v.to, AddressForm::MailTapcis)};
      break;
  }
  return h;
}

// The result has six lines whether or not the message is a reply, since the reply link goes into
// the MsgNo line.
std::vector<std::string> forumClipHeader(const HeaderValues& v) {
  std::string msgNo = "MsgNo: " + number(v.number);
  if (v.replyTo) msgNo += " (reply to " + number(v.replyTo) + ")";
  return {"Subject: " + v.subject,
          "From: " + addressOf(v.from, AddressForm::Forum),
          "To: " + addressOf(v.to, AddressForm::Forum),
          "Date: " + shortDate(v.date),
          "Forum: " + v.database + "/" + twoDigits(v.sectionNumber) + " " + v.sectionName,
          msgNo};
}

// Each line starts with a blank, unlike in newsHeader, and the separator line is left out. The
// date and References rules are the same.
std::vector<std::string> newsClipHeader(const HeaderValues& v) {
  std::vector<std::string> h = {" From: " + addressOf(v.from, AddressForm::News),
                                " Newsgroups: " + v.database,
                                v.date > 0 ? " Date: " + longDate(v.date) + " 00:00:00 " : " Date:",
                                " Subject: " + v.subject,
                                " Message-ID: " + v.messageId};
  if (v.replyTo) h.push_back(" References: " + v.referenceId);
  return h;
}

}  // namespace vm::exporting
