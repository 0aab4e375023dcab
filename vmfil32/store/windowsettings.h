// What the windows take from the settings when they open and give back when
// they close: their place from a window position slot, the fonts and the
// colours of the configuration items.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <cstdint>

class QWidget;

namespace rt::ui {
class Window;
}

namespace vm {

// The two window position tables (WindowPos, WindowPos2).
enum class PositionTable : uint8_t { First = 1, Second = 2 };

// A window takes the slot's place (dialog units of its font) when the slot
// holds a size, within the frame's client area; a dialog takes the slot's
// size, never smaller than its contents need (the size they need when the
// slot holds none), and opens centred over the window that opens it
// (rt::ui::dialogPlace). Each gives its place back unless it is minimized;
// a window also keeps its place in the slot as the user moves or sizes it.
void restorePlace(rt::ui::Window& window, PositionTable table, uint8_t slot);
void storePlace(const rt::ui::Window& window, PositionTable table, uint8_t slot);
void restorePlace(QWidget& dialog, PositionTable table, uint8_t slot);
void storePlace(const QWidget& dialog, PositionTable table, uint8_t slot);

// A LONG item of the second configuration group (colours, switches).
int32_t configuredValue(uint8_t item);
// A colour item; an invalid colour for -1.
QColor configuredColor(uint8_t item);
// A font item (CfgListFont, CfgEntryFont, ...): its typeface and size.
QFont configuredFont(uint8_t item);

}  // namespace vm
