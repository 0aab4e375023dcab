// Merges of two databases that imports (of scripts or of source files)
// filled: the merge engine run from its definition to the closed window
// over a host that records what the window would show, and a snapshot of a
// database's records to show that the source is only read.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/vmfil32/import/stored_import.h"
#include "vmfil32/import/merge.h"
#include "vmfil32/import/mergedef.h"
#include "vmfil32/store/filetable.h"

namespace importtest {

struct MergeHost : vm::import::MergeEngine::Host {
  void postToDialog(int e) override { toDialog.push_back(e); }
  void postToSelf(int e) override { toSelf.push_back(e); }
  void runTimer(bool) override {}
  void showStatus(const std::string& t) override { status = t; }
  void showProgress(double at, double total) override { bar.push_back({at, total}); }
  void showCounters() override {}
  void showMerging() override { merging = true; }
  void jobEnded() override { closed = true; }
  std::vector<std::pair<double, double>> bar;
  std::vector<int> toDialog, toSelf;
  std::string status;
  bool merging = false, closed = false;
};

class MergeTest : public StoredImport {
 protected:
  // The definition of a merge of two databases of the list, by name.
  MergeDefinition definition(const std::string& from, const std::string& to) {
    MergeDefinition d;
    database(from);
    d.SAVEFFORUMNO = FOR.ID;
    d.FORUMFROM = FOR.DESCRIPTION;
    d.TYPEFROM = FOR.TYPE;
    database(to);
    d.SAVETFORUMNO = FOR.ID;
    d.FORUMTO = FOR.DESCRIPTION;
    d.TYPETO = FOR.TYPE;
    if (FOR.TYPE == 2) d.ADDRESSTO = FOR.MAILADDRESS;
    return d;
  }

  // One merge, from the definition to the closed window.
  void merge(const std::string& from, const std::string& to, int ticks = 5000) {
    merge(definition(from, to), ticks);
  }
  void merge(MergeDefinition d, int ticks = 5000) {
    MergeDef(MergeDefStore, sizeof d, d);
    mergeHost = MergeHost{};
    vm::import::MergeEngine engine(mergeHost);
    if (engine.open()) {
      engine.start();
      for (int i = 0; i < ticks && engine.state() != vm::import::MergeIdle; ++i) {
        engine.tick();
        if (onMergeTick) onMergeTick(engine);
      }
    }
    engine.close();
  }

  // Every record of the database's files, by file number: what a merge
  // from it must leave as it was.
  std::map<int, std::vector<std::string>> snapshot(const std::string& name) {
    Open files(database(name));
    std::map<int, std::vector<std::string>> out;
    const std::pair<int, rt::RecordFile*> all[] = {
        {FnMsgNmbr, &MsgNmbr}, {FnMsgText, &MsgText},   {FnPerson, &Person},
        {FnSections, &Sections}, {FnThreads, &Threads}, {FnMail, &Mail},
        {FnCCR, &CCRFile},     {FnSIndex, &SIndex},     {FnMsgString, &MsgString},
        {FnPLINK, &PLINK},     {FnCodes, &Codes}};
    for (auto [n, file] : all) {
      file->set();
      while (file->next() == 0) out[n].push_back(file->image() + (n == FnMsgText ? TXT_MsgText : ""));
    }
    return out;
  }

  MergeHost mergeHost;
  std::function<void(vm::import::MergeEngine&)> onMergeTick;
};

}  // namespace importtest
