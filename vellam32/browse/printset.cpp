/*
 * Prints a set of messages one call at a time, keeping its state in one process-wide run and one
 * set walk. The open call ends whatever run was left, begins the walk, obtains a printer and
 * creates the report. The following calls take an id from the walk, read its records into the
 * shared record buffers, build a band by the kind of database and draw it with the text. Ending
 * the run destroys the report, which finishes the pages, but leaves the count and the outcome
 * flags readable until the next open.
 */
#include "vellam32/browse/printset.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include "runtime/records/recordfile.h"
#include "runtime/text/cp1252.h"
#include "runtime/text/str.h"
#include "runtime/ui/message.h"
#include "runtime/ui/picture.h"
#include "vellam32/browse/printfile_dialog.h"
#include "vmfil32/export/copymsg.h"
#include "vmfil32/export/export_layouts.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/record_kinds.h"

using vm::exporting::Party;
using vm::exporting::SetWalk;

namespace v32 {
namespace {

constexpr int kWrapWidth = 99;
constexpr std::size_t kWrapFrom = 100;

PrinterSource& printerSource() {
  static PrinterSource source;
  return source;
}

// The print dialog, shown as the message boxes are: over the active window
// (the frame), so that the message-set window stays the active one within
// it when the dialog has gone.
std::unique_ptr<QPrinter> askPrinter() {
  // A source that gives nullptr counts as cancelled, like a rejected dialog; the dialog is not
  // tried after it.
  if (printerSource()) return printerSource()();
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  PrintFileDialog dialog(printer.get(), QApplication::activeWindow());
  rt::ui::ModalScope modal;
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer;
}

// One report: the pages of a run, headed by its title.
class Report {
 public:
  Report(std::unique_ptr<QPrinter> printer, QString title)
      : printer_(std::move(printer)), title_(std::move(title)), painter_(printer_.get()) {
    bandFont_ = QFont(QStringLiteral("Helvetica"), 10);
    textFont_ = QFont(QStringLiteral("Times New Roman"), 10);
    // The painter's origin is the corner of the printable area, not of the paper, so the rectangle
    // is kept for its size and moved to zero.
    area_ = printer_->pageLayout().paintRectPixels(printer_->resolution());
    area_.moveTo(0, 0);
    if (usable()) startPage();
  }
  ~Report() { painter_.end(); }
  // Whether the pages can be drawn (the printer or its file could be opened).
  bool usable() const { return painter_.isActive(); }
  QString where() const { return printer_->outputFileName().isEmpty() ? printer_->printerName() : printer_->outputFileName(); }

  void band(const std::vector<std::pair<std::string, std::string>>& fields) {
    line({}, bandFont_);
    for (const auto& [label, value] : fields) line(rt::toQt(label) + QLatin1Char(' ') + rt::toQt(value), bandFont_, true);
  }
  void textLine(const std::string& text) { line(rt::toQt(text), textFont_); }

 private:
  void startPage() {
    painter_.setFont(bandFont_);
    const int h = QFontMetrics(bandFont_, printer_.get()).height();
    painter_.drawText(QRect(0, 0, area_.width(), h), Qt::AlignHCenter, title_);
    // Rows begin one row height below the title: with h at 40 the title takes 0 to 39 and the
    // first row starts at 80.
    y_ = 2 * h;
  }
  void line(const QString& text, const QFont& font, bool bold = false) {
    QFont f = font;
    f.setBold(bold);
    const int h = QFontMetrics(f, printer_.get()).height();
    // A row that ends exactly at the bottom still fits: in an area 1000 high with h at 40, a row
    // at y_ 960 is drawn there and one at 961 goes to a new page.
    if (y_ + h > area_.height()) {
      printer_->newPage();
      startPage();
    }
    // Set after the page check, since startPage leaves the painter in the band font.
    painter_.setFont(f);
    painter_.drawText(QRect(0, y_, area_.width(), h), Qt::AlignLeft | Qt::TextSingleLine, text);
    y_ += h;
  }

