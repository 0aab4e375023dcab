// The look of read-only value fields as the preferences set it: the
// read-only background colour (settings item 23) and the entry field font
// (item 35), both read from the loaded settings when applied; and the
// read-only boxes of the explanatory texts in that look; and the push
// buttons of the job windows.
#pragma once

#include <cstdint>
#include <vector>

class QPushButton;
class QString;
class QTextEdit;
class QWidget;

namespace vm {

// Gives `field` the read-only background colour and the entry field font.
void setReadOnlyLook(QWidget* field);

// A read-only text box with that look for the explanatory texts `texts`
// (GetMenuText numbers) that it will show, `widthChars` average characters
// wide and tall enough for the longest of them, so that none needs a
// scroll bar. It holds no text yet; its property kExplanationTexts holds
// those texts (a QStringList).
inline constexpr char kExplanationTexts[] = "explanationTexts";
QTextEdit* explanationBox(QWidget* parent, const char* name, const std::vector<uint8_t>& texts,
                          int widthChars = 72);

// A push button named `name` with its Windows-1252 caption and tooltip,
// never the default button of its window (Enter does not press it).
QPushButton* jobButton(QWidget* parent, const QString& name, const char* text, const char* tip);

}  // namespace vm
