/*
 * Turns key codes into characters and collects them in one text that the whole process shares. A
 * key that comes soon enough after the last accepted one extends the text; a later one starts it
 * afresh and reads the delay setting again. locatorKeyCode makes the codes that IncrementStep
 * takes, and setLocatorClock swaps the time source. The shared state has no lock, so calls must
 * not overlap.
 */
#include "vmfil32/store/locator.h"

#include <chrono>
#include <utility>

#include "vmfil32/store/settings.h"

namespace {

constexpr std::size_t kLocatorMax = 10;
constexpr int32_t kDefaultDelay = 15;  // tenths of a second
// A setting above this limit counts as unusable and gives the default, not the limit: 35 stays 35,
// 36 becomes 15.
constexpr int32_t kLongestDelay = 35;

int64_t steadyHundredths() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

struct Locator {
  std::string text;
  bool started = false;  // a locator key has come before
  int64_t lastKey = 0;   // its time
  int32_t delay = kDefaultDelay;
  std::function<int64_t()> clock = steadyHundredths;
};

Locator& locator() {
  static Locator l;
  return l;
}

int32_t readDelay() {
  int32_t value = 0;
  std::string unused;
  if (!Konfig(KonfigGet1, CfgLocatorDelay, value, unused) || value <= 0) return kDefaultDelay;
  return value > kLongestDelay ? kDefaultDelay : value;
}

// The character a locator key adds, or 0 for a key that is none.
char locatorChar(int32_t key) {
  // 96 to 105 become 48 to 57, so keypad 5 (101) gives 53, '5'. This must precede the range test
  // below, which would refuse 101.
  if (key >= KeyPadDigit0 && key <= KeyPadDigit0 + 9) key -= KeyPadDigit0 - '0';
  if (key == KeySpace) return ' ';
  // Both offsets are multiples of 256, so the low byte is the character itself: 321 (Shift and A)
  // gives 65, 'A'.
  if ((key >= '0' && key <= 'Z') || (key >= KeyShift + '0' && key <= KeyShift + 'Z') ||
      (key >= KeyShift + KeyAlt + '0' && key <= KeyShift + KeyAlt + '9'))
    return static_cast<char>(key & 0xFF);
  for (int32_t mods : {int32_t{KeyShift}, int32_t{KeyShift + KeyAlt}}) {
    if (key == mods + KeyPadMultiply) return '*';
    if (key == mods + KeyPadDivide) return '/';
  }
  return 0;
}

}  // namespace

uint8_t IncrementStep(int32_t keyCode, std::size_t length, std::string& field) {
  char c = locatorChar(keyCode);
  if (!c) return 0;
  Locator& l = locator();
  int64_t now = l.clock();
  // The delay is in tenths and the clock in hundredths, hence the factor: 15 allows 150
  // hundredths, and a gap of exactly 150 still extends the text.
  if (l.started && now - l.lastKey <= int64_t(l.delay) * 10) {
    if (l.text.size() < kLocatorMax) l.text += c;
  } else {
    l.text.assign(1, c);
    // Read only when a text starts, so a changed setting does not affect the text being typed.
    l.delay = readDelay();
  }
  l.started = true;
  // Set even when the text is full, since the pause counts from the last locator key and not from
  // the first.
  l.lastKey = now;
  // Only the caller's copy is cut; the shared text keeps its full length for the next key.
  field = l.text.substr(0, length);
  return 1;
}

namespace vm {

void setLocatorClock(std::function<int64_t()> hundredths) {
  Locator& l = locator();
  l.clock = hundredths ? std::move(hundredths) : steadyHundredths;
  l.text.clear();
  // Times of two clocks cannot be compared, so the next key must not be measured against the old
  // lastKey.
  l.started = false;
}

int32_t locatorKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
  int32_t code = -1;
  // Qt gives keypad and main-row digits the same key value; only this modifier tells them apart.
  const bool keypad = modifiers & Qt::KeypadModifier;
  if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    code = KeyPadDigit0 + (qtKey - Qt::Key_0);
  } else if (keypad && qtKey == Qt::Key_Asterisk) {
    code = KeyPadMultiply;
  } else if (keypad && qtKey == Qt::Key_Slash) {
    code = KeyPadDivide;
  } else if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) ||
             qtKey == Qt::Key_Space) {
    code = qtKey;  // the same codes as the window system's
  }
  // Must come before the offsets are added, or an unknown key with Shift would yield 255 instead
  // of -1.
  if (code < 0) return -1;
  if (modifiers & Qt::ShiftModifier) code += KeyShift;
  if (modifiers & Qt::AltModifier) code += KeyAlt;
  return code;
}

}  // namespace vm
