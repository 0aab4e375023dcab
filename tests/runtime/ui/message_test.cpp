/*
 * Tests the message service: how a box is answered, what an unattended run suppresses, how a box
 * looks on screen, how modal depth is counted and where a halt goes. A recorder or sink stands in
 * for the screen where a test only needs the call, so nothing blocks; one test shows a real
 * QMessageBox and presses its button from a timer. Sink, unattended test and handlers are set
 * through free functions and would outlast a test, so a test that changes one puts it back.
 */
#include "runtime/ui/message.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>
#include <string>

#include "runtime/ui/procedure.h"

namespace {

using rt::ui::ButtonCancel;
using rt::ui::ButtonNo;
using rt::ui::ButtonOk;
using rt::ui::ButtonRetry;
using rt::ui::ButtonYes;

// Sets the unattended test for one test and takes it away again.
struct UnattendedRun {
  explicit UnattendedRun(bool on) {
    rt::ui::setUnattendedTest([on] { return on; });
  }
  // Runs even when a failed ASSERT leaves the test early, so later tests are attended again.
  ~UnattendedRun() { rt::ui::setUnattendedTest({}); }
};

struct Halted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST(MessageService, RecorderKeepsEveryBoxAndAnswersFromItsScript) {
  rt::ui::MessageRecorder rec;
  rec.answers = {ButtonNo};
  EXPECT_EQ(rt::ui::message("Delete?", "Question", rt::ui::Icon::Question, ButtonYes | ButtonNo),
            ButtonNo);
  // With the script used up, each box is answered by its default button.
  struct Case {
    int buttons, defaultButton, expected;
  } cases[] = {
      {ButtonYes | ButtonNo, 0, ButtonYes},
      {ButtonOk | ButtonCancel, ButtonCancel, ButtonCancel},
      {ButtonRetry | ButtonCancel, ButtonYes, ButtonCancel},  // a default it lacks: the first
      {ButtonOk, 0, ButtonOk},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt::ui::message("t", "c", rt::ui::Icon::Information, c.buttons, c.defaultButton),
              c.expected)
        << c.buttons;
  // One scripted box and four from the table. An ASSERT, because the lines below index into the
  // list.
  ASSERT_EQ(rec.shown.size(), 5u);
  EXPECT_EQ(rec.shown[0].caption, "Question");
  EXPECT_EQ(rec.shown[0].text, "Delete?");
  EXPECT_EQ(rec.shown[0].icon, rt::ui::Icon::Question);
  EXPECT_FALSE(rec.shown[0].fatal);

  rt::ui::beep();
  EXPECT_EQ(rec.beeps, 1);
  {
    // A recorder installed inside another takes the boxes until it goes.
    rt::ui::MessageRecorder inner;
    rt::ui::message("inner", "c");
    EXPECT_EQ(inner.shown.size(), 1u);
  }
  rt::ui::message("outer again", "c");
  // Five from before and this one: the inner box was never recorded here.
  ASSERT_EQ(rec.shown.size(), 6u);
  EXPECT_EQ(rec.shown.back().text, "outer again");
}

TEST(MessageService, UnattendedRunsSuppressAllButFatalBoxes) {
  rt::ui::MessageRecorder rec;
  UnattendedRun run(true);
  EXPECT_TRUE(rt::ui::unattended());
  // A suppressed box answers with its default button, here No, although Yes comes first.
  EXPECT_EQ(rt::ui::message("Continue?", "Low space", rt::ui::Icon::Exclamation,
                            ButtonYes | ButtonNo, ButtonNo),
            ButtonNo);
  EXPECT_EQ(rt::ui::message("Saved", "Info"), ButtonOk);
  EXPECT_TRUE(rec.shown.empty());

  rt::ui::fatalMessage("The file x cannot be opened!", "File Open Error");
  ASSERT_EQ(rec.shown.size(), 1u);
  EXPECT_TRUE(rec.shown[0].fatal);
  EXPECT_EQ(rec.shown[0].caption, "File Open Error");
  EXPECT_EQ(rec.shown[0].text, "The file x cannot be opened!");
}

TEST(MessageService, ScreenBoxShowsLinesIconAndReturnsTheButtonPressed) {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttonCount = 0;
  bool defaultIsNo = false;
  // message() blocks in the box's own event loop, so the press has to come from a timer. The
  // function is named because it hands itself to the timer again, every 10 ms, until the box is
  // up.
  std::function<void()> press = [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, press);
      return;
    }
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttonCount = int(box->buttons().size());
    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
    // Comes last, since the click ends the box; everything to be checked has been copied out by
    // then.
    box->button(QMessageBox::Yes)->click();
  };
  QTimer::singleShot(0, press);
  // Both "|" and CR LF become one line break, and the single byte E9 becomes é. The literal is
  // split because "\xe9e" would read the last e as another hex digit.
  int answer = rt::ui::message("one|two\r\nthr\xe9" "e", "Caption \xe9", rt::ui::Icon::Exclamation,
                               ButtonYes | ButtonNo, ButtonNo);
  EXPECT_EQ(answer, ButtonYes);
  EXPECT_EQ(title, QString::fromUtf8("Caption \u00e9"));
  EXPECT_EQ(text, QString::fromUtf8("one\ntwo\nthr\u00e9e"));
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_EQ(buttonCount, 2);
  EXPECT_TRUE(defaultIsNo);
}

TEST(MessageService, ModalDepthCoversEveryBoxAndReportsItsEnd) {
  struct DepthSink : rt::ui::MessageSink {
    // Stays -1 if show() is never called.
    int depthSeen = -1;
    int show(const rt::ui::MessageBox&) override {
      depthSeen = rt::ui::modalDepth();
      return ButtonOk;
    }
  } sink;
  rt::ui::MessageSink* before = rt::ui::setMessageSink(&sink);
  int ended = 0;
  rt::ui::setModalEndedHandler([&] { ++ended; });
  {
    rt::ui::ModalScope outer;
    // The scope counts one and the box one more, so the sink sees 2. Afterwards the depth falls
    // back to 1, not 0, and the handler stays quiet.
    rt::ui::message("inside a dialog", "c");
    EXPECT_EQ(sink.depthSeen, 2);
    EXPECT_EQ(ended, 0);  // still inside the dialog
  }
  EXPECT_EQ(ended, 1);
  rt::ui::message("alone", "c");
  EXPECT_EQ(sink.depthSeen, 1);
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(rt::ui::modalDepth(), 0);
  // The window layer's own handler again: it releases the events that
  // windows held back while a dialog ran.
  rt::ui::setModalEndedHandler(rt::ui::releaseHeldEvents);
  // The sink is a local variable, so it must be uninstalled before the test returns.
  rt::ui::setMessageSink(before);
}

TEST(MessageService, HaltGoesToTheHandlerOrEndsTheProcessWithItsText) {
  rt::ui::setHaltHandler([](const std::string& text) { throw Halted(text); });
  try {
    rt::ui::halt("Program Failure!");
    FAIL() << "halt returned";
  } catch (const Halted& h) {
    EXPECT_STREQ(h.what(), "Program Failure!");
  }
  // With no handler, halt ends the process; the death test below runs that in a child process and
  // matches its exit code and error output.
  rt::ui::setHaltHandler({});

  EXPECT_EXIT(rt::ui::halt("Check your network access rights"), ::testing::ExitedWithCode(1),
              "Check your network access rights");
}

}  // namespace
