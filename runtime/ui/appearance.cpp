/*
 * Translates stored colours and fonts to Qt's and back, and holds the tool-tip switch and the
 * default icon. The switch is a flag in one event filter on the application object, made at the
 * first call that sets or asks it.
 */
#include "runtime/ui/appearance.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <cmath>

#include "runtime/text/cp1252.h"

namespace rt::ui {

QColor toQColor(int32_t bgr) {
  if (bgr < 0) return {};
  // 0x00FF8000 gives red 0, green 0x80 and blue 0xFF.
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int32_t fromQColor(const QColor& color) {
  if (!color.isValid()) return kDefaultColor;
  return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QFont toQFont(std::string_view typeface, int pointSize) {
  QFont font = QApplication::font();
  QString family = toQt(typeface).trimmed();
  if (!family.isEmpty()) font.setFamily(family);
  if (pointSize > 0) font.setPointSize(pointSize);
  return font;
}

std::string typefaceOf(const QFont& font) { return fromQt(font.family()); }

int pointSizeOf(const QFont& font) {
  if (font.pointSize() > 0) return font.pointSize();
  // A font sized in pixels has no point size, and the result is then -1.
  return static_cast<int>(std::lround(font.pointSizeF()));
}

namespace {

// Swallows tool-tip events everywhere while tool tips are off.
class ToolTipFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* e) override {
    // Returning true ends the event here, before the widget sees it.
    return e->type() == QEvent::ToolTip && !shown;
  }
  bool shown = true;
};

ToolTipFilter* toolTipFilter() {
  static ToolTipFilter* filter = [] {
    // The application must exist by now: it owns the filter and is the object watched.
    auto* f = new ToolTipFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(f);
    return f;
  }();
  return filter;
}

}  // namespace

void setToolTipsShown(bool shown) { toolTipFilter()->shown = shown; }
bool toolTipsShown() { return toolTipFilter()->shown; }

void setDefaultWindowIcon(const QIcon& icon) { QApplication::setWindowIcon(icon); }

}  // namespace rt::ui
