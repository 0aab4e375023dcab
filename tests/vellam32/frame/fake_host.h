// A stand-in for the frame's window in the tests of the frame's logic: it
// records what the logic asks of its window and keeps posted events in
// queues until run() hands them back to the logic, as the frame's event loop
// would.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/ui/event.h"
#include "tests/vellam32/frame/frame_fixture.h"
#include "vellam32/frame/framelogic.h"

namespace frametest {

using v32::ChildInfo;
using v32::FrameItem;
using v32::FrameLogic;

struct FakeHost : v32::FrameHost {
  std::deque<std::pair<int, int>> posted, delayed;
  std::vector<std::pair<int, int>> log;  // every post, in order
  std::vector<std::function<void()>> work;
  std::vector<FrameItem> standard;
  std::vector<std::string> topics;
  ChildInfo child;
  int closedFrame = 0;
  FrameLogic* logic = nullptr;

  void post(int n, int c) override { posted.emplace_back(n, c), log.emplace_back(n, c); }
  void postLater(int n, int c) override { delayed.emplace_back(n, c), log.emplace_back(n, c); }
  void later(std::function<void()> w) override { work.push_back(std::move(w)); }
  void statesChanged() override {}
  void titleChanged() override {}
  void personsTextsChanged() override {}
  void runStandard(FrameItem item) override { standard.push_back(item); }
  void showHelpTopic(const std::string& t) override { topics.push_back(t); }
  ChildInfo activeChildInfo() const override { return child; }
  void CloseFrame() override { ++closedFrame; }

  void deliver(int n, int c) {
    if (n == rt::ui::EvCloseWindow)
      logic->closeWindow();
    else if (n == rt::ui::EvCloseDown)
      logic->closeDown();
    else
      logic->onEvent(n, c);
  }
  // Runs posted events, then delayed ones and later work, until nothing is
  // left (at most `rounds` rounds); other windows' events run in between.
  void run(int rounds = 50) {
    for (int i = 0; i < rounds; ++i) {
      pump();
      while (!posted.empty()) {
        auto [n, c] = posted.front();
        posted.pop_front();
        deliver(n, c);
        pump();
      }
      if (delayed.empty() && work.empty()) return;
      auto d = std::move(delayed);
      delayed.clear();
      for (auto [n, c] : d) posted.emplace_back(n, c);
      auto w = std::move(work);
      work.clear();
      for (auto& f : w) f();
    }
  }
  bool wasPosted(int n, int c = -1) const {
    return std::any_of(log.begin(), log.end(),
                       [&](auto& e) { return e.first == n && (c < 0 || e.second == c); });
  }
};

}  // namespace frametest
