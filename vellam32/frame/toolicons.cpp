/*
 * Paints the toolbar pictures with QPainter at run time and hands them out as QIcon objects.
 * toolIcon() looks a name up in the kIcons table, and render() then runs the matching draw
 * function once for each pixmap size. The draw functions are built from shared shape helpers, and
 * later shapes cover earlier ones, so the order of calls is part of the picture. Helpers leave
 * their pen and brush set on the painter, so code that paints after one must choose its own.
 * QPixmap needs an existing QGuiApplication, so icons can be asked for only after that object is
 * created.
 */
#include "vellam32/frame/toolicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cstring>
#include <functional>

namespace v32 {
namespace {

// Every icon is drawn on a 32 x 32 grid and rendered at two sizes.
using Draw = std::function<void(QPainter&)>;

const QColor kInk(40, 48, 72);
const QColor kBlue(52, 101, 164);
const QColor kLightBlue(164, 196, 236);
const QColor kGreen(56, 142, 60);
const QColor kRed(198, 40, 40);
const QColor kGold(230, 172, 40);
const QColor kPaper(252, 252, 246);
const QColor kGray(120, 124, 130);
const QColor kLightGray(210, 212, 216);
const QColor kBrown(150, 104, 56);

QPen pen(const QColor& c, double width = 1.5) {
  return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The ruling starts 4 units below the top edge, steps by 3.5 and stops 2 units short of the
// bottom. For the rectangle (8, 19, 16, 10) the lines fall at y = 23 and 26.5; the next, 30, is
// past the limit of 27.
void page(QPainter& p, QRectF r, bool lines = true) {
  p.setPen(pen(kInk, 1.2));
  p.setBrush(kPaper);
  p.drawRect(r);
  if (!lines) return;
  p.setPen(pen(kGray, 1.2));
  for (double y = r.top() + 4; y < r.bottom() - 2; y += 3.5)
    p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void envelope(QPainter& p, QRectF r) {
  p.setPen(pen(kInk, 1.3));
  p.setBrush(QColor(255, 244, 204));
  p.drawRect(r);
  QPainterPath flap;
  flap.moveTo(r.topLeft());
  flap.lineTo(r.center().x(), r.top() + r.height() * 0.6);
  flap.lineTo(r.topRight());
  p.setBrush(Qt::NoBrush);
  p.drawPath(flap);
}

// A filled arrow from `from` to `to`.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, double width = 3.5) {
  p.setPen(pen(c, width));
  QLineF line(to, from);
  line.setLength(line.length() - 0.1);
  QLineF shaft(from, to);
  // The shaft stops 1.2 pen widths before the tip, so that its round cap does not poke out past
  // the head. With width 3.2 from (16, 9) to (16, 24) it shrinks from 15 to 11.16 and ends at y =
  // 20.16. The two points must lie further apart than 1.2 widths, or the shaft would run
  // backwards.
  shaft.setLength(shaft.length() - width * 1.2);
  p.drawLine(shaft);
  QLineF a = line, b = line;
  a.setAngle(line.angle() + 35);
  b.setAngle(line.angle() - 35);
  a.setLength(width * 2.4);
  b.setLength(width * 2.4);
  QPolygonF head{to, a.p2(), b.p2()};
  p.setPen(pen(c, 1));
  p.setBrush(c);
  p.drawPolygon(head);
}

void person(QPainter& p, QPointF at, double scale, const QColor& c) {
  p.setPen(pen(kInk, 1.1));
  p.setBrush(QColor(244, 206, 170));
  p.drawEllipse(at + QPointF(0, -6 * scale), 4.2 * scale, 4.2 * scale);
  QPainterPath body;
  body.moveTo(at + QPointF(-8 * scale, 9 * scale));
  // The control points at -1 pull the curve up without being reached: at scale 1 its top is (9 - 3
  // - 3 + 9) / 8 = 1.5 below `at`, while the head ends 1.8 above it, so the two stay apart.
  body.cubicTo(at + QPointF(-8 * scale, -1 * scale), at + QPointF(8 * scale, -1 * scale),
               at + QPointF(8 * scale, 9 * scale));
  body.closeSubpath();
  p.setBrush(c);
  p.drawPath(body);
}

void magnifier(QPainter& p, QPointF center, double radius) {
  p.setPen(pen(kInk, 3.2));
  QLineF handle(center, center + QPointF(radius * 1.9, radius * 1.9));
  // The handle begins 0.72 radii out on both axes, about 1.02 radii along the diagonal, so it
  // starts at the rim and hardly shows through the translucent lens painted over it.
  handle.setP1(center + QPointF(radius * 0.72, radius * 0.72));
  p.drawLine(handle);
  p.setPen(pen(kInk, 1.6));
  p.setBrush(QColor(200, 226, 250, 220));
  p.drawEllipse(center, radius, radius);
  p.setPen(pen(Qt::white, 1.2));
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: the
  // glint starts at 100 degrees and sweeps 70, which puts it at the upper left.
  p.drawArc(QRectF(center.x() - radius * 0.6, center.y() - radius * 0.6, radius * 1.2,
                   radius * 1.2),
            100 * 16, 70 * 16);
}

void gear(QPainter& p, QPointF c, double r, const QColor& color) {
  QPainterPath teeth;
  const int n = 8;
  for (int i = 0; i < n; ++i) {
    QTransform t;
    // The later call applies first to the points: a tooth built around the origin is rotated there
    // and only then moved to `c`. With the calls swapped it would swing around the painter's
    // origin.
    t.translate(c.x(), c.y());
    t.rotate(360.0 * i / n);
    QPainterPath tooth;
    tooth.addRect(QRectF(-r * 0.22, -r * 1.25, r * 0.44, r * 0.6));
    teeth.addPath(t.map(tooth));
  }
  QPainterPath wheel;
  wheel.addEllipse(c, r, r);
  QPainterPath hole;
  hole.addEllipse(c, r * 0.4, r * 0.4);
  // Merging the shapes into one outline keeps the pen from drawing tooth feet inside the wheel.
  // The subtracted hole stays unpainted, so whatever lies beneath shows through.
  QPainterPath all = teeth.united(wheel).subtracted(hole);
  p.setPen(pen(kInk, 1.1));
  p.setBrush(color);
  p.drawPath(all);
}

// `tip` is the point and the base lies `w` behind it: for tip (8, 16), width 9 and `right` false,
// the base stands at x = 17.
void triangle(QPainter& p, QPointF tip, double w, double h, bool right, const QColor& c) {
  double back = right ? tip.x() - w : tip.x() + w;
  QPolygonF t{tip, QPointF(back, tip.y() - h / 2), QPointF(back, tip.y() + h / 2)};
  p.setPen(pen(kInk, 1));
  p.setBrush(c);
  p.drawPolygon(t);
}

void bar(QPainter& p, double x) {
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue.darker(120));
  p.drawRect(QRectF(x - 1.5, 9, 3, 14));
}

void drawImport(QPainter& p) {
  p.setPen(pen(kInk, 1.3));
  p.setBrush(kBrown.lighter(130));
  QPolygonF tray{{4, 18}, {28, 18}, {28, 29}, {4, 29}};
  p.drawPolygon(tray);
  p.setBrush(kBrown);
  p.drawRect(QRectF(10, 18, 12, 4));
  envelope(p, QRectF(9, 3, 14, 9));
  arrow(p, {16, 9}, {16, 24}, kGreen, 3.2);
}

void drawDatabase(QPainter& p) {
  QRectF body(5, 7, 18, 19);
  p.setPen(pen(kInk, 1.2));
  p.setBrush(kLightBlue);
  p.drawRect(body);
  p.setBrush(kBlue.lighter(140));
  p.drawEllipse(QRectF(5, 22, 18, 7));
  p.setPen(Qt::NoPen);
  // This borderless fill hides the upper half of the bottom ellipse and leaves a rounded foot. It
  // also eats into the side outlines, hence the two lines drawn again afterwards.
  p.drawRect(QRectF(5.6, 7, 16.8, 18));
  p.setPen(pen(kInk, 1.2));
  p.drawLine(QPointF(5, 7), QPointF(5, 25.5));
  p.drawLine(QPointF(23, 7), QPointF(23, 25.5));
  p.setBrush(kLightBlue);
  p.drawEllipse(QRectF(5, 4, 18, 7));
  p.setPen(pen(kGold.darker(130), 2.4));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(16, 14, 13, 13), 30 * 16, 250 * 16);
  triangle(p, {28.6, 18.6}, 5, 6, false, kGold);
}

void drawSetup(QPainter& p) {
  gear(p, {13, 13}, 8, kLightGray);
  gear(p, {23, 23}, 5.2, kGold);
}

void drawTask(QPainter& p) {
  p.setPen(pen(kInk, 1.4));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
  p.setPen(pen(kGray, 1.4));
  for (int i = 0; i < 12; ++i) {
    QLineF tick(QPointF(16, 16), QPointF(16, 5));
    // Qt angles grow counter-clockwise from three o'clock, so 90 - i * 30 walks clockwise from
    // twelve: i = 3 gives 0. The length stays 11, and the visible tick is its outer 18%, about 2
    // units.
    tick.setAngle(90 - i * 30);
    QLineF inner(tick.pointAt(0.82), tick.p2());
    p.drawLine(inner);
  }
  p.setPen(pen(kInk, 2.2));
  p.drawLine(QPointF(16, 16), QPointF(16, 8));
  p.setPen(pen(kRed, 2.0));
  p.drawLine(QPointF(16, 16), QPointF(22, 19));
}

void drawPersons(QPainter& p) { person(p, {16, 17}, 1.3, kBlue); }

void drawDuplicates(QPainter& p) {
  person(p, {11, 15}, 1.05, kGray);
  person(p, {20, 19}, 1.05, kBlue);
}

void drawExportAddresses(QPainter& p) {
  p.setPen(pen(kInk, 1.2));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(2, 6, 20, 15), 2, 2);
  person(p, {8, 14}, 0.6, kBlue);
  p.setPen(pen(kGray, 1.3));
  p.drawLine(QPointF(13, 11), QPointF(19, 11));
  p.drawLine(QPointF(13, 14.5), QPointF(19, 14.5));
  p.drawLine(QPointF(13, 18), QPointF(17, 18));
  arrow(p, {15, 26}, {30, 26}, kGreen, 3.0);
}

