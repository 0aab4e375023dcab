/*
 * Fits the generic browse core to the mails of the active database: columns, title, row contents,
 * marks and the person filters. A row is filled from the mail in the MAI buffer, and its
 * MailRowData then serves rowMark, writeMark and locate without another read of the mail. MAI and
 * PER are shared record buffers, so values are taken from PER right after the readPerson that
 * fills it.
 */
#include "vellam32/browse/mailbrowse.h"

#include "vellam32/browse/browsecore_impl.h"
#include "vellam32/browse/mailmarks.h"
#include "vmfil32/store/pictures.h"

namespace v32 {

// The core's member bodies come from browsecore_impl.h and are instantiated here once for mails.
template class BrowseCore<MailKind>;

MailBrowse::MailBrowse(rt::ui::ListEngine* engine)
    : BrowseCore(kMailBrowse, engine), lookups_(defaultMailLookups()) {
  std::string description, datePicture, timePicture;
  SetDate(description, datePicture);
  SetTime(description, timePicture);
  using rt::ui::ListColumn;
  using rt::ui::Picture;
  ListColumn subject{QStringLiteral("Subject"), 115, Picture::text(50)};
  subject.fills = true;
  list_->setColumns({
      ListColumn{QStringLiteral("Date"), 40, Picture::date(datePicture)},
      ListColumn{QStringLiteral("Time"), 20, Picture::time(timePicture)},
      subject,
      ListColumn{QStringLiteral("Sender"), 180, Picture::text(95)},
      ListColumn{QStringLiteral("Receiver"), 180, Picture::text(95)},
  });
}

std::string MailBrowse::title() const {
  return " Mail database: " + Mem.Description.clip() + " [" + std::to_string(fields_.XMSGCOUNT) + "]";
}

void MailBrowse::fillHeaderRow(rt::ui::ListRow& row) {
  // Works on a copy, so the cells and the row data describe one mail whatever the person reads
  // below do to the buffers.
  const MailRecord mail = MAI;
  MailRowData d;
  d.RECIPTYPE = mail.RECIPTYPE.clip();
  d.MAILID = mail.MAILID;
  d.PAIRID = mail.PAIRID;
  d.SUBJECT = mail.SUBJECT.clip();
  d.PAIRALPHA = mail.PAIRALPHA.view();
  d.CCRCHECK = mail.CCR;
  std::string from, to;
  takePersons(d, mail, 95, from, to);
  // A partner without a person record counts as mark 0.
  d.PAIRCHECK = readPerson(mail.PAIRID) ? PER.DUMMY : 0;
  row.cells = {int64_t{mail.DATE}, int64_t{mail.TIME}, mail.SUBJECT.clip(), from, to};
  row.data = std::move(d);
}

uint8_t MailBrowse::rowMark(const MailRowData& row) const {
  return effectiveMark({row.MAILCHECK, row.PAIRCHECK, Mem.ForumCheck});
}

bool MailBrowse::writeMark(const MailRowData& row, uint8_t mark, uint8_t& written) {
  // Relies on the mail mark actions following MarkMailNormal in mark order: mark 2 becomes
  // MarkMailNormal + 2.
  return MailMarkMenu(static_cast<uint8_t>(MarkMailNormal + mark), row.MAILID, row.PAIRID,
                      written) != 0;
}

void MailBrowse::setLocatorKey(uint8_t tab, const std::string& locator) {
  if (tab == TabSubject) MAI.SUBJECT = locator;
  if (tab == TabPartner) MAI.PAIRALPHA = locator;
  if (tab == TabSender) MAI.FROMALPHA = locator;
  if (tab == TabReceiver) MAI.TOALPHA = locator;
}

bool MailBrowse::locate() {
  const MailRowData* row = current();
  const FilterOf f = filterOf(tab());
  if (!row || !isPerson(f)) return false;
  const uint32_t id = rowPerson(*row, f);
  if (!readPerson(id)) return false;
  const std::string last = PER.LASTNAME.clip();
  if (f == FilterOf::Partner) {
    fields_.XPAIRALPHA = last;
    // The saved copy is set with the field, so the two agree as after an accepted entry.
    fields_.SAVEPAIRALPHA = last;
    ctx_.XPAIRID = id;
  } else if (f == FilterOf::Sender) {
    fields_.XSENDERLN = last;
    fields_.SAVESLN = last;
    fields_.XSENDERFN = PER.FIRSTNAME.view();
    ctx_.XSENDID = id;
  } else {
    fields_.XRECEIVERLN = last;
    fields_.SAVERLN = last;
    fields_.XRECEIVERFN = PER.FIRSTNAME.view();
    ctx_.XRECEIVEID = id;
  }
  acceptPerson(last, false);
  return true;
}

}  // namespace v32
