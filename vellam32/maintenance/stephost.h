// What a maintenance job (a step machine over a database's records) asks
// of its window besides what every job asks (vm::JobHost: the bar is made
// anew at 0 of each step's total, then advanced): the bar hidden at the
// job's end. Each job's host adds its own numbers and what else its window
// offers.
#pragma once

#include "vmfil32/store/jobhost.h"

namespace vm::maintenance {

class StepHost : public virtual JobHost {
 public:
  virtual void endProgress() = 0;
};

}  // namespace vm::maintenance
