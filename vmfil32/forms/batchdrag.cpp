/*
 * Carries a procedure id through drag and drop as decimal text under one private format, with 0
 * meaning no id.
 */
#include "vmfil32/forms/batchdrag.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

namespace vm {

QMimeData* batchMimeData(uint32_t batchId) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kBatchMime), QByteArray::number(batchId));
  return data;
}

uint32_t batchOfMimeData(const QMimeData* data) {
  if (!data || !data->hasFormat(QString::fromLatin1(kBatchMime))) return 0;
  bool ok = false;
  // Text that is no number, or too large, clears ok.
  const uint32_t id = data->data(QString::fromLatin1(kBatchMime)).toUInt(&ok);
  return ok ? id : 0;
}

}  // namespace vm
