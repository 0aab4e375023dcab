// The default validations of the mail browse's filter fields: the person and
// word validations with their lookup lists, and the topic lookup's rule.
#include <cstring>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/text/upper.h"
#include "vellam32/browse/lookups.h"
#include "vellam32/browse/mailbrowse.h"
#include "vmfil32/store/topic_files.h"

namespace v32 {
namespace {

bool startsWith(std::string_view name, std::string_view typed) {
  typed = rt::clipped(typed);
  if (typed.size() > name.size()) return false;
  for (size_t i = 0; i < typed.size(); ++i)
    if (rt::upper(static_cast<unsigned char>(name[i])) != rt::upper(static_cast<unsigned char>(typed[i]))) return false;
  return true;
}

template <class Fill>
uint8_t firstStarting(rt::RecordFile& file, const rt::Key& key, std::string_view typed,
                      std::string_view (*name)(), Fill fill) {
  rt::Cursor c(file, &key);
  c.seek(file.buffer());
  rt::Row row;
  if (c.next(row) != 0) return 0;
  std::memcpy(file.buffer(), row.image.data(), file.recordSize());
  if (!startsWith(name(), typed)) return 0;
  fill();
  return 1;
}

}  // namespace

MailLookups defaultMailLookups() {
  MailLookups l;
  l.person = [](uint32_t& id, bool forceList, std::string& last, std::string& first,
                 int32_t firstSize, uint32_t& received, uint32_t& sent) -> uint8_t {
    return ValidatePerson(id, forceList ? 1 : 0, 25, last, received, sent, first, firstSize);
  };
  l.word = [](uint32_t& id, std::string& name, uint32_t& count, bool forceList) -> uint8_t {
    int32_t n = static_cast<int32_t>(count);
    const uint8_t taken = ValidateWord(id, 40, name, n, forceList ? 1 : 0);
    count = static_cast<uint32_t>(n);
    return taken;
  };
  l.topic = [](uint32_t& id, std::string& name, uint32_t& count, bool) -> uint8_t {
    id = 0;
    if (rt::clipped(name).empty()) return 0;
    Codes.clear();
    COD.TYPE = CodeTopic;
    COD.INDEX = name;
    return firstStarting(Codes, COD_ClassKey, name, [] { return COD.TYPE == CodeTopic ? COD.INDEX.view() : std::string_view(); }, [&] {
      id = COD.ID;
      name = COD.INDEX.clip();
      count = COD.COUNT;
    });
  };
  return l;
}

}  // namespace v32
