#include "vmfil32/export/copymsg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

#include "runtime/records/error.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/textfile.h"
#include "runtime/text/cp1252.h"
#include "runtime/ui/message.h"
#include "vmfil32/export/export_layouts.h"
#include "vmfil32/export/setwalk.h"
#include "vmfil32/formats/codepages.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/forum_files.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/message_files.h"
#include "vmfil32/store/outputnames.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

using namespace vm::exporting;

namespace {

constexpr std::size_t kNameSize = 40;
const std::string kRule(64, '-');

// The run state, kept between the calls of one run.
struct Run {
  uint8_t mode = ExportCreate, scope = ScopeMessage, kind = KindForum;
  std::string inBox, outBox;
  bool dateFilter = false;
  int32_t fromDate = 0, toDate = 0;
  int32_t count = 0;
  int32_t wrap = 78;
  bool hardCR = false;
  int32_t format = FormatTapcis;
  bool msgStringOpen = false;
  bool filesReady = false;
  bool failed = false;
};
Run run;
SetWalk walk;
rt::TextFile inBoxFile, outBoxFile;

// One message as the layouts need it.
struct Message {
  HeaderValues values;
  MailDirection direction = InBox;
};

std::string fileName(const std::optional<std::string>& name) {
  std::string n = name ? rt::clip(*name) : std::string();
  if (n.size() > kNameSize) n = rt::clip(n.substr(0, kNameSize));
  return n;
}

int32_t setting(uint8_t op, uint8_t item) {
  int32_t value = 0;
  std::string text;
  Konfig(op, item, value, text);
  return value;
}

Party partyOf(uint32_t personId) {
  PER.PERSONID = personId;
  if (Person.get(PER_PersonKey) != 0) return {};
  return {PER.LASTNAME.clip(), PER.FIRSTNAME.clip(), PER.ADDRESS.clip()};
}

std::string messageIdString(uint32_t number) {
  if (!number || !MsgString.isOpen()) return {};
  MST.MSGNUMBER = number;
  return MsgString.get(MST_IDKey) == 0 ? MST.IDSTRING.clip() : std::string();
}

// Reads a forum or newsgroup message with its thread, section and persons.
bool readForumMessage(uint32_t id, Message& m) {
  MSG.MSGNUMBER = id;
  if (MsgNmbr.get(MSG_IdKey) != 0) return false;
  HeaderValues& v = m.values;
  v.number = MSG.MSGNUMBER;
  v.replyTo = MSG.REFNUMBER;
  v.date = MSG.DATE;
  v.database = Mem.Description.clip();
  THR.THREADNUMBER = MSG.THREADNUMBER;
  if (Threads.get(THR_ThreadKey) == 0) {
    v.subject = rt::clip(THR.HEADING());
    SEC.SECSYSID = THR.SECSYSID;
  } else {
    Threads.clear();
    SEC.SECSYSID = MSG.SECSYSID;
  }
  if (Sections.get(SEC_SysIdKey) == 0) {
    v.sectionNumber = SEC.SECTIONNUMBER;
    v.sectionName = SEC.DESCRIPTION.clip();
  } else {
    Sections.clear();
  }
  const uint32_t from = MSG.FROMID, to = MSG.TOID;
  v.from = partyOf(from);
  v.to = partyOf(to);
  if (run.kind == KindNewsgroup) {
    v.messageId = messageIdString(v.number);
    v.referenceId = messageIdString(v.replyTo);
  }
  m.direction = InBox;
  return true;
}

bool readMail(uint32_t id, Message& m) {
  MAI.MAILID = id;
  if (Mail.get(MAI_IdKey) != 0) return false;
  HeaderValues& v = m.values;
  v.number = MAI.MAILID;
  v.date = MAI.DATE;
  v.time = MAI.TIME;
  v.subject = MAI.SUBJECT.clip();
  v.database = Mem.Description.clip();
  const uint32_t from = MAI.FROMID, to = MAI.TOID;
  m.direction = from == static_cast<uint32_t>(Mem.PersonID) && run.format != FormatTapcis ? OutBox : InBox;
  v.from = partyOf(from);
  v.to = partyOf(to);
  return true;
}

bool readMessage(uint32_t id, Message& m) {
  return run.kind == KindMail ? readMail(id, m) : readForumMessage(id, m);
}

std::vector<std::string> headerOf(const Message& m, bool clipboard) {
  const HeaderValues& v = m.values;
  if (run.kind == KindMail) return mailHeader(v, run.format, m.direction);
  if (run.kind == KindNewsgroup) return clipboard ? newsClipHeader(v) : newsHeader(v);
  return clipboard ? forumClipHeader(v) : forumHeader(v, run.format);
}

std::string textOf(uint32_t id) {
  TXT.MSGNUMBER = id;
  if (MsgText.get(TXT_IdKey) != 0) return {};
  return rt::clip(TXT_MsgText);
}

// The pieces of a text up to each CR LF; a last piece without one counts.
std::vector<std::string_view> pieces(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string_view::npos; start = at + 2)
    out.push_back(text.substr(start, at - start));
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

// Output files.

void reportFailure(const std::string& path) {
  const std::string reason = rt::errorText();
  run.failed = true;
  rt::ui::message("The export file cannot be written:|" + path + "|" + reason, "Export Error!",
                  rt::ui::Icon::Exclamation);
}

bool endsWithLineEnd(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (size <= 0) return true;
  in.seekg(size - 1);
  return in.get() == '\n';
}

bool prepare(rt::TextFile& file, const std::string& name) {
  const std::string path = vm::temporaryFilePath(name);
  if (run.mode == ExportAppend) {
    int e = file.open(path, rt::TextFile::ReadWrite);
    // Only a missing file is created: one that exists but cannot be opened
    // is never replaced.
    if (e == rt::ErrFileNotFound) {
      e = rt::TextFile::create(path);
      if (e == 0) e = file.open(path, rt::TextFile::ReadWrite);
    }
    // Appended messages start on a line of their own.
    if (e == 0 && !endsWithLineEnd(path)) e = file.add("");
    if (e == 0) return true;
  } else if (rt::TextFile::create(path) == 0 && file.open(path, rt::TextFile::ReadWrite) == 0) {
    return true;
  }
  reportFailure(path);
  return false;
}

// Closes both files; a failure to write out what was buffered is reported
// (once per run).
void closeFiles() {
  for (rt::TextFile* f : {&inBoxFile, &outBoxFile}) {
    if (!f->isOpen()) continue;
    const std::string path = f->path();
    if (f->close() != 0 && !run.failed) reportFailure(path);
  }
}

uint8_t endRun() {
  closeFiles();
  walk.reset();
  if (run.msgStringOpen) OP_CLOSE(OpCloseCounted, FnMsgString);
  run.msgStringOpen = false;
  run.filesReady = false;
  return 1;
}

// Header lines lose their trailing blanks; the lines of a text are written
// as they stand.
enum class Blanks { Dropped, Kept };

bool putLine(rt::TextFile& file, std::string_view line, Blanks blanks = Blanks::Dropped) {
  std::string out(blanks == Blanks::Kept ? line : rt::clipped(line));
  if (run.format == FormatTapcis && &file == &inBoxFile) AnsiToOem(out);
  if (file.add(out) == 0) return true;
  reportFailure(file.path());
  return false;
}

// Writes one message: its header, an empty line and its text, whose own
// last line end ends it. The readers of the layouts take every line up to
// the next message as the text, so a line added after it would come back
// as a line of the text: a text read from a mailbox keeps the empty line
// that parted it from the next message, and its copy parts them the same.
// false when an output file failed (the run then ends).
bool writeMessage(uint32_t id) {
  Message m;
  if (!readMessage(id, m)) return true;  // passed over
  if (run.dateFilter && (m.values.date < run.fromDate || m.values.date > run.toDate)) return true;
  const std::vector<std::string> header = headerOf(m, false);
  const std::string text = textOf(id);
  if (!run.filesReady) {
    if (!prepare(inBoxFile, run.inBox)) return false;
    if (!run.outBox.empty() && !prepare(outBoxFile, run.outBox)) return false;
    run.filesReady = true;
  }
  rt::TextFile& file = m.direction == OutBox && outBoxFile.isOpen() ? outBoxFile : inBoxFile;
  for (const std::string& line : header)
    if (!putLine(file, line)) return false;
  if (!putLine(file, "")) return false;
  for (std::string_view piece : pieces(text)) {
    if (run.hardCR && rt::clipped(piece).size() > static_cast<std::size_t>(run.wrap)) {
      for (const std::string& line : wrapLine(piece, run.wrap))
        if (!putLine(file, line)) return false;
    } else if (!putLine(file, piece, Blanks::Kept)) {
      return false;
    }
  }
  ++run.count;
  return true;
}

void copyToClipboard(uint32_t id) {
  Message m;
  if (!readMessage(id, m)) return;
  std::vector<std::string> lines = {
      kRule,
      run.kind == KindMail ? "         Mail retrieved by Vellamor Message Archiver            "
                           : "         Message retrieved by Vellamor Message Archiver         ",
      kRule};
  for (std::string& h : headerOf(m, true)) lines.push_back(rt::clip(h));
  lines.push_back(kRule);
  const std::string text = textOf(id);
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  if (run.hardCR) {
    for (std::string_view piece : pieces(text))
      for (const std::string& line : wrapLine(piece, run.wrap)) out += line + "\r\n";
  } else if (!text.empty()) {
    out += text;
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
  }
  out += kRule + "\r\n" + "                            End Of Quote                        " + "\r\n\r\n";
  ++run.count;
  if (QGuiApplication::instance()) QGuiApplication::clipboard()->setText(rt::toQt(out));
}

// The file names of the run, checked before anything is read or written:
// each a plain file name of the temporary directory (a refused one ends the
// run as failed), the in-box and the out-box apart.
bool namesAccepted() {
  for (const std::string* name : {&run.inBox, &run.outBox}) {
    const std::string why = vm::fileNameRefusal(*name);
    if (why.empty()) continue;
    vm::refuseFileName(why);
    run.failed = true;
    return false;
  }
  if (!run.outBox.empty() && run.inBox == run.outBox) {
    rt::ui::message("Inbox and Outbox files cannot have the same name.", "File name conflict",
                    rt::ui::Icon::Exclamation);
    return false;
  }
  return true;
}

uint8_t openRun(uint8_t mode, uint8_t scope, uint32_t messageId, std::optional<int32_t> toDate,
                std::optional<int32_t> fromDate, std::optional<uint8_t> dateFilter,
                const std::optional<std::string>& outBoxName, const std::optional<std::string>& inBoxName) {
  if (walk.walking() || run.msgStringOpen || inBoxFile.isOpen() || outBoxFile.isOpen()) endRun();
  run = Run{};
  run.mode = mode == ExportAppend ? ExportAppend : ExportCreate;
  run.scope = scope;
  run.kind = activeKind();
  run.inBox = fileName(inBoxName);
  run.outBox = fileName(outBoxName);
  run.dateFilter = dateFilter.value_or(0) == 1;
  run.fromDate = fromDate.value_or(0);
  run.toDate = toDate.value_or(0);
  run.wrap = setting(KonfigGet2, CfgWrapColumn);
  if (run.wrap <= 0) run.wrap = 78;
  run.hardCR = setting(KonfigGet2, CfgHardCR) == 1;
  if (run.kind == KindMail) {
    run.format = setting(KonfigGet3, CfgMailExport);
    if (run.format < FormatTapcis || run.format > FormatOzWin) run.format = FormatTapcis;
    if (run.format == FormatTapcis) {
      if (run.inBox.empty()) run.inBox = "SaveMail.Txt";
      run.outBox.clear();
    } else {
      if (run.inBox.empty()) run.inBox = "InBox.Mbx";
      if (run.outBox.empty()) run.outBox = "OutBox.Mbx";
    }
  } else {
    run.format = setting(KonfigGet3, run.kind == KindNewsgroup ? CfgNewsExport : CfgForumExport);
    if (run.kind == KindNewsgroup) {
      OP_CLOSE(OpOpenShared, FnMsgString);
      if (vm::openRefused()) {
        // Held by another program (the user chose not to wait) or not to
        // be made: an article is never exported without its message IDs.
        run.failed = true;
        return endRun();
      }
      run.msgStringOpen = true;
      // The newsgroup layout is an internet one whatever the setting: its
      // text keeps the Windows code page.
      run.format = FormatUnix;
    } else if (run.format != FormatOzWin) {
      run.format = FormatTapcis;
    }
    if (run.inBox.empty()) run.inBox = "SaveMsg.Txt";
    run.outBox.clear();
  }
  if (scope != ScopeClipboard && !namesAccepted()) return endRun();
  if (!walk.begin(run.kind == KindMail, messageId)) return endRun();
  if (scope == ScopeClipboard) {
    copyToClipboard(messageId);
    return endRun();
  }
  if (scope == ScopeMessage) {
    writeMessage(messageId);
    return endRun();
  }
  walk.startWalk(scope);
  return 0;
}

}  // namespace

uint8_t CopyMsg(uint8_t mode, uint8_t scope, uint8_t phase, uint32_t messageId, std::optional<int32_t> toDate,
                std::optional<int32_t> fromDate, std::optional<uint8_t> dateFilter,
                std::optional<std::string> outBoxName, std::optional<std::string> inBoxName) {
  switch (phase) {
    case PhaseOpen:
      return openRun(mode, scope, messageId, toDate, fromDate, dateFilter, outBoxName, inBoxName);
    case PhaseNext: {
      uint32_t id = 0;
      if (!walk.next(id)) return endRun();
      if (!writeMessage(id)) return endRun();
      return 0;
    }
    default:
      return endRun();
  }
}

int32_t CopyMsgCount() { return run.count; }
bool CopyMsgFailed() { return run.failed; }