void drawCount(QPainter& p) {
  p.setPen(pen(kBrown.darker(130), 2.0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(4, 4, 24, 24));
  const QColor beads[] = {kRed, kGold, kGreen};
  for (int row = 0; row < 3; ++row) {
    double y = 10 + row * 6;
    p.setPen(pen(kGray, 1.2));
    p.drawLine(QPointF(5, y), QPointF(27, y));
    p.setPen(pen(kInk, 0.8));
    p.setBrush(beads[row]);
    // The rows hold 4, 3 and 2 beads. The step of 4.2 equals the bead diameter, so neighbours
    // touch.
    for (int b = 0; b < 3 - row + 1; ++b) p.drawEllipse(QPointF(8.5 + b * 4.2, y), 2.1, 2.1);
  }
}

void drawTrash(QPainter& p) {
  p.setPen(pen(kInk, 1.3));
  p.setBrush(kLightGray);
  QPolygonF can{{8, 10}, {24, 10}, {22, 29}, {10, 29}};
  p.drawPolygon(can);
  p.setPen(pen(kGray, 1.4));
  for (double x : {12.5, 16.0, 19.5}) p.drawLine(QPointF(x, 13), QPointF(x, 26));
  p.setPen(pen(kInk, 1.3));
  p.setBrush(kGray);
  p.drawRect(QRectF(6, 6.5, 20, 3.5));
  p.drawRect(QRectF(13, 3.5, 6, 3));
}

void drawAttach(QPainter& p) {
  page(p, QRectF(5, 3, 18, 25));
  QPainterPath clip;
  clip.moveTo(21, 20);
  clip.lineTo(21, 7);
  clip.arcTo(QRectF(21, 3, 7, 7), 180, -180);
  clip.lineTo(28, 24);
  clip.arcTo(QRectF(18, 19, 10, 10), 0, -180);
  clip.lineTo(18, 10);
  p.setPen(pen(kGray.darker(140), 1.8));
  // Qt closes an open path when filling it, so the brush left over from page() would paint over
  // the ruled lines inside the clip.
  p.setBrush(Qt::NoBrush);
  p.drawPath(clip);
}

void drawExportMessages(QPainter& p) {
  envelope(p, QRectF(2, 5, 20, 14));
  arrow(p, {14, 25}, {30, 25}, kGreen, 3.0);
}

void drawPrint(QPainter& p) {
  page(p, QRectF(9, 3, 14, 10), false);
  p.setPen(pen(kInk, 1.3));
  p.setBrush(kLightGray);
  p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
  p.setBrush(kGreen);
  p.drawEllipse(QPointF(25, 16), 1.4, 1.4);
  page(p, QRectF(8, 19, 16, 10));
}

void drawCopy(QPainter& p) {
  page(p, QRectF(4, 3, 16, 20));
  page(p, QRectF(12, 9, 16, 20));
}

void drawIndexedWords(QPainter& p) {
  page(p, QRectF(4, 3, 24, 26), false);
  for (int i = 0; i < 4; ++i) {
    double y = 9 + i * 5.5;
    p.setPen(pen(kGreen, 2.0));
    p.drawLine(QPointF(7, y), QPointF(9, y + 2));
    p.drawLine(QPointF(9, y + 2), QPointF(12.5, y - 2));
    p.setPen(pen(kGray, 1.6));
    p.drawLine(QPointF(15, y), QPointF(25, y));
  }
}

void drawBuildIndex(QPainter& p) {
  page(p, QRectF(3, 3, 18, 24));
  p.setPen(pen(kRed, 1.4));
  p.setFont(QFont("Sans", 7, QFont::Bold));
  // drawText() takes its colour from the pen. The font is subject to render()'s scaling like the
  // shapes, so it shrinks with them on the small pixmaps.
  p.drawText(QRectF(3, 4, 18, 10), Qt::AlignCenter, "A-Z");
  gear(p, {23, 22}, 5.5, kGold);
}

void drawSearch(QPainter& p) {
  page(p, QRectF(3, 3, 17, 22));
  magnifier(p, {18, 17}, 6.2);
}

void drawProSearch(QPainter& p) {
  page(p, QRectF(3, 3, 17, 22));
  magnifier(p, {18, 17}, 6.2);
  p.setPen(pen(kRed, 2.2));
  p.drawLine(QPointF(18, 14), QPointF(18, 20));
  p.drawLine(QPointF(15, 17), QPointF(21, 17));
}

void drawExit(QPainter& p) {
  p.setPen(pen(kInk, 1.3));
  p.setBrush(kBrown.lighter(120));
  p.drawRect(QRectF(6, 3, 14, 26));
  p.setBrush(kBrown);
  QPolygonF door{{6, 3}, {15, 6}, {15, 29}, {6, 29}};
  p.drawPolygon(door);
  p.setBrush(kGold);
  p.drawEllipse(QPointF(13, 17), 1.2, 1.2);
  arrow(p, {17, 16}, {30, 16}, kRed, 3.0);
}

void drawFirstPage(QPainter& p) {
  bar(p, 6);
  // The second tip, x = 17, sits on the first one's base, 8 + 9. drawLastPage() mirrors this
  // around x = 16: 6, 8 and 17 become 26, 24 and 15.
  triangle(p, {8, 16}, 9, 14, false, kLightBlue);
  triangle(p, {17, 16}, 9, 14, false, kLightBlue);
}
void drawPriorPage(QPainter& p) {
  triangle(p, {5, 16}, 10, 14, false, kLightBlue);
  triangle(p, {15, 16}, 10, 14, false, kLightBlue);
}
void drawPriorRecord(QPainter& p) { triangle(p, {9, 16}, 12, 16, false, kLightBlue); }
void drawNextRecord(QPainter& p) { triangle(p, {23, 16}, 12, 16, true, kLightBlue); }
void drawNextPage(QPainter& p) {
  triangle(p, {17, 16}, 10, 14, true, kLightBlue);
  triangle(p, {27, 16}, 10, 14, true, kLightBlue);
}
void drawLastPage(QPainter& p) {
  triangle(p, {15, 16}, 9, 14, true, kLightBlue);
  triangle(p, {24, 16}, 9, 14, true, kLightBlue);
  bar(p, 26);
}

void drawFilterPrevious(QPainter& p) {
  person(p, {19, 17}, 1.0, kBlue);
  triangle(p, {3, 16}, 7, 11, false, kGold);
}
void drawFilterLocate(QPainter& p) {
  person(p, {13, 15}, 1.0, kBlue);
  magnifier(p, {20, 20}, 4.5);
}
void drawFilterNext(QPainter& p) {
  person(p, {13, 17}, 1.0, kBlue);
  triangle(p, {29, 16}, 7, 11, true, kGold);
}

// The browse's bookmark button: a ribbon, gold while a bookmark is set,
// an empty outline while none is.
void bookmarkRibbon(QPainter& p, bool set) {
  QPainterPath ribbon;
  ribbon.moveTo(9, 3);
  ribbon.lineTo(23, 3);
  ribbon.lineTo(23, 29);
  ribbon.lineTo(16, 22);
  ribbon.lineTo(9, 29);
  ribbon.closeSubpath();
  p.setPen(pen(set ? kInk : kGray, 1.5));
  p.setBrush(set ? QBrush(kGold) : QBrush(Qt::NoBrush));
  p.drawPath(ribbon);
}
void drawAlert(QPainter& p) { bookmarkRibbon(p, true); }
void drawAlertNo(QPainter& p) { bookmarkRibbon(p, false); }

void drawProgram(QPainter& p) {
  p.setPen(pen(kInk, 1.3));
  p.setBrush(kBrown.lighter(125));
  p.drawRect(QRectF(3, 12, 26, 17));
  p.setBrush(kBrown);
  p.drawRect(QRectF(2, 9, 28, 5));
  p.setBrush(kGold);
  p.drawRect(QRectF(12, 17, 8, 3));
  envelope(p, QRectF(8, 2, 16, 10));
}

struct Named {
  const char* name;
  void (*draw)(QPainter&);
};

// The strings are the lookup keys of toolIcon(), compared exactly and with case, so a renamed
// entry gives an empty icon to callers that still use the old name.
const Named kIcons[] = {
    {"IMPORT", drawImport},
    {"TIDNING", drawDatabase},
    {"SETUP", drawSetup},
    {"TASK", drawTask},
    {"PERS2", drawPersons},
    {"DUPL", drawDuplicates},
    {"EXPADR", drawExportAddresses},
    {"COUNT", drawCount},
    {"TRASH1", drawTrash},
    {"ATTACH", drawAttach},
    {"EXPMSG", drawExportMessages},
    {"SKRIV7", drawPrint},
    {"COPY", drawCopy},
    {"KONTROLL", drawIndexedWords},
    {"ADMIN", drawBuildIndex},
    {"SEARCH2", drawSearch},
    {"SEARCH3", drawProSearch},
    {"EXIT1", drawExit},
    {"FIRSTPAGE", drawFirstPage},
    {"PRIORPAGE", drawPriorPage},
    {"PRIORRECORD", drawPriorRecord},
    {"NEXTRECORD", drawNextRecord},
    {"NEXTPAGE", drawNextPage},
    {"LASTPAGE", drawLastPage},
    {"FILTERPREVIOUS", drawFilterPrevious},
    {"FILTERLOCATE", drawFilterLocate},
    {"FILTERNEXT", drawFilterNext},
    {"ALERT", drawAlert},
    {"ALERTNO", drawAlertNo},
    {"AASYSTEM", drawProgram},
};

QIcon render(void (*draw)(QPainter&)) {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The division is in floating point: 16 / 32.0 gives 0.5, whereas integer division would give
    // 0 and shrink the drawing to nothing.
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

// Null and unknown names both give an empty icon. A match is painted afresh on every call, as
// nothing is cached here.
QIcon toolIcon(const char* name) {
  if (!name) return {};
  for (const Named& n : kIcons)
    if (std::strcmp(n.name, name) == 0) return render(n.draw);
  return {};
}

QIcon programIcon() { return toolIcon("AASYSTEM"); }

}  // namespace v32
