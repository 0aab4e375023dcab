/*
 * Finds an import type's table row by name and has that row's factory make the reader.
 */
#include "vmfil32/import/readers.h"

#include "runtime/text/str.h"
#include "vmfil32/import/filetypes.h"

namespace vm::import {

std::unique_ptr<SourceReader> readerFor(std::string_view typeName) {
  typeName = rt::clipped(typeName);
  const ImportType* type = importTypeNamed(typeName);
  // An unknown name and a row without a factory both give nullptr.
  return type && type->reader ? type->reader(typeName) : nullptr;
}

ReaderFactory sourceReaders() { return readerFor; }

}  // namespace vm::import
