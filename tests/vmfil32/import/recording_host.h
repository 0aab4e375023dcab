// An import window stand-in that records what the engine asked of it.
#pragma once

#include <string>
#include <vector>

#include "vmfil32/import/engine.h"

namespace importtest {

// What the engine asked of its window.
struct RecordingHost : vm::import::ImportEngine::Host {
  void postToWizard(int e) override { toWizard.push_back(e); }
  void postToSelf(int e) override { toSelf.push_back(e); }
  void runTimer(bool on) override { timer = on; }
  void showStatus(const std::string& t) override { status = t; }
  void showProgress(double v, double t) override {
    value = v;
    total = t;
    ++progressShows;
  }
  void showCounters() override { ++counterShows; }
  void jobEnded() override { windowClosed = true; }
  std::vector<int> toWizard, toSelf;
  bool timer = false, windowClosed = false;
  std::string status;
  double value = 0, total = 0;
  int counterShows = 0, progressShows = 0;
};

}  // namespace importtest
