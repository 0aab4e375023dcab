// The look of read-only value fields as the preferences set it: the
// read-only background colour (settings item 23) and the entry field font
// (item 35), both read from the loaded settings when applied.
#pragma once

class QWidget;

namespace vm {

// Gives `field` the read-only background colour and the entry field font.
void setReadOnlyLook(QWidget* field);

}  // namespace vm