  // Must stay declared before painter_: the painter is constructed on this printer, and members
  // are destroyed in reverse order, so the printer outlives it.
  std::unique_ptr<QPrinter> printer_;
  QString title_;
  QPainter painter_;
  QFont bandFont_, textFont_;
  QRect area_;
  int y_ = 0;
};

struct Run {
  bool mail = false, news = false;
  bool dateFilter = false;
  int32_t fromDate = 0, toDate = 0;
  int32_t count = 0;
  bool cancelled = false;
  bool failed = false;
  bool msgStringOpen = false;
  std::string datePicture;
  std::unique_ptr<Report> report;
};
Run run;
SetWalk walk;

Party partyOf(uint32_t id) {
  PER.PERSONID = id;
  if (Person.get(PER_PersonKey) != 0) return {};
  return {PER.LASTNAME.clip(), PER.FIRSTNAME.clip(), PER.ADDRESS.clip()};
}

std::string joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts)
    if (!p.empty()) out += (out.empty() ? "" : " ") + p;
  return out;
}

std::string mailParty(const Party& p) {
  // Without a last name the first name is dropped too, and the address stands alone.
  if (p.last.empty()) return p.address;
  return joined({p.first, p.last, p.address});
}

std::string newsParty(const Party& p) {
  if (!p.address.empty()) return vm::exporting::addressOf(p, vm::exporting::AddressForm::News);
  return p.last.empty() ? std::string() : joined({p.first, p.last});
}

std::string dateOf(int32_t date) { return rt::fromQt(rt::ui::formatDate(date, run.datePicture)); }

std::string idString(uint32_t number) {
  // A zero number, as the reference of an article that answers none, gives an empty header value.
  // The run opens the file for newsgroups, after the printer has been chosen.
  if (!number || !MsgString.isOpen()) return {};
  MST.MSGNUMBER = number;
  return MsgString.get(MST_IDKey) == 0 ? MST.IDSTRING.clip() : std::string();
}

std::string textOf(uint32_t id) {
  TXT.MSGNUMBER = id;
  return MsgText.get(TXT_IdKey) == 0 ? rt::clip(TXT_MsgText) : std::string();
}

using Band = std::vector<std::pair<std::string, std::string>>;

// The band of a forum message or newsgroup article; false when it cannot be read.
bool forumBand(uint32_t id, Band& band, int32_t& date) {
  MSG.MSGNUMBER = id;
  if (MsgNmbr.get(MSG_IdKey) != 0) return false;
  date = MSG.DATE;
  const uint32_t number = MSG.MSGNUMBER, reply = MSG.REFNUMBER, from = MSG.FROMID, to = MSG.TOID;
  THR.THREADNUMBER = MSG.THREADNUMBER;
  std::string heading;
  // The message's own section stands in when its thread cannot be read; otherwise the thread's
  // section replaces it.
  SEC.SECSYSID = MSG.SECSYSID;
  if (Threads.get(THR_ThreadKey) == 0) {
    heading = rt::clip(THR.HEADING());
    SEC.SECSYSID = THR.SECSYSID;
  }
  const Party f = partyOf(from), t = partyOf(to);
  if (run.news) {
    band = {{"From:", newsParty(f)},          {"To:", newsParty(t)},
            {"Newsgroups:", Mem.Description.clip()}, {"Date:", dateOf(date)},
            {"Subject:", heading},            {"Message-Id:", idString(number)},
            {"References:", idString(reply)}};
    return true;
  }
  std::string section;
  if (Sections.get(SEC_SysIdKey) == 0) {
    char digits[8];
    // The remainder keeps the number to two digits: section 7 gives 07 and section 123 gives 23.
    std::snprintf(digits, sizeof digits, "%02u", unsigned(SEC.SECTIONNUMBER % 100));
    section = std::string(digits) + " " + SEC.DESCRIPTION.clip();
  }
  std::string msgNo = std::to_string(number);
  if (reply) msgNo += "  (reply to " + std::to_string(reply) + ")";
  band = {{"Subject:", heading},
          {"From:", joined({f.first, f.last, f.address})},
          {"To:", joined({t.first, t.last, t.address})},
          {"Date:", dateOf(date)},
          {"Forum:", Mem.Description.clip() + "/" + section},
          {"MsgNo:", msgNo}};
  return true;
}

bool mailBand(uint32_t id, Band& band, int32_t& date) {
  MAI.MAILID = id;
  if (Mail.get(MAI_IdKey) != 0) return false;
  date = MAI.DATE;
  const std::string subject = MAI.SUBJECT.clip();
  const uint32_t from = MAI.FROMID, to = MAI.TOID;
  band = {{"From:", mailParty(partyOf(from))},
          {"Date:", dateOf(date)},
          {"Subject:", subject},
          {"To:", mailParty(partyOf(to))}};
  return true;
}

