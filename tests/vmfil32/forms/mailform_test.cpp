// The add mail database form: a new database with its owner and addresses,
// the refusals, and the change of the alternative addresses.
#include "vmfil32/forms/mailform.h"
#include "vmfil32/forms/mailform_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "runtime/ui/units.h"
#include "tests/vmfil32/store/store_fixture.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/record_kinds.h"
#include "vmfil32/store/settings.h"

namespace {

// Fixture that runs the modal form through UpDateBox. A test prepares the shared record buffer,
// passes a function that types and clicks, and then checks the return value, GlobalResponse, the
// next directory number and the stored row. Request 1 opens the form for a new database; request 2
// changes the row that findByName last left in the buffer. The table helpers open and close the
// file themselves, so a test can call them at any point between forms.
class MailForm : public storetest::StoreTest {
 protected:
  // Runs UpDateBox with `drive` acting on the form once it is up; a form the
  // drive left open is closed with Escape.
  uint8_t runForm(int32_t request, const std::function<void(QDialog*)>& drive, uint32_t& nextDir,
                  uint32_t* idOut = nullptr, std::string* name = nullptr) {
    // Queued before UpDateBox is called, because that call blocks in the form's own event loop
    // until the form closes. The timer fires inside that loop, when the form is the active modal
    // widget.
    QTimer::singleShot(0, [drive] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr) << "no form is open";
      // The guard turns null if the form is deleted while the drive runs. A form that OK has
      // closed is no longer visible, so it is not rejected and its result stands.
      QPointer<QDialog> guard = d;
      drive(d);
      if (guard && guard->isVisible()) guard->reject();
    });
    GlobalRequest = request;
    return UpDateBox(nextDir, idOut, name);
  }
  static QLineEdit* edit(QDialog* d, const char* name) {
    return d->findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  // Clears the entry before typing, since the form may open with text in it. An empty text
  // therefore just empties the entry.
  static void fill(QDialog* d, const char* name, const char* text) {
    QLineEdit* e = edit(d, name);
    ASSERT_NE(e, nullptr) << name;
    e->clear();
    QTest::keyClicks(e, QString::fromLatin1(text));
  }
  // The click is handled before the call returns, so a drive can read isVisible() right afterwards
  // to learn whether the form accepted.
  static void ok(QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton); }

  // Leaves the row it found in FOR, where a test reads its fields and where change mode picks up
  // the row to edit. A get result of 0 means found.
  static bool findByName(const char* name) {
    OP_CLOSE(OpOpenShared, FnForums);
    Forums.clear();
    FOR.DESCRIPTION = name;
    bool found = Forums.get(FOR_AlphaKey) == 0;
    OP_CLOSE(OpCloseCounted, FnForums);
    return found;
  }
  static int64_t rows() {
    OP_CLOSE(OpOpenShared, FnForums);
    int64_t n = Forums.records();
    OP_CLOSE(OpCloseCounted, FnForums);
    return n;
  }
};

TEST_F(MailForm, ANewMailDatabaseHasItsOwnerAndAddressesAndIsInTheList) {
  // The new database takes this number: 4 is stored as DIRNUMBER, the directory becomes F4, and
  // the caller gets 5 back for the next one.
  uint32_t next = 4;
  uint32_t id = 0;
  std::string name;
  Forums.clear();
  uint8_t result = runForm(1, [](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Add New Mail Database");
    EXPECT_TRUE(edit(d, "name")->isEnabled());
    fill(d, "name", "Anna Berg");
    fill(d, "address", "anna@example.org");
    fill(d, "alt1", "berg@example.org");
    fill(d, "alt2", "a.berg@example.net");
    ok(d);
  }, next, &id, &name);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(GlobalResponse, 1);
  EXPECT_EQ(next, 5u);
  EXPECT_EQ(name, "Anna Berg");
  EXPECT_TRUE(boxes.shown.empty());

  // Looked up in lower case on purpose: the name key ignores case.
  ASSERT_TRUE(findByName("anna berg"));
  EXPECT_EQ(uint32_t(FOR.ID), id);
  EXPECT_EQ(int(FOR.TYPE), int(KindMail));
  EXPECT_EQ(uint32_t(FOR.DIRNUMBER), 4u);
  EXPECT_EQ(FOR.MAILADDRESS.clip(), "anna@example.org");
  EXPECT_EQ(FOR.ALTADDRESS[0].clip(), "berg@example.org");
  EXPECT_EQ(FOR.ALTADDRESS[1].clip(), "a.berg@example.net");
  EXPECT_EQ(FOR.ALTADDRESS[2].clip(), "");
  const uint32_t owner = FOR.PERSONID;
  EXPECT_NE(owner, 0u);
  EXPECT_EQ(Mem.Dirnamn.clip(), "F4");
  // A number other than 0 does not yet prove there is an owner, so the person record itself is
  // looked up by it.
  OP_CLOSE(OpOpenShared, FnPerson);
  PER.PERSONID = owner;
  EXPECT_EQ(Person.get(PER_PersonKey), 0);
  OP_CLOSE(OpCloseCounted, FnPerson);

  int32_t wizardDb = 0;
  std::string unused;
  // The value comes back in the number argument; the text argument is needed just for the call.
  Konfig(KonfigGet1, CfgMailDatabase, wizardDb, unused);
  EXPECT_EQ(uint32_t(wizardDb), id);
}

