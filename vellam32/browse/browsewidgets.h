// Small pieces the message browse windows share: the configured fonts, a
// date typed in a locator field, and values stored into a position slot.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

namespace v32 {

// The font of a settings item, `fallback` when the item names none.
QFont configuredFontOr(uint8_t item, const char* fallback);
// A date typed in a date field, by the configured picture; 0 when it is none.
int32_t typedDate(const QString& typed);
// A size or position as a slot holds it.
int16_t slotValue(int v);

}  // namespace v32
