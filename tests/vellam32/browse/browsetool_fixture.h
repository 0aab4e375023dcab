// What the tests of the windows and workers over a messages browse share
// (the message-set window, the print worker, the persons browse): the
// browse context of the active database's kind stored as its browse stores
// it, a window started by one of the frame's commands and found by its
// registered name, the messages browse itself started that way, and the
// windows closed again by name.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "tests/vellam32/frame/framed_fixture.h"
#include "vellam32/browse/browsekind.h"
#include "vellam32/browse/forumbrowse.h"
#include "vellam32/browse/mailbrowse.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vmfil32/store/browse_context.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"

namespace browsetest {

// The context of kind K (its browse's table `table`) on message `id`.
template <class K>
void storeContextOf(const v32::BrowseKindTable& table, uint32_t id, uint8_t order, uint32_t word,
                    uint32_t topic) {
  typename K::Context c{};
  K::setCurrent(c, id);
  c.SORTORDER = order;
  c.XSINDEXID = word;
  c.XTOPICSID = topic;
  table.context(ContextStore, sizeof c, &c);
}

// The browse of the active database's kind on message `id` in its order
// `order`, with the key word `word` and the topic `topic` chosen (0: none).
inline void storeBrowseContext(uint32_t id, uint8_t order = 0, uint32_t word = 0, uint32_t topic = 0) {
  if (Mem.ForumType == KindMail)
    storeContextOf<v32::MailKind>(v32::kMailBrowse, id, order, word, topic);
  else
    storeContextOf<v32::ForumKind>(v32::kForumBrowse, id, order, word, topic);
}

// The frame's command `command` run; the window registered as `name` that
// it started or brought forward, or nullptr.
template <class W>
W* startByCommand(int32_t command, const char* name) {
  RunMenuCommand(command);
  frametest::pump();
  return frametest::runningWindow<W>(name);
}

// The messages browse of `kind` as window class W, started by the frame's
// command.
template <class W>
W* startMessagesBrowse(const v32::BrowseKindTable& kind) {
  v32::registerProgramWindow(kind.registeredName, [] { return new W; });
  return startByCommand<W>(CmdBrowseMessages, kind.registeredName);
}

// The windows of these names that run, closed.
inline void closeRunning(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (auto* w = frametest::runningWindow<rt::ui::Window>(name)) w->closeWindow();
  frametest::pump();
}

}  // namespace browsetest
