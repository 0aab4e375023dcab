#include "vmfil32/store/control_file.h"

#include "vmfil32/store/decl_support.h"

using namespace vm::decl;

namespace {

rt::FileDecl controlDecl() {
  using R = ControlRecord;
  rt::FileDecl d = file("Control", "CTL", sizeof(R));
  // The settings area is one stored value: its layout belongs to each record's owner.
  d.fields = {RT_NUM(R, ID), RT_NUM(R, NEXTNUMBER),
              rt::FieldDecl{"CTLGROUP", rt::FieldType::Bytes, offsetof(R, CTLFIELD),
                            sizeof(R::CTLFIELD), 1}};
  key(d, "IdKey", {"+ID"}, Primary | NoCase);
  return d;
}

}  // namespace

ControlRecord CTL;
rt::RecordFile Control(controlDecl(), &CTL);
const rt::Key& CTL_IdKey = Control.key(0);