TEST_F(MailForm, ANameInUseIsRefusedAndTheFormStaysOpen) {
  // Goes to 3 with the first database and must still be 3 after the refusal, so a refused add uses
  // up no number.
  uint32_t next = 2;
  Forums.clear();
  ASSERT_EQ(runForm(1, [](QDialog* d) {
    fill(d, "name", "Anna Berg");
    fill(d, "address", "anna@example.org");
    ok(d);
  }, next), 1);
  boxes.shown.clear();
  Forums.clear();
  // Noted inside the drive, because runForm rejects a form left open and it would be gone by the
  // time the call returns.
  bool stayedOpen = false;
  uint8_t result = runForm(1, [&](QDialog* d) {
    // Differs from the stored name in case alone, which makes it the same key.
    fill(d, "name", "ANNA BERG");
    fill(d, "address", "other@example.org");
    ok(d);
    stayedOpen = d->isVisible();
  }, next);
  EXPECT_TRUE(stayedOpen);
  // The 0 here and the response 2 come from the rejection that ends the run, not from the refused
  // OK.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GlobalResponse, 2);
  EXPECT_EQ(next, 3u);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.front().caption, Forums.name());
  EXPECT_EQ(boxes.shown.front().text,
            "Record add error!\r\nA record with identical key already exists!\r\n"
            "The last transaction is rolled back.");
  EXPECT_EQ(rows(), 1);
  // Still the directory of the first add; the refused one did not move it on to F3.
  EXPECT_EQ(Mem.Dirnamn.clip(), "F2");
}

