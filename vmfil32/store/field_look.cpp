#include "vmfil32/store/field_look.h"

#include <QPalette>
#include <QWidget>

#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {

void setReadOnlyLook(QWidget* field) {
  QColor background = configuredColor(CfgReadOnlyColor);
  if (background.isValid()) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    field->setPalette(palette);
    field->setAutoFillBackground(true);
  }
  field->setFont(configuredFont(CfgEntryFont));
}

}  // namespace vm
