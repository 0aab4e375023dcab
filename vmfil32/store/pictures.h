// The date and time pictures chosen in the preferences (settings items
// CfgDateFormat and CfgTimeFormat): the description the preferences show
// and the display picture (a format of rt::ui::Picture) that date and time
// fields, lists and the status bar use; and the row text of the thread
// tree in the format chosen there (CfgTreeFormat).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Both are cleared, then set by CfgDateFormat: 2 "mm-dd-yyyy", 6
// "dd-mm-yyyy", 10 "yyyy-mm-dd" (description and picture alike), 17
// "Windows setting" with the picture "" (the system's short date). Any
// other value leaves both empty. Returns the item's value.
int32_t SetDate(std::string& description, std::string& picture);

// The same by CfgTimeFormat: 1 "hh:mm" (24-hour clock), 3 "hh:mmXM" (AM or
// PM), 7 "Windows setting" with the picture "" (the system's time format).
int32_t SetTime(std::string& description, std::string& picture);

namespace vm {

// One picture a format number stands for.
struct PictureChoice {
  int32_t value;
  const char* description;  // what the preferences show
  const char* picture;      // the display picture; "" for the system's
};
// The date and the time pictures, in the order the preferences offer them.
std::span<const PictureChoice> datePictures();
std::span<const PictureChoice> timePictures();
// The choice of a format number, or nullptr.
const PictureChoice* pictureOf(std::span<const PictureChoice> choices, int32_t value);

// The text of a thread tree row in format 1-5: the sender's name; 2 adds
// the message number, 3 the date, 4 the number then the date, 5 the date
// then the number, each after one blank. Other formats give "". At most
// 200 characters.
std::string treeRowText(int32_t format, std::string_view sender, uint32_t number,
                        std::string_view date);

}  // namespace vm
