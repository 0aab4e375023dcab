// The default validations of the mail browse's filter fields: the first name
// in name order that starts with the text typed, compared without case.
#include <cstring>
#include <string>

#include "runtime/records/recordfile.h"
#include "runtime/text/upper.h"
#include "vellam32/browse/mailbrowse.h"
#include "vmfil32/store/person_files.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/wordindex_files.h"

namespace v32 {
namespace {

bool startsWith(std::string_view name, std::string_view typed) {
  typed = rt::clipped(typed);
  if (typed.size() > name.size()) return false;
  for (size_t i = 0; i < typed.size(); ++i)
    if (rt::upper(static_cast<unsigned char>(name[i])) != rt::upper(static_cast<unsigned char>(typed[i]))) return false;
  return true;
}

bool sameText(std::string_view a, std::string_view b) {
  a = rt::clipped(a);
  b = rt::clipped(b);
  return a.size() == b.size() && startsWith(a, b);
}

uint8_t person(uint32_t& id, bool forceList, std::string& last, std::string& first,
               uint32_t& received, uint32_t& sent) {
  auto take = [&] {
    id = PER.PERSONID;
    last = PER.LASTNAME.clip();
    first = PER.FIRSTNAME.clip();
    received = PER.TOCOUNT;
    sent = PER.FROMCOUNT;
    return uint8_t{1};
  };
  if (id != 0) {
    // The person named by the filter stays when the fields still name it; a
    // caller that keeps no first name (the partner) leaves that field blank.
    Person.clear();
    PER.PERSONID = id;
    if (Person.get(PER_PersonKey) == 0 && sameText(PER.LASTNAME.view(), last) &&
        (rt::clipped(first).empty() || sameText(PER.FIRSTNAME.view(), first)))
      return take();
  }
  id = 0;
  if (rt::clipped(last).empty()) {
    first.clear();
    return forceList ? 0 : 1;
  }
  Person.clear();
  PER.LASTNAME = last;
  rt::Cursor c(Person, &PER_NameKey);
  c.seek(Person.buffer());
  rt::Row row;
  if (c.next(row) != 0) return 0;
  std::memcpy(Person.buffer(), row.image.data(), Person.recordSize());
  if (!startsWith(PER.LASTNAME.view(), last)) return 0;
  return take();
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
  l.person = person;
  l.word = [](uint32_t& id, std::string& name, uint32_t& count, bool) -> uint8_t {
    id = 0;
    if (rt::clipped(name).empty()) return 0;
    WordList.clear();
    WOR.THEWORD = name;
    return firstStarting(WordList, WOR_by_theWord, name, [] { return WOR.THEWORD.view(); }, [&] {
      id = static_cast<uint32_t>(WOR.WORDID);
      name = WOR.THEWORD.clip();
      count = static_cast<uint32_t>(WOR.WORDCOUNT);
    });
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
