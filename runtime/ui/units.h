// Dialog units: the units in which window positions, sizes and list column
// widths are given and stored.
//
// One horizontal unit is a quarter of the font's average character width and
// one vertical unit an eighth of its character height, so a layout keeps its
// proportions under any font. The average width is that of the 52 Latin
// letters, rounded.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace rt::ui {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  // Base units straight from a character cell (for tests and fixed layouts).
  DialogUnits(int averageCharWidth, int charHeight);

  int averageCharWidth() const { return cx_; }
  int charHeight() const { return cy_; }

  int toPixelsX(int du) const;
  int toPixelsY(int du) const;
  int fromPixelsX(int px) const;
  int fromPixelsY(int px) const;
  QRect toPixels(const QRect& du) const;
  QRect fromPixels(const QRect& px) const;
  QSize toPixels(const QSize& du) const;
  QSize fromPixels(const QSize& px) const;

 private:
  int cx_, cy_;
};

// A place in dialog units as pixels of the widget's font, never smaller than
// its contents need: the minimum of its layout and, where a wrapped text
// makes the height depend on the width, the height at the place's width.
// A dialog placed at a stored or declared size therefore never squeezes its
// entry fields below the height of their font.
QRect placeInPixels(const QWidget& widget, const QRect& du);
// A size in pixels grown to what the widget's contents need, as above.
QSize fittedSize(const QWidget& widget, QSize px);
// A place in pixels moved and, where it is larger, cut to lie within `area`
// (the screen, or the frame's client area); an empty area changes nothing.
QRect fittedToArea(QRect px, const QRect& area);

}  // namespace rt::ui
