// What a maintenance job (a step machine over a database's records) shows
// and tells its window, as every such job does: the status line, one
// progress bar and its end. Each job's host adds its own numbers and what
// else its window offers.
#pragma once

#include <cstdint>
#include <string>

namespace vm::maintenance {

class JobHost {
 public:
  virtual ~JobHost() = default;
  virtual void showStatus(const std::string& text) = 0;
  // A bar over 0..total (made anew for each step), its value, its end.
  virtual void showProgress(int64_t total) = 0;
  virtual void setProgress(int64_t value) = 0;
  virtual void endProgress() = 0;
  // The job has ended (finished, result 1, or not, result 2); its step is 0.
  virtual void jobEnded() = 0;
};

}  // namespace vm::maintenance
