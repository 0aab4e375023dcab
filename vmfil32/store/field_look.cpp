/*
 * Applies the configured colours and fonts to widgets and builds ready-made controls from them.
 * explanationBox calls setReadOnlyLook before it measures, because the font set there decides both
 * the width and the height of the box.
 */
#include "vmfil32/store/field_look.h"

#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

#include "runtime/text/cp1252.h"
#include "vmfil32/store/menu_texts.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/windowsettings.h"

namespace vm {

void setReadOnlyLook(QWidget* field) {
  QColor background = configuredColor(CfgReadOnlyColor);
  // Without a valid configured colour the palette stays as it was; the font below is set in either
  // case.
  if (background.isValid()) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    field->setPalette(palette);
    field->setAutoFillBackground(true);
  }
  field->setFont(configuredFont(CfgEntryFont));
}

QTextEdit* explanationBox(QWidget* parent, const char* name, const std::vector<uint8_t>& texts,
                          int widthChars) {
  auto* t = new QTextEdit(parent);
  t->setObjectName(name);
  t->setReadOnly(true);
  setReadOnlyLook(t);
  const int width = t->fontMetrics().averageCharWidth() * widthChars;
  // A scratch document wraps each text at the box's width, and the greatest height wins; the box
  // itself stays empty.
  QTextDocument doc;
  doc.setDefaultFont(t->font());
  doc.setTextWidth(width);
  qreal height = 0;
  QStringList shown;
  for (uint8_t n : texts) {
    shown << rt::toQt(GetMenuText(n));
    doc.setPlainText(shown.back());
    height = std::max(height, doc.size().height());
  }
  t->setProperty(kExplanationTexts, shown);
  // The frame counts on both sides. The width also reserves a scroll bar's room, and the 4 extra
  // pixels cover the fraction lost in the cast.
  t->setMinimumSize(width + 2 * t->frameWidth() + t->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                    static_cast<int>(height) + 2 * t->frameWidth() + 4);
  return t;
}

QPushButton* jobButton(QWidget* parent, const QString& name, const char* text, const char* tip) {
  auto* b = new QPushButton(rt::toQt(text), parent);
  b->setObjectName(name);
  b->setToolTip(rt::toQt(tip));
  b->setAutoDefault(false);
  return b;
}

}  // namespace vm
