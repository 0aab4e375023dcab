#include "vmfil32/store/pictures.h"

#include "vmfil32/store/settings.h"

namespace {

struct PictureChoice {
  int32_t value;
  const char* description;
  const char* picture;
};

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

template <std::size_t N>
int32_t choose(uint8_t item, const PictureChoice (&choices)[N], std::string& description,
               std::string& picture) {
  description.clear();
  picture.clear();
  int32_t value = 0;
  std::string unused;
  Konfig(KonfigGet1, item, value, unused);
  for (const PictureChoice& c : choices) {
    if (c.value != value) continue;
    description = c.description;
    picture = c.picture;
  }
  return value;
}

}  // namespace

int32_t SetDate(std::string& description, std::string& picture) {
  return choose(CfgDateFormat, kDates, description, picture);
}

int32_t SetTime(std::string& description, std::string& picture) {
  return choose(CfgTimeFormat, kTimes, description, picture);
}
