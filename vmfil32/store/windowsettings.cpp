/*
 * Moves window places and appearance settings between the stored configuration and the user
 * interface. Places are held in dialog units and pass through storedPlace and keepPlace, which
 * pick one of two tables; windows use the whole rectangle, dialogs only its size. Fonts, colours
 * and switches are read from Konfig on each call, with nothing cached here.
 */
#include "vmfil32/store/windowsettings.h"

#include <QWidget>
#include <algorithm>
#include <string>

#include "runtime/ui/appearance.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window.h"
#include "vmfil32/store/layouts.h"
#include "vmfil32/store/placekeeper.h"
#include "vmfil32/store/settings.h"

namespace vm {
namespace {

uint8_t positions(PositionTable table, uint8_t op, uint8_t slot, WinSlot* values) {
  return table == PositionTable::First ? WindowPos(op, slot, values) : WindowPos2(op, slot, values);
}

QRect storedPlace(PositionTable table, uint8_t slot) {
  WinSlot s;
  positions(table, LayoutGet, slot, &s);
  // A slot without a positive width and height counts as empty; the null rectangle returned fails
  // the callers' isValid() test.
  if (s.W <= 0 || s.H <= 0) return {};
  return QRect(s.X, s.Y, s.W, s.H);
}

// Slot fields are 16 bits wide: 40000 is kept as 32767, where a plain cast would wrap to -25536.
int16_t slotValue(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

void keepPlace(PositionTable table, uint8_t slot, const QRect& du) {
  WinSlot s{slotValue(du.x()), slotValue(du.y()), slotValue(du.width()), slotValue(du.height())};
  positions(table, LayoutStore, slot, &s);
}

}  // namespace

void restorePlace(rt::ui::Window& window, PositionTable table, uint8_t slot) {
  QRect du = storedPlace(table, slot);
  if (du.isValid()) window.setGeometryDu(du);
  window.setBuiltInPlace(windowSlotIsBuiltIn(static_cast<uint8_t>(table), slot));
  window.fitFirstSize();  // a window that takes its place as it opens
  // Hooked up last, after the stored place has been applied. The callback holds the window by
  // reference, so it must not outlive it.
  keepPlaceOnChange(window, [&window, table, slot] { storePlace(window, table, slot); });
}

void storePlace(const rt::ui::Window& window, PositionTable table, uint8_t slot) {
  // An iconized window has no useful geometry, so the slot keeps the last normal place.
  if (!window.isIconized()) keepPlace(table, slot, window.geometryDu());
}

void restorePlace(QWidget& dialog, PositionTable table, uint8_t slot) {
  // Without a stored size the window system would cut a tall dialog to a
  // part of the screen and squeeze its fields.
  const QRect du = storedPlace(table, slot);
  // Only the size is taken from the slot; the stored position is dropped, since dialogPlace
  // chooses where the dialog opens.
  const QSize size = du.isValid() ? rt::ui::placeInPixels(dialog, du).size()
                                  : rt::ui::fittedSize(dialog, dialog.sizeHint());
  dialog.setGeometry(rt::ui::dialogPlace(size));
}

void storePlace(const QWidget& dialog, PositionTable table, uint8_t slot) {
  if (!dialog.isMinimized())
    keepPlace(table, slot, rt::ui::DialogUnits(dialog.font()).fromPixels(dialog.geometry()));
}

int32_t configuredValue(uint8_t item) {
  int32_t value = 0;
  std::string unused;
  Konfig(KonfigGet2, item, value, unused);
  return value;
}

QColor configuredColor(uint8_t item) { return rt::ui::toQColor(configuredValue(item)); }

QFont configuredFont(uint8_t item) {
  int32_t size = 0;
  std::string name;
  // A font item uses both outputs of Konfig: the number is the size and the text the typeface.
  Konfig(KonfigGet2, item, size, name);
  return rt::ui::toQFont(name, size);
}

}  // namespace vm
