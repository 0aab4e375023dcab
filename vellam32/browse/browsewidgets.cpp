#include "vellam32/browse/browsewidgets.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <string>

#include "runtime/text/datetime.h"
#include "runtime/text/str.h"
#include "runtime/ui/appearance.h"
#include "vmfil32/store/pictures.h"
#include "vmfil32/store/settings.h"

namespace v32 {

QFont configuredFontOr(uint8_t item, const char* fallback) {
  int32_t size = 0;
  std::string name;
  Konfig(KonfigGet2, item, size, name);
  if (rt::clip(name).empty()) name = fallback;
  return rt::ui::toQFont(rt::clip(name), size);
}

int32_t typedDate(const QString& typed) {
  std::string description, picture;
  SetDate(description, picture);
  QDate d;
  if (picture == "mm-dd-yyyy") d = QDate::fromString(typed.trimmed(), "MM-dd-yyyy");
  if (picture == "dd-mm-yyyy") d = QDate::fromString(typed.trimmed(), "dd-MM-yyyy");
  if (picture == "yyyy-mm-dd") d = QDate::fromString(typed.trimmed(), "yyyy-MM-dd");
  if (!d.isValid()) d = QLocale::system().toDate(typed.trimmed(), QLocale::ShortFormat);
  if (!d.isValid()) d = QDate::fromString(typed.trimmed(), Qt::ISODate);
  return d.isValid() ? rt::dayNumber(d.year(), d.month(), d.day()) : 0;
}

int16_t slotValue(int v) { return static_cast<int16_t>(std::clamp(v, -1, 1999)); }

}  // namespace v32
