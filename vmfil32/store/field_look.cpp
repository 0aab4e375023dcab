#include "vmfil32/store/field_look.h"

#include <QPalette>
#include <QWidget>
#include <string>

#include "runtime/ui/appearance.h"
#include "vmfil32/store/settings.h"

namespace vm {

void setReadOnlyLook(QWidget* field) {
  int32_t color = 0, size = 0;
  std::string unused, typeface;
  Konfig(KonfigGet2, CfgReadOnlyColor, color, unused);
  Konfig(KonfigGet2, CfgEntryFont, size, typeface);
  QColor background = rt::ui::toQColor(color);
  if (background.isValid()) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    field->setPalette(palette);
    field->setAutoFillBackground(true);
  }
  field->setFont(rt::ui::toQFont(typeface, size));
}

}  // namespace vm
