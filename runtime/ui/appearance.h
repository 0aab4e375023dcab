// Colours, fonts, the tool-tip switch and the default window icon.
//
// Stored colours are LONGs 0x00BBGGRR (red in the low byte); -1 stands for a
// list's or control's default colour. Stored fonts are a typeface name
// (Windows-1252) and a size in points.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {

constexpr int32_t kDefaultColor = -1;

// 0x00BBGGRR to Qt; an invalid QColor for -1 (or any negative value).
QColor toQColor(int32_t bgr);
// Qt to 0x00BBGGRR; -1 for an invalid colour.
int32_t fromQColor(const QColor& color);

// The font of a stored typeface name and point size (0: the application's size).
QFont toQFont(std::string_view typeface, int pointSize);
// The stored name (Windows-1252) and point size of a font.
std::string typefaceOf(const QFont& font);
int pointSizeOf(const QFont& font);

// Tool tips in every window: on (the default) or off.
void setToolTipsShown(bool shown);
bool toolTipsShown();

// The icon of every window that sets none of its own.
void setDefaultWindowIcon(const QIcon& icon);

}  // namespace rt::ui
