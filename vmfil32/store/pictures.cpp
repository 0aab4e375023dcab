/*
 * Turns the format numbers from the settings into descriptions and display pictures, and builds
 * the row text of the thread tree. SetDate and SetTime both go through choose(), which reads the
 * item and looks it up in the fixed table for dates or times.
 */
#include "vmfil32/store/pictures.h"

#include "vmfil32/store/settings.h"

namespace {

using vm::PictureChoice;

const PictureChoice kDates[] = {
    {2, "mm-dd-yyyy", "mm-dd-yyyy"},
    {6, "dd-mm-yyyy", "dd-mm-yyyy"},
    {10, "yyyy-mm-dd", "yyyy-mm-dd"},
    {17, "Windows setting", ""},
};

const PictureChoice kTimes[] = {
    {1, "hh:mm", "hh:mm"},
    {3, "hh:mmXM", "hh:mmXM"},
    {7, "Windows setting", ""},
};

constexpr std::size_t kTreeRowLength = 200;

// The result points into the caller's table, so it is valid only as long as that table is.
const PictureChoice* find(std::span<const PictureChoice> choices, int32_t value) {
  for (const PictureChoice& c : choices)
    if (c.value == value) return &c;
  return nullptr;
}

int32_t choose(uint8_t item, std::span<const PictureChoice> choices, std::string& description,
               std::string& picture) {
  description.clear();
  picture.clear();
  // 0 is in neither table, so a value left at 0 gives two empty strings.
  int32_t value = 0;
  std::string unused;
  Konfig(KonfigGet1, item, value, unused);
  if (const PictureChoice* c = find(choices, value)) {
    description = c->description;
    picture = c->picture;
  }
  // A number without a table entry is still returned, with both strings empty.
  return value;
}

}  // namespace

int32_t SetDate(std::string& description, std::string& picture) {
  return choose(CfgDateFormat, kDates, description, picture);
}

int32_t SetTime(std::string& description, std::string& picture) {
  return choose(CfgTimeFormat, kTimes, description, picture);
}

namespace vm {

std::span<const PictureChoice> datePictures() { return kDates; }
std::span<const PictureChoice> timePictures() { return kTimes; }

const PictureChoice* pictureOf(std::span<const PictureChoice> choices, int32_t value) {
  return find(choices, value);
}

std::string treeRowText(int32_t format, std::string_view sender, uint32_t number,
                        std::string_view date) {
  const std::string no = std::to_string(number);
  const std::string s(sender), d(date);
  std::string text;
  switch (format) {
    case 1: text = s; break;
    case 2: text = s + " " + no; break;
    case 3: text = s + " " + d; break;
    case 4: text = s + " " + no + " " + d; break;
    case 5: text = s + " " + d + " " + no; break;
    default: break;
  }
  // The cut falls on the finished text, so a long sender costs the end: in format 2, 198
  // characters and number 12345 leave one blank and "1".
  if (text.size() > kTreeRowLength) text.resize(kTreeRowLength);
  return text;
}

}  // namespace vm
