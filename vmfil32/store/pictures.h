// The date and time pictures chosen in the preferences (settings items
// CfgDateFormat and CfgTimeFormat): the description the preferences show
// and the display picture (a format of rt::ui::Picture) that date and time
// fields, lists and the status bar use.
#pragma once

#include <cstdint>
#include <string>

// Both are cleared, then set by CfgDateFormat: 2 "mm-dd-yyyy", 6
// "dd-mm-yyyy", 10 "yyyy-mm-dd" (description and picture alike), 17
// "Windows setting" with the picture "" (the system's short date). Any
// other value leaves both empty. Returns the item's value.
int32_t SetDate(std::string& description, std::string& picture);

// The same by CfgTimeFormat: 1 "hh:mm" (24-hour clock), 3 "hh:mmXM" (AM or
// PM), 7 "Windows setting" with the picture "" (the system's time format).
int32_t SetTime(std::string& description, std::string& picture);
