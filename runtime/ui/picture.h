// Display pictures of list columns and fields.
//
// A picture turns a stored value into its text: a text of at most n
// characters, a date (a day number) or a time (hundredths after midnight) in
// the format chosen in the preferences, or a number of at most n digits.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <variant>

namespace rt::ui {

// A cell's value: nothing, a number, or Windows-1252 text.
using CellValue = std::variant<std::monostate, int64_t, std::string>;

struct Picture {
  enum class Kind { Text, Date, Time, Number };
  Kind kind = Kind::Text;
  int size = 0;  // characters of a text (0: all), digits of a number
  // Dates: "mm-dd-yyyy", "dd-mm-yyyy", "yyyy-mm-dd", or empty for the
  // system's short date. Times: "hh:mm", "hh:mmXM" (12-hour clock with AM or
  // PM), or empty for the system's time format.
  std::string format;

  static Picture text(int characters = 0) { return {Kind::Text, characters, {}}; }
  static Picture date(std::string format = {}) { return {Kind::Date, 0, std::move(format)}; }
  static Picture time(std::string format = {}) { return {Kind::Time, 0, std::move(format)}; }
  static Picture number(int digits) { return {Kind::Number, digits, {}}; }
};

// The text of a value under a picture. A date or time of 0 is blank; a
// number too long for its digits shows as '#' in each digit.
QString formatValue(const Picture& picture, const CellValue& value);
QString formatDate(int32_t dayNumber, const std::string& format);
QString formatTime(int32_t hundredths, const std::string& format);
// Texts among which the widest value of a date, time or number picture is
// found (every month of a date, times before and after noon, a number of
// all its digits); nothing for a text, whose width the column declares.
QStringList widestValues(const Picture& picture);

}  // namespace rt::ui
