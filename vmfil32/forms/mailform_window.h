// The mail database form (UpDateBox): the modal form over MailDatabaseForm,
// on the caller's thread.
#pragma once

#include <cstdint>
#include <string>

// The form itself. The request is in GlobalRequest (1 insert: the caller
// cleared FOR; 2 change: FOR holds the row). A new database's form opens
// with the name in *name when one is given (the name the user typed where
// the form was asked for). With idOut given, an accepted form fills idOut,
// *name and settings item 19 (in memory). 1 when the form was accepted, 0
// otherwise; GlobalResponse is 1 or 2.
uint8_t UpDateBox(uint32_t& nextDir, uint32_t* idOut = nullptr, std::string* name = nullptr);
