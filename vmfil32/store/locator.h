// The type-ahead locator of the lists: one per process, shared by every
// list. Keys typed in quick succession build a locator text of up to 10
// characters by which a list moves to the first row at or after it; a
// pause longer than the locator delay (settings item CfgLocatorDelay, in
// tenths of a second) starts a new text.
#pragma once

#include <QtCore/qnamespace.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Key codes are the window system's codes of the key with modifier offsets
// added: Shift 256, Alt 1024. Locator keys are the digits and letters
// (48-90, with Shift 304-346, digits with Shift and Alt 1328-1337), the
// keypad digits (96-105, taken as 48-57), the space (32) and the keypad's
// multiply and divide keys with Shift (362, 367) and with Shift and Alt
// (1386, 1391), which add "*" and "/".
enum LocatorKey : int32_t {
  KeyShift = 256,
  KeyAlt = 1024,
  KeySpace = 32,
  KeyPadDigit0 = 96,
  KeyPadMultiply = 106,
  KeyPadDivide = 111,
};

// Feeds one key into the locator. 1 when it is a locator key: the field
// then holds the locator text (cut to `length`). 0 for any other key: the
// field and the locator are unchanged.
uint8_t IncrementStep(int32_t keyCode, std::size_t length, std::string& field);

namespace vm {

// The clock the locator measures pauses with, in hundredths of a second;
// nullptr restores the steady clock of the process. Also forgets the
// locator text, so the next key starts a new one.
void setLocatorClock(std::function<int64_t()> hundredths);

// The key code of a key the window system reports (Qt's key and modifiers)
// as IncrementStep takes it: letters, digits and the space as their own
// codes, the keypad's digits, multiply and divide as keypad keys, Shift and
// Alt as the offsets; -1 for a key that has no such code.
int32_t locatorKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace vm
