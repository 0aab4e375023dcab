// What the import window shows against what happened: its counters at the
// end of a run, read off the window as it closes, beside the mails the
// database holds then.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <array>
#include <fstream>
#include <string>

#include "runtime/ui/window.h"
#include "tests/vmfil32/import/store_invariants.h"
#include "tests/vmfil32/import/stored_import.h"
#include "vmfil32/import/importit.h"

namespace {

using importtest::fixtureText;

class ImportCounts : public importtest::StoredImport {
 protected:
  // Existing, skipped, converted and new as the window showed them last.
  using Shown = std::array<uint32_t, 4>;

  Shown runWindow(const std::string& bytes) {
    file("src/a.mbx");
    std::ofstream(root + "/src/a.mbx", std::ios::binary) << bytes;
    ImportFileNames = "a.mbx";
    ImportTypeName = "Unix Mail";
    Shown shown{};
    QPointer<vm::import::ImportIt> window;
    rt::ui::startWindow(
        [&] {
          window = new vm::import::ImportIt;
          QObject::connect(window, &rt::ui::Window::windowClosed, [&] {
            for (int i = 0; i < 4; ++i) shown[i] = window->valueField(2 + i)->text().toUInt();
          });
          return window;
        },
        50000);
    for (int i = 0; i < 20000 && window; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(1);
    }
    EXPECT_FALSE(window) << "the import ran to its end";
    return shown;
  }
  uint32_t mailsStored(uint32_t dirNumber) {
    Open files(dirNumber);
    uint32_t n = 0;
    Mail.set(&MAI_DateKey);
    while (Mail.next() == 0) ++n;
    return n;
  }
};

TEST_F(ImportCounts, TheWindowCountsWhatWasConvertedStoredAndSkipped) {
  addMailDatabase("Owner Mail", "owner@example.com", "me@home.example");
  const uint32_t dir = database("Owner Mail");
  // Six messages: five mails and a newsgroup article, which no newsgroup
  // database takes (skipped as it is read, never converted).
  const std::string mailbox = fixtureText("mbox/unix.mbx");
  struct Run {
    std::string bytes;
    uint32_t articles;  // skipped as they were read
    Shown shown;        // existing, skipped, converted, new
  } runs[] = {
      {mailbox, 1, {0, 1, 5, 5}},
      {mailbox, 1, {5, 6, 5, 0}},  // the same mails again: each a duplicate
      {mailbox + "\n" + mailbox, 2, {5, 12, 10, 0}},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.bytes.size());
    const uint32_t before = mailsStored(dir);
    const Shown shown = runWindow(r.bytes);
    EXPECT_EQ(shown, r.shown);
    EXPECT_EQ(shown[0], before) << "existing: what the database held";
    EXPECT_EQ(mailsStored(dir), before + shown[3]) << "new: what was stored";
    EXPECT_EQ(shown[1] - r.articles + shown[3], shown[2])
        << "each converted mail stored or skipped as a duplicate";
  }
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
