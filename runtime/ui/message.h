// The message service: every message box of the program goes through here.
//
// A box has a caption, a text ("|" starts a new line), an icon and buttons.
// In an unattended run every non-fatal box is suppressed (the answer is the
// default button); fatal boxes are always shown. Tests replace the screen
// with a recorder (MessageRecorder) that keeps every caption and text and
// answers from a script.
#pragma once

#include <cstdint>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace rt::ui {

enum class Icon { None, Information, Exclamation, Question, Hand };

enum Button : int {
  ButtonOk = 1,
  ButtonCancel = 2,
  ButtonYes = 4,
  ButtonNo = 8,
  ButtonAbort = 16,
  ButtonRetry = 32,
  ButtonIgnore = 64,
};

struct MessageBox {
  std::string caption;
  std::string text;  // Windows-1252; "|" and "\r\n" start new lines
  Icon icon = Icon::Information;
  int buttons = ButtonOk;   // a set of Button values
  int defaultButton = 0;    // 0: the first of `buttons`
  bool fatal = false;       // shown even in an unattended run
};

// Shows the box (unless suppressed) and returns the button pressed.
int message(const MessageBox& box);
// The common case: an information box with OK.
int message(const std::string& text, const std::string& caption, Icon icon = Icon::Information,
            int buttons = ButtonOk, int defaultButton = 0);
// A box that is shown in every run mode.
int fatalMessage(const std::string& text, const std::string& caption,
                 Icon icon = Icon::Information);
void beep();

// Decides whether the run is unattended (set by the library from its run mode).
void setUnattendedTest(std::function<bool()> unattended);
bool unattended();

// Where the boxes go: the screen, or a recorder in tests.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual int show(const MessageBox& box) = 0;
  virtual void beep() {}
};
// Installs a sink (nullptr: the screen). Returns the one it replaced.
MessageSink* setMessageSink(MessageSink* sink);

class MessageRecorder : public MessageSink {
 public:
  MessageRecorder();
  ~MessageRecorder() override;
  int show(const MessageBox& box) override;
  void beep() override { ++beeps; }
  std::vector<MessageBox> shown;
  std::deque<int> answers;  // the buttons to press, in order; the default when empty
  int beeps = 0;

 private:
  MessageSink* previous_;
};

// Ends the program: closes the record stores cleanly and exits with the halt
// text. Tests install a halt handler that throws instead.
[[noreturn]] void halt(const std::string& text = {});
void setHaltHandler(std::function<void(const std::string&)> handler);

// Modal depth: a window inside a message box or dialog holds back its
// numbered events and close requests until the depth returns to zero.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};
int modalDepth();
// Called when the modal depth returns to 0 (the window layer releases held events).
void setModalEndedHandler(std::function<void()> handler);

// The user's actions so far: each key or mouse button pressed in the
// program counts, and so does each command the program runs for the user
// (noteUserAction). A question the user has answered may stand for what the
// same action brings about afterwards, timers and reads included, so that
// one action meets one question. Counted from the first call on.
uint64_t userActions();
void noteUserAction();

}  // namespace rt::ui
