// What the library keeps in memory for a whole program run, and which a
// new process starts without: the settings that live in memory only and
// the stored browse contexts. The fixtures forget them around each test,
// so that what one test left there never reaches the next one of the
// process.
#pragma once

#include <cstdint>
#include <string>

#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/settings.h"

namespace storetest {

inline void forgetRunMemory() {
  for (uint8_t item = CfgMailExport; item <= CfgNewsExport; ++item) {
    int32_t zero = 0;
    std::string unused;
    Konfig(KonfigSet3, item, zero, unused);
  }
  MailContextGroup mail;
  MailContext(ContextStore, mail);
  ContextGroup forum;
  Context(ContextStore, forum);
}

}  // namespace storetest
