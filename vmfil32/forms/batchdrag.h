// The drag data of an import procedure: the procedures browse (BrowseBatch)
// drags a procedure with it, and the task form takes a procedure dropped
// onto its list by it.
#pragma once

#include <cstdint>

class QMimeData;

namespace vm {

// The drag identifier of a procedure and the BAT.ID it carries.
inline constexpr const char* kBatchMime = "application/x-vellamor-batch";
QMimeData* batchMimeData(uint32_t batchId);
// The BAT.ID of a dragged procedure; 0 for other data.
uint32_t batchOfMimeData(const QMimeData* data);

}  // namespace vm
