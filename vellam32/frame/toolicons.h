// The icons of the frame's toolbar and the program icon, drawn by the
// program itself, so that no image files are needed beside it.
#pragma once

#include <QIcon>

namespace v32 {

// The icon of a toolbar button by the name its item description gives ("IMPORT",
// "TIDNING", ..., "FIRSTPAGE", "FILTERNEXT"), also the bookmark button's
// "ALERT" and "ALERTNO"; an empty icon for other names.
QIcon toolIcon(const char* name);

// The program icon (AASYSTEM), the default icon of every window.
QIcon programIcon();

}  // namespace v32
