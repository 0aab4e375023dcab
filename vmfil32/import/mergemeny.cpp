/*
 * Holds the choice of source and target for a merge and checks it before the worker is started.
 * Each lookup writes its own side of one definition, and start has handOver copy that definition
 * into the process's store. Forums stays open as long as the dialog object lives.
 */
#include "vmfil32/import/mergemeny.h"

#include "runtime/ui/message.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/catalogue_files.h"
#include "vmfil32/store/file_numbers.h"
#include "vmfil32/store/filetable.h"
#include "vmfil32/store/globals.h"
#include "vmfil32/store/record_kinds.h"

namespace vm::import {

MergeDialog::MergeDialog(Host& host) : host_(host), starter_(host) {
  GlobalRequest = 0;
  GlobalResponse = 0;
  OP_CLOSE(OpOpenShared, FnForums);
}

MergeDialog::~MergeDialog() {
  starter_.busyDown();
  OP_CLOSE(OpCloseCounted, FnForums);
}

void MergeDialog::clear(MergeSide side) {
  if (side == SideSource) {
    def_.SAVEFFORUMNO = 0;
    def_.FORUMFROM.clear();
    def_.TYPEFROM = 0;
    def_.ADDRESSFROM.clear();
  } else {
    def_.SAVETFORUMNO = 0;
    def_.FORUMTO.clear();
    def_.TYPETO = 0;
    def_.ADDRESSTO.clear();
  }
}

void MergeDialog::lookUp(MergeSide side, const std::string& typed, bool alwaysList) {
  uint32_t& id = side == SideSource ? def_.SAVEFFORUMNO : def_.SAVETFORUMNO;
  uint8_t& kind = side == SideSource ? def_.TYPEFROM : def_.TYPETO;
  std::string name = typed;
  if (ForumLup(id, name, 0, alwaysList ? 1 : 0, kind) == 1) {
    (side == SideSource ? def_.FORUMFROM : def_.FORUMTO) = name;
  } else {
    clear(side);
    host_.focusEntry(side);
  }
  // Kinds are compared only when the target is looked up; a source changed afterwards is caught by
  // handOver.
  if (side == SideTarget && def_.TYPETO != def_.TYPEFROM) {
    clear(SideTarget);
    refuseMergeOfKinds();
    host_.focusEntry(SideTarget);
  }
  host_.refresh();
}

bool MergeDialog::handOver() {
  // A number of 0 means no database is chosen, and equal numbers would merge a database into
  // itself.
  if (def_.SAVEFFORUMNO == 0 || def_.SAVETFORUMNO == 0 || def_.SAVEFFORUMNO == def_.SAVETFORUMNO ||
      def_.TYPEFROM != def_.TYPETO) {
    rt::ui::beep();
    return false;
  }
  ForumsRecord row;
  if (def_.TYPETO == KindMail && vm::rowById(def_.SAVETFORUMNO, row)) def_.ADDRESSTO = row.MAILADDRESS;
  MergeDef(MergeDefStore, sizeof def_, def_);
  return true;
}

void MergeDialog::start() {
  starter_.start([this] { return handOver(); }, [] {});
}

}  // namespace vm::import
