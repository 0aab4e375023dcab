#include "vmfil32/store/tickbudget.h"

#include <algorithm>
#include <atomic>

namespace vm {
namespace {
std::atomic<int> gBudgetMs{kDefaultTickBudgetMs};
}  // namespace

int tickBudgetMilliseconds() { return gBudgetMs.load(std::memory_order_relaxed); }

void setTickBudgetMilliseconds(int milliseconds) {
  gBudgetMs.store(std::max(1, milliseconds), std::memory_order_relaxed);
}

}  // namespace vm