void printMessage(uint32_t id) {
  Band band;
  int32_t date = 0;
  // A message that cannot be read or lies outside the dates is skipped without being counted, and
  // the run goes on. Both end dates are included in the range.
  if (!(run.mail ? mailBand(id, band, date) : forumBand(id, band, date))) return;
  if (run.dateFilter && (date < run.fromDate || date > run.toDate)) return;
  run.report->band(band);
  ++run.count;
  for (const std::string& l : printedLines(textOf(id))) run.report->textLine(l);
}

// Can be called with nothing open, as openRun does before a first run. The 1 it returns is the
// worker's answer for an ended run, so callers pass it straight on.
uint8_t endRun() {
  run.report.reset();  // the pages go to the printer
  walk.reset();
  if (run.msgStringOpen) OP_CLOSE(OpCloseCounted, FnMsgString);
  run.msgStringOpen = false;
  return 1;
}

uint8_t openRun(uint8_t scope, uint32_t messageId, std::optional<int32_t> toDate, std::optional<int32_t> fromDate,
                std::optional<uint8_t> dateFilter) {
  // Must come before the state is replaced: a fresh Run has msgStringOpen false, so the file
  // opened by an unfinished run would not be closed.
  endRun();
  run = Run{};
  run.mail = Mem.ForumType == KindMail;
  run.news = Mem.ForumType == KindNewsgroup;
  run.dateFilter = dateFilter.value_or(0) == 1;
  run.fromDate = fromDate.value_or(0);
  run.toDate = toDate.value_or(0);
  std::string description;
  SetDate(description, run.datePicture);
  // The walk begins before a printer is asked for, so that no dialog appears when it cannot begin.
  if (!walk.begin(run.mail, messageId)) return endRun();
  std::unique_ptr<QPrinter> printer = askPrinter();
  if (!printer) {
    run.cancelled = true;
    return endRun();
  }
  if (run.news) {
    OP_CLOSE(OpOpenShared, FnMsgString);
    run.msgStringOpen = true;
  }
  run.report = std::make_unique<Report>(std::move(printer), QString::fromLatin1(
      run.mail ? "Mail from the Vellamor Message Archiver Database"
               : "Messages from the Vellamor Message Archiver Database"));
  if (!run.report->usable()) {
    run.failed = true;
    rt::ui::message("The pages cannot be printed:|" + rt::fromQt(run.report->where()), "Print Error!",
                    rt::ui::Icon::Exclamation);
    return endRun();
  }
  // A single message needs no walk: it is printed within the open call, which then answers 1.
  if (scope == ScopeMessage) {
    printMessage(messageId);
    return endRun();
  }
  walk.startWalk(scope);
  return 0;
}

}  // namespace

void setPrinterSource(PrinterSource source) { printerSource() = std::move(source); }

std::vector<std::string> printedLines(const std::string& text) {
  // The leading empty line parts the header band from the text. Hi, two CR LF pairs and Bye give
  // an empty line, Hi, an empty line and Bye; a CR LF at the very end adds no further line.
  std::vector<std::string> lines{std::string()};
  const std::string_view t = rt::clipped(text);
  std::size_t start = 0;
  while (start < t.size()) {
    std::size_t end = t.find("\r\n", start);
    const std::string_view piece = t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The length that decides leaves out trailing blanks, so 95 characters followed by 10 blanks
    // stay one line.
    if (rt::clipped(piece).size() >= kWrapFrom) {
      for (std::string& l : vm::exporting::wrapLine(piece, kWrapWidth)) lines.push_back(std::move(l));
    } else {
      lines.emplace_back(rt::clipped(piece));
    }
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return lines;
}

}  // namespace v32

uint8_t PrintMessageSet(uint8_t /*action*/, uint8_t scope, uint8_t phase, uint32_t messageId,
                        std::optional<int32_t> toDate, std::optional<int32_t> fromDate,
                        std::optional<uint8_t> dateFilter) {
  using namespace v32;
  if (phase == PhaseOpen) return openRun(scope, messageId, toDate, fromDate, dateFilter);
  // A phase other than open and next ends the run with the pages drawn so far. A next call without
  // a report, as after the end of a run, answers 1 again.
  if (phase != PhaseNext || !run.report) return endRun();
  uint32_t id = 0;
  if (!walk.next(id)) return endRun();
  printMessage(id);
  return 0;
}

int32_t PrintMessageSetCount() { return v32::run.count; }
bool PrintMessageSetCancelled() { return v32::run.cancelled; }
bool PrintMessageSetFailed() { return v32::run.failed; }