TEST_F(MailForm, ABlankNameOrAddressOnlyBeeps) {
  struct Case {
    const char* name;
    // Three spaces count as blank, just like an empty name.
    const char* address;
  } cases[] = {{"Anna Berg", ""}, {"", "anna@example.org"}, {"   ", "anna@example.org"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t next = 2;
    // Reset for each case, so that exactly one beep per press of OK is checked.
    boxes.beeps = 0;
    Forums.clear();
    bool stayedOpen = false;
    EXPECT_EQ(runForm(1, [&](QDialog* d) {
      fill(d, "name", c.name);
      fill(d, "address", c.address);
      ok(d);
      stayedOpen = d->isVisible();
    }, next), 0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.beeps, 1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(next, 2u);
  }
}

TEST_F(MailForm, ChangeModeEditsOnlyTheAlternativeAddresses) {
  uint32_t next = 3;
  Forums.clear();
  ASSERT_EQ(runForm(1, [](QDialog* d) {
    fill(d, "name", "Anna Berg");
    fill(d, "address", "anna@example.org");
    fill(d, "alt1", "one@example.org");
    fill(d, "alt2", "two@example.org");
    fill(d, "alt3", "three@example.org");
    ok(d);
  }, next), 1);
  // Set to another directory so that the F3 expected below can come from nowhere but the change
  // itself.
  Mem.Dirnamn = "F1";
  // Also loads the row that request 2 is about to edit.
  ASSERT_TRUE(findByName("Anna Berg"));
  uint8_t result = runForm(2, [](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Update alternative addresses");
    EXPECT_FALSE(edit(d, "name")->isEnabled());
    EXPECT_FALSE(edit(d, "address")->isEnabled());
    EXPECT_EQ(edit(d, "alt2")->text(), "two@example.org");
    // Emptying the third address and filling the fourth leaves a gap. The checks below expect it
    // kept: index 2 empty, index 3 filled, nothing moved up.
    fill(d, "alt3", "");
    fill(d, "alt4", "four@example.org");
    // A list behind the form reads another row into the shared buffer.
    Forums.clear();
    // OK must save to the row the form was opened on, not to whatever the buffer holds by then.
    // Had the form trusted the buffer, the directory would come out as F7 instead of F3.
    FOR.ID = 999999;
    FOR.DIRNUMBER = 7;
    ok(d);
  }, next);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(Mem.Dirnamn.clip(), "F3");
  ASSERT_TRUE(findByName("Anna Berg"));
  EXPECT_EQ(FOR.MAILADDRESS.clip(), "anna@example.org");
  EXPECT_EQ(FOR.ALTADDRESS[1].clip(), "two@example.org");
  EXPECT_EQ(FOR.ALTADDRESS[2].clip(), "");
  EXPECT_EQ(FOR.ALTADDRESS[3].clip(), "four@example.org");
  EXPECT_EQ(rows(), 1);
}

}  // namespace

namespace {

TEST_F(MailForm, TheFormTakesItsColourFontAndPlaceFromTheSettings) {
  // Red is in the lowest byte: 0x00FFEEDD gives red DD, green EE and blue FF, as the QColor below
  // spells out.
  int32_t colour = 0x00FFEEDD;
  std::string unused;
  Konfig(KonfigSet2, CfgReadOnlyColor, colour, unused);
  // One settings item carries both parts of the font: the size as its number and the face as its
  // text.
  int32_t size = 11;
  std::string face = "Courier";
  Konfig(KonfigSet2, CfgEntryFont, size, face);
  // Width and height are in dialog units, which is why the checks below convert from and to pixels
  // with the form's font.
  WinSlot place{5, 6, 360, 230};
  WindowPos2(LayoutStore, 2, &place);
  uint32_t next = 2;
  Forums.clear();
  runForm(1, [](QDialog* d) {
    auto* text = d->findChild<QLabel*>(QStringLiteral("instructions"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->palette().color(QPalette::Window), QColor(0xDD, 0xEE, 0xFF));
    EXPECT_EQ(edit(d, "name")->font().family(), "Courier");
    EXPECT_EQ(edit(d, "alt10")->font().pointSize(), 11);
    // The width as stored; the height at least what the entries need.
    EXPECT_EQ(rt::ui::DialogUnits(d->font()).fromPixels(d->size()).width(), 360);
    // Changes the width alone. The form is then closed by rejection, so the 380 read back shows
    // that a cancelled form stores its size too.
    d->resize(rt::ui::DialogUnits(d->font()).toPixels(QSize(380, 240)).width(), d->height());
  }, next);
  WindowPos2(LayoutGet, 2, &place);
  EXPECT_EQ(place.W, 380);
}

}  // namespace

namespace {

// Every entry field and button shown as high as its font needs.
void expectNothingClipped(QDialog* d) {
  // The search goes through all levels of child widgets. Hidden ones are skipped, and so is
  // everything that is neither an entry nor a button.
  for (QWidget* w : d->findChildren<QWidget*>()) {
    if (!w->isVisible() || (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPushButton*>(w)))
      continue;
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_GE(w->height(), w->sizeHint().height());
    EXPECT_GE(w->height(), QFontMetrics(w->font()).height());
  }
}

}  // namespace

TEST_F(MailForm, EveryEntryIsAsHighAsItsFontNeedsAtEveryFontSize) {
  for (int32_t size : {8, 14}) {
    SCOPED_TRACE(size);
    std::string face = "DejaVu Sans";
    Konfig(KonfigSet2, CfgEntryFont, size, face);
    uint32_t next = 2;
    Forums.clear();
    runForm(1, [size](QDialog* d) {
      // Lets pending layout work finish, so that the heights measured are the final ones.
      QApplication::processEvents();
      expectNothingClipped(d);
      // One picture, at the smaller size, is enough for looking at the form by eye.
      if (size == 8) {
        d->grab().toImage().save(QString(VM_TEST_BINARY_DIR) + "/mail_database_form.png");
      }
    }, next);
  }
}
