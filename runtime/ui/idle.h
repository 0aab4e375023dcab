// Idle procedures: work that runs every so many seconds while the program
// is open, whatever window is active (the scheduler's tick).
#pragma once

#include <functional>

namespace rt::ui {

// Runs `procedure` every `seconds` (at least 1) from now on. Returns a
// number for removeIdleProcedure().
int addIdleProcedure(std::function<void()> procedure, int seconds);
void removeIdleProcedure(int id);

}  // namespace rt::ui
