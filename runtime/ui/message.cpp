/*
 * Puts up message boxes, tracks how deep modal windows are nested, counts user actions and ends
 * the program, all over the single State that state() returns. The message() overloads and
 * fatalMessage() fill a MessageBox and meet in message(const MessageBox&), which answers a
 * suppressed box at once and otherwise opens a ModalScope and passes the box to the installed
 * sink, or to showOnScreen() when there is none. The last ModalScope to close runs the handler set
 * by setModalEndedHandler().
 */
#include "runtime/ui/message.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <cstdlib>

#include "runtime/records/recordfile.h"
#include "runtime/text/cp1252.h"

namespace rt::ui {
namespace {

// State kept in function-local statics: other libraries install their hooks
// from their own static initialisers, which may run before this file's.
struct State {
  // Not owned: whoever installs a sink keeps it alive until another replaces it. Null means the
  // screen.
  MessageSink* sink = nullptr;
  std::function<bool()> unattended;
  std::function<void(const std::string&)> haltHandler;
  std::function<void()> modalEnded;
  int modalDepth = 0;
  uint64_t userActions = 0;
  // Turns null when the application deletes the filter, so that userActions() installs a new one
  // for a later application object.
  QPointer<QObject> actionCounter;  // its filter, owned by the application
};

State& state() {
  static State s;
  return s;
}

// Counts the keys and mouse buttons pressed anywhere in the application.
class ActionCounter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    const QEvent::Type t = e->type();
    // Qt sends the second press of a double click as MouseButtonDblClick instead of
    // MouseButtonPress, hence the third test.
    if (t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
      ++state().userActions;
    // False lets the event go on to its receiver; true would swallow the input.
    return false;
  }
};

constexpr Button kButtonOrder[] = {ButtonOk,    ButtonCancel, ButtonYes,   ButtonNo,
                                   ButtonAbort, ButtonRetry,  ButtonIgnore};

// The box's own default counts only if it is among its buttons. With buttons 12 (Yes and No) and
// default 0 the loop returns ButtonYes; an empty set gives ButtonOk, the button showOnScreen()
// adds in that case.
int defaultButtonOf(const MessageBox& box) {
  if (box.defaultButton & box.buttons) return box.defaultButton;
  for (Button b : kButtonOrder)
    if (box.buttons & b) return b;
  return ButtonOk;
}

// "|" and CR LF both start a new line on the screen.
QString screenText(const std::string& text) {
  std::string s;
  s.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      s += '\n';
    } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      s += '\n';
      // Skips the LF so that the pair makes one break; a lone CR or LF is copied as it is.
      ++i;
    } else {
      s += text[i];
    }
  }
  return toQt(s);
}

QMessageBox::Icon screenIcon(Icon icon) {
  switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Hand: return QMessageBox::Critical;
  }
  return QMessageBox::Information;
}

QMessageBox::StandardButton screenButton(Button b) {
  switch (b) {
    case ButtonOk: return QMessageBox::Ok;
    case ButtonCancel: return QMessageBox::Cancel;
    case ButtonYes: return QMessageBox::Yes;
    case ButtonNo: return QMessageBox::No;
    case ButtonAbort: return QMessageBox::Abort;
    case ButtonRetry: return QMessageBox::Retry;
    case ButtonIgnore: return QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

// The screen: a QMessageBox, or stderr when the process has no GUI.
int showOnScreen(const MessageBox& box) {
  int dflt = defaultButtonOf(box);
  // The cast fails without an application object and also for a plain QCoreApplication, where no
  // widget can be created.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
    return dflt;
  }
  QMessageBox mb(screenIcon(box.icon), toQt(box.caption), screenText(box.text),
                 QMessageBox::NoButton, QApplication::activeWindow());
  int buttons = box.buttons ? box.buttons : int(ButtonOk);
  for (Button b : kButtonOrder)
    if (buttons & b) mb.addButton(screenButton(b));
  mb.setDefaultButton(screenButton(static_cast<Button>(dflt)));
  mb.exec();
  // The clicked button is matched by pointer against the ones added, which turns Qt's button back
  // into a Button value.
  QAbstractButton* clicked = mb.clickedButton();
  if (clicked)
    for (Button b : kButtonOrder)
      if ((buttons & b) && mb.button(screenButton(b)) == clicked) return b;
  // Closed without a button: Cancel when the box has one, else the default.
  return (buttons & ButtonCancel) ? ButtonCancel : dflt;
}

}  // namespace

