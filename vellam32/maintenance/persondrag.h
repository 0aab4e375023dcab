// The drag of a person from the persons browse onto the merge window's
// list: the drag signature "PERSON" is the data's format, and the data is
// the person's ID as a number.
#pragma once

#include <cstdint>

class QMimeData;
class QWidget;

namespace v32 {

QMimeData* personDragData(uint32_t personId);
// The person a drag carries; 0 when it carries none.
uint32_t draggedPerson(const QMimeData* data);
// Drags the person from `source` until it is dropped or given up.
void dragPerson(QWidget* source, uint32_t personId);

}  // namespace v32
