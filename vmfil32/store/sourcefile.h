// What the file table asks of a source file, one that another program wrote
// and a source driver reads (source_files.h): open by path, close, the name.
#pragma once

#include <string>

namespace vm {

// A file of the table that one of the source drivers reads: the dBase-style
// tables and the raw-block files. Always opened read-only; never created,
// emptied or removed through the table.
class SourceFile {
 public:
  virtual ~SourceFile() = default;
  // 0 or the driver's error code (2, 3, 5, 45, 52, 90, ...); sets rt::errorCode().
  virtual int open(const std::string& path) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  virtual const std::string& name() const = 0;
};

}  // namespace vm
