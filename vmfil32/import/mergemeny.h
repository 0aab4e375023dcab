// The merge dialog (window MergeMeny): the user names the database to merge
// ("Merge this database ...") and the database of the same kind to merge it
// into ("... into this database:"), each typed or looked up in the list of
// databases, and starts the merge. Start hands the merge definition to the
// merge worker MergeIt through MergeDef and starts it; the dialog hides
// while the worker runs (WorkerStarter). Closing it has the frame open its
// database again, since the worker leaves the target active.
//
// MergeDialog is the logic without a screen; MergeMenyWindow
// (mergemeny_window.h) is its Host.
#pragma once

#include <string>

#include "vmfil32/import/mergedef.h"
#include "vmfil32/import/worker_starter.h"

namespace vm::import {

enum MergeSide : uint8_t {
  SideSource = 0,  // the database to merge
  SideTarget = 1,  // the database to merge into
};

class MergeDialog {
 public:
  class Host : public virtual WorkerStarter::Host {
   public:
    // The cursor to the entry of a side.
    virtual void focusEntry(MergeSide side) = 0;
  };

  // Clears GlobalRequest and GlobalResponse; opens Forums.
  explicit MergeDialog(Host& host);
  // Lowers the task busy counter when Start raised it; closes Forums.
  ~MergeDialog();
  MergeDialog(const MergeDialog&) = delete;
  MergeDialog& operator=(const MergeDialog&) = delete;

  // A side's entry accepted (`alwaysList` false) or its look-up button
  // (true): the database of the typed name or the beginning of one, or of
  // the list's choice; a side left without a choice is emptied. A target of
  // another kind than the source is refused with the "Illegal selection!"
  // box, so the source is chosen first.
  void lookUp(MergeSide side, const std::string& typed, bool alwaysList);
  // "Start": two different databases of one kind, or a beep.
  void start();
  void abort() { starter_.abort(); }
  void workerDone() { starter_.workerDone(); }
  void closeRequest(int number) { starter_.closeRequest(number); }
  void deferred() { starter_.deferred(); }

  const MergeDefinition& definition() const { return def_; }
  bool startShown() const { return !starter_.started(); }
  bool abortShown() const { return starter_.started(); }
  bool controlsEnabled() const { return starter_.controlsEnabled(); }
  bool shown() const { return starter_.shown(); }

 private:
  void clear(MergeSide side);
  bool handOver();

  Host& host_;
  WorkerStarter starter_;
  MergeDefinition def_;
};

}  // namespace vm::import
