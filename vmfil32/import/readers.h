// The readers of the import types: which reader converts the files of a
// type, by the type's name, as its row of the type table says.
#pragma once

#include <memory>
#include <string_view>

#include "vmfil32/import/reader.h"

namespace vm::import {

// A new reader for the import type, or nullptr for a type without one.
std::unique_ptr<SourceReader> readerFor(std::string_view typeName);

// readerFor as the import window takes it.
ReaderFactory sourceReaders();

}  // namespace vm::import
