/*
 * Converts between dialog units and pixels by a font's character cell, and fits pixel places to a
 * widget's contents or to an area. Every conversion goes through mulDiv(), and both base units are
 * kept at 1 or more because they also serve as divisors. placeInPixels() converts first and then
 * grows the size, leaving the top left corner alone.
 */
#include "runtime/ui/units.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace rt::ui {
namespace {

// Rounds a * b / c to the nearest integer, halves away from zero.
int mulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  // Division truncates toward zero, so half of c is added with the sign of p: 42 / 4 becomes 44 /
  // 4 = 11, and -42 / 4 gives -11. c must be positive.
  long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
  return static_cast<int>(q);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics m(font);
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Dividing by 26 gives twice the average, and adding 1 before halving rounds it: 390 pixels give
  // 15, then 8.
  cx_ = std::max(1, (m.horizontalAdvance(letters) / 26 + 1) / 2);
  cy_ = std::max(1, m.height());
}

DialogUnits::DialogUnits(int averageCharWidth, int charHeight)
    : cx_(std::max(1, averageCharWidth)), cy_(std::max(1, charHeight)) {}

int DialogUnits::toPixelsX(int du) const { return mulDiv(du, cx_, 4); }
int DialogUnits::toPixelsY(int du) const { return mulDiv(du, cy_, 8); }
int DialogUnits::fromPixelsX(int px) const { return mulDiv(px, 4, cx_); }
int DialogUnits::fromPixelsY(int px) const { return mulDiv(px, 8, cy_); }

QRect DialogUnits::toPixels(const QRect& du) const {
  return {toPixelsX(du.x()), toPixelsY(du.y()), toPixelsX(du.width()), toPixelsY(du.height())};
}

QRect DialogUnits::fromPixels(const QRect& px) const {
  return {fromPixelsX(px.x()), fromPixelsY(px.y()), fromPixelsX(px.width()),
          fromPixelsY(px.height())};
}

QSize DialogUnits::toPixels(const QSize& du) const {
  return {toPixelsX(du.width()), toPixelsY(du.height())};
}

QSize DialogUnits::fromPixels(const QSize& px) const {
  return {fromPixelsX(px.width()), fromPixelsY(px.height())};
}

QSize fittedSize(const QWidget& widget, QSize px) {
  QSize need = widget.minimumSizeHint().expandedTo(widget.minimumSize());
  px.setWidth(std::max(px.width(), need.width()));
  int height = need.height();
  // Asked at the width already grown above, since the height needed depends on it.
  if (widget.hasHeightForWidth()) height = std::max(height, widget.heightForWidth(px.width()));
  px.setHeight(std::max(px.height(), height));
  return px;
}

QRect fittedToArea(QRect px, const QRect& area) {
  if (area.width() <= 0 || area.height() <= 0) return px;
  px.setWidth(std::min(px.width(), area.width()));
  px.setHeight(std::min(px.height(), area.height()));
  // The size is cut first so that the upper bound never falls below the lower: a place 300 wide at
  // 600, in an area 800 wide from 0, moves to 500.
  px.moveLeft(std::clamp(px.x(), area.left(), area.left() + area.width() - px.width()));
  px.moveTop(std::clamp(px.y(), area.top(), area.top() + area.height() - px.height()));
  return px;
}

QRect placeInPixels(const QWidget& widget, const QRect& du) {
  QRect px = DialogUnits(widget.font()).toPixels(du);
  px.setSize(fittedSize(widget, px.size()));
  return px;
}

}  // namespace rt::ui
