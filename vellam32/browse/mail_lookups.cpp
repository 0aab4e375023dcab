// The default validations of the mail browse's filter fields: the person and
// word validations with their lookup lists, and the topic lookup.
#include <string>

#include "runtime/text/upper.h"
#include "vellam32/browse/lookups.h"
#include "vellam32/browse/mailbrowse.h"
#include "vmfil32/store/topic_files.h"
#include "vmfil32/store/topic_lookup.h"

namespace v32 {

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
  l.topic = [](uint32_t& id, std::string& name, uint32_t& count, bool forceList) -> uint8_t {
    if (rt::clipped(name).empty() && !forceList) {
      id = 0;  // an empty field chooses no topic
      return 0;
    }
    return Lkup1(id, 0, CodeTopic, name, count, forceList ? 1 : 0);
  };
  return l;
}

}  // namespace v32
