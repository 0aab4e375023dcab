/*
 * Turns cell values into display text under a picture. formatValue() looks first at what the value
 * holds, then at the picture's kind, and hands numbers to formatDate(), formatTime() or
 * formatNumber(). widestValues() sends sample dates and times through the same formatters, so that
 * the samples take the same form as the cells.
 */
#include "runtime/ui/picture.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include "runtime/text/cp1252.h"
#include "runtime/text/datetime.h"
#include "runtime/text/str.h"

namespace rt::ui {
namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// The minus sign takes up a place: -123 in 3 digits shows as "###". With 0 digits there is no
// limit.
QString formatNumber(int64_t v, int digits) {
  QString s = QString::number(v);
  if (digits > 0 && s.size() > digits) return QString(digits, QLatin1Char('#'));
  return s;
}

}  // namespace

QString formatDate(int32_t dayNumber, const std::string& format) {
  if (dayNumber <= 0) return {};
  Ymd d = calendarDate(dayNumber);
  QString dd = twoDigits(d.day), mm = twoDigits(d.month);
  QString yyyy = QStringLiteral("%1").arg(d.year, 4, 10, QLatin1Char('0'));
  if (format == "mm-dd-yyyy") return mm + '-' + dd + '-' + yyyy;
  if (format == "dd-mm-yyyy") return dd + '-' + mm + '-' + yyyy;
  if (format == "yyyy-mm-dd") return yyyy + '-' + mm + '-' + dd;
  // Reached with an empty format and with one not listed above.
  return QLocale::system().toString(QDate(d.year, d.month, d.day), QLocale::ShortFormat);
}

QString formatTime(int32_t hundredths, const std::string& format) {
  if (hundredths <= 0) return {};
  Hms t = clockParts(hundredths);
  if (format == "hh:mm") return twoDigits(t.hour) + ':' + twoDigits(t.minute);
  if (format == "hh:mmXM") {
    // Hours 0 and 12 both show as 12: five past midnight is "12:05AM", five past 13 is "01:05PM".
    int h = t.hour % 12 == 0 ? 12 : t.hour % 12;
    return twoDigits(h) + ':' + twoDigits(t.minute) + (t.hour < 12 ? "AM" : "PM");
  }
  return QLocale::system().toString(QTime(t.hour, t.minute, t.second), QLocale::ShortFormat);
}

QString formatValue(const Picture& picture, const CellValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return {};
  if (const auto* text = std::get_if<std::string>(&value)) {
    std::string_view s = *text;
    // Cuts bytes before the conversion, which are characters in Windows-1252. Text under another
    // kind of picture is shown uncut.
    if (picture.kind == Picture::Kind::Text && picture.size > 0 &&
        s.size() > static_cast<size_t>(picture.size))
      s = s.substr(0, static_cast<size_t>(picture.size));
    return toQt(clipped(s));
  }
  int64_t v = std::get<int64_t>(value);
  switch (picture.kind) {
    case Picture::Kind::Date: return formatDate(static_cast<int32_t>(v), picture.format);
    case Picture::Kind::Time: return formatTime(static_cast<int32_t>(v), picture.format);
    case Picture::Kind::Number: return formatNumber(v, picture.size);
    case Picture::Kind::Text: return QString::number(v);
  }
  return {};
}

QStringList widestValues(const Picture& picture) {
  QStringList values;
  switch (picture.kind) {
    case Picture::Kind::Date:
      // Day 28 gives two digits, and each month is tried because a system format may spell out
      // names of unequal width.
      for (int month = 1; month <= 12; ++month)
        values << formatDate(dayNumber(2000, month, 28), picture.format);
      break;
    case Picture::Kind::Time:
      for (int hour : {0, 10, 12, 23}) values << formatTime(clockTime(hour, 58, 58), picture.format);
      break;
    case Picture::Kind::Number:
      // Digits may differ in width in a proportional font, so size 3 gives "000" to "999".
      if (picture.size > 0)
        for (char digit = '0'; digit <= '9'; ++digit)
          values << QString(picture.size, QLatin1Char(digit));
      break;
    case Picture::Kind::Text: break;
  }
  return values;
}

}  // namespace rt::ui
