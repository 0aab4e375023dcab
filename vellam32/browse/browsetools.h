// The windows a message browse starts itself, each once: the standard search
// (MailFind, FindText), the attach-topics window (Classify) and the
// message-set window (MessageSetWindow, which registers as ExportProc,
// PrintProc, ClassifyProc or StatusProc by its request). Their own units
// register their factories here; until one is registered, asking for it
// starts nothing.
#pragma once

#include <functional>
#include <string_view>

namespace rt::ui {
class Window;
}

namespace v32 {

bool registerBrowseTool(std::string_view tool, std::function<rt::ui::Window*()> factory);

// When a window runs under `registeredName`, posts it EvBringToFront (or
// `forward`, when not 0) and returns true; else starts `tool` with the stack
// size and returns whether one was started.
bool startBrowseTool(std::string_view tool, std::string_view registeredName, int stackSize,
                     int forward = 0);

}  // namespace v32
