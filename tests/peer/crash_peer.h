// What the peers that end themselves at a chosen moment share: the line
// they print for the test, their end as a crash (SIGKILL of themselves, so
// the kill lands exactly there), boxes printed on stderr and answered Yes,
// and the program directory of the store and import tests' layout.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/ui/message.h"
#include "vmfil32/store/globals.h"

namespace testpeer {

inline void say(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
}

[[noreturn]] inline void killedAt(const std::string& point) {
  say("at " + point);
  ::raise(SIGKILL);
  for (;;) ::pause();
}

struct YesToEveryBox : rt::ui::MessageSink {
  int show(const rt::ui::MessageBox& box) override {
    std::fprintf(stderr, "box %s|%s\n", box.caption.c_str(), box.text.c_str());
    return rt::ui::ButtonYes;
  }
};

// HOME/CFG, databases under HOME/data, word indexes under HOME/words and
// the temporary files under HOME/TEMP.
inline void useProgramDirectory(const std::string& home) {
  Mem.Net = home;
  Mem.FileDir = home + "/data";
  Mem.TempDir = home + "/TEMP";
  MasIdxPath = home + "/words";
}

}  // namespace testpeer
