/*
 * Packs a person's ID as decimal text under a private MIME type and reads it back on the drop
 * side, so 42 travels as "42".
 */
#include "vellam32/maintenance/persondrag.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace v32 {
namespace {

const QString kPersonFormat = QStringLiteral("application/x-vellamor-PERSON");

}  // namespace

QMimeData* personDragData(uint32_t personId) {
  auto* data = new QMimeData;
  data->setData(kPersonFormat, QByteArray::number(personId));
  return data;
}

uint32_t draggedPerson(const QMimeData* data) {
  if (!data || !data->hasFormat(kPersonFormat)) return 0;
  bool ok = false;
  const uint32_t id = data->data(kPersonFormat).toUInt(&ok);
  // Text that is no number, or too large for the type, gives 0, the same as no person.
  return ok ? id : 0;
}

void dragPerson(QWidget* source, uint32_t personId) {
  if (personId == 0) return;
  auto* drag = new QDrag(source);
  // The drag takes ownership of the data.
  drag->setMimeData(personDragData(personId));
  drag->exec(Qt::CopyAction);
}

}  // namespace v32
