// The message kinds each import file type delivers, and what a new import
// definition of the type starts with: the kinds ticked, the selection
// method (the Import Wizard's and a predefined procedure's), and whether
// the message filter can be chosen. The Import Wizard and the import
// procedure form read this one table.
#pragma once

#include <cstdint>

namespace vm::import {

enum MessageKindBit : uint8_t {
  MailBit = 1,
  ForumBit = 2,
  NewsBit = 4,
};

struct TypeKinds {
  uint8_t offered;          // the kinds that can be chosen (MessageKindBit)
  uint8_t ticked;           // ticked for a new definition
  uint8_t wizardMethod;     // ImportSelection of the wizard
  uint8_t procedureMethod;  // ImportSelection of a new procedure
  bool filter;              // " Import no messages" can be chosen
};

// The row of a type; a number outside the table gets the row of the mail
// programs.
const TypeKinds& typeKinds(int32_t type);

}  // namespace vm::import