int message(const MessageBox& box) {
  // Tested before the ModalScope opens, so a suppressed box neither reaches the sink nor sets off
  // the modal-ended handler.
  if (!box.fatal && unattended()) return defaultButtonOf(box);
  ModalScope modal;
  State& s = state();
  return s.sink ? s.sink->show(box) : showOnScreen(box);
}

int message(const std::string& text, const std::string& caption, Icon icon, int buttons,
            int defaultButton) {
  MessageBox box;
  box.caption = caption;
  box.text = text;
  box.icon = icon;
  box.buttons = buttons;
  box.defaultButton = defaultButton;
  return message(box);
}

int fatalMessage(const std::string& text, const std::string& caption, Icon icon) {
  MessageBox box;
  box.caption = caption;
  box.text = text;
  box.icon = icon;
  box.fatal = true;
  return message(box);
}

void beep() {
  if (MessageSink* sink = state().sink) {
    sink->beep();
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QApplication::beep();
  }
}

void setUnattendedTest(std::function<bool()> test) { state().unattended = std::move(test); }

bool unattended() {
  const auto& test = state().unattended;
  return test && test();
}

MessageSink* setMessageSink(MessageSink* sink) {
  MessageSink* old = state().sink;
  state().sink = sink;
  return old;
}

// previous_ is the last member, so the lists already exist when the recorder is installed. Nested
// recorders must end in reverse order, since each puts back the sink it found.
MessageRecorder::MessageRecorder() : previous_(setMessageSink(this)) {}

MessageRecorder::~MessageRecorder() { setMessageSink(previous_); }

// A scripted answer is returned without a check that the box has that button.
int MessageRecorder::show(const MessageBox& box) {
  shown.push_back(box);
  if (answers.empty()) return defaultButtonOf(box);
  int answer = answers.front();
  answers.pop_front();
  return answer;
}

void halt(const std::string& text) {
  // A handler that throws leaves here with the stores still open; one that returns lets the halt
  // go on.
  if (const auto& handler = state().haltHandler) handler(text);
  // The record stores are closed cleanly (open transactions rolled back);
  // nothing else of the process is unwound, since a halt may come from
  // anywhere, a window's call stack included.
  shutdownRecords();
  if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
  // _Exit runs no destructors or exit handlers and need not flush streams, so they are flushed
  // here.
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

void setHaltHandler(std::function<void(const std::string&)> handler) {
  state().haltHandler = std::move(handler);
}

ModalScope::ModalScope() { ++state().modalDepth; }

ModalScope::~ModalScope() {
  State& s = state();
  // The depth is already 0 when the handler runs, so it sees no modal window. It runs once for
  // nested scopes (2, 1, 0), and inside a destructor, so it must not throw.
  if (--s.modalDepth == 0 && s.modalEnded) s.modalEnded();
}

int modalDepth() { return state().modalDepth; }

uint64_t userActions() {
  State& s = state();
  // Without an application object the filter waits for a later call; noteUserAction() counts
  // regardless.
  if (!s.actionCounter && QCoreApplication::instance()) {
    s.actionCounter = new ActionCounter;
    s.actionCounter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(s.actionCounter);
  }
  return s.userActions;
}

void noteUserAction() { ++state().userActions; }

void setModalEndedHandler(std::function<void()> handler) {
  state().modalEnded = std::move(handler);
}

}  // namespace rt::ui
