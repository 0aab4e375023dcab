// The makers of the readers that the import types' rows name (filetypes.cpp),
// each defined in its reader's source. They stand here, apart from the
// readers' headers, so that the type table includes no reader, while the
// readers look up their type's row (what its headers are like).
#pragma once

#include <memory>
#include <string_view>

namespace vm::import {

class SourceReader;

// The readers as the engine calls them (ReaderMaker), given the type's
// name; the rows of the type table say which types each serves.
std::unique_ptr<SourceReader> makeBrowserMailReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeCaptureTextReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeCimCabinetReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeCs3CabinetReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeEudoraReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeGoldenCompassReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeGravityReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeNavCisSaveReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeNewsStoreReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeNewsTextReader(std::string_view typeName);
std::unique_ptr<SourceReader> makePegasusReader(std::string_view typeName);
std::unique_ptr<SourceReader> makeUnixMboxReader(std::string_view typeName);
// The table reader of an import type, or nullptr for another type.
std::unique_ptr<SourceReader> makeTableReader(std::string_view typeName);

}  // namespace vm::import
