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

// The frame's navigation button that a key in a tool window beside a
// browse stands for (Up, Down, Page Up, Page Down, Ctrl+Page Up, Ctrl+Page
// Down: the browse moves, the tool follows); 0 for any other key.
int navigationButton(int key, bool ctrl);

}  // namespace v32
