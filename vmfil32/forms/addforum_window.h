// The add forum database window (AddForumDatabase): one name entry and OK.
// With GlobalRequest 1 (insert) OK adds a database of the given kind under
// that name (a new ID, the next directory number, its directory and its
// identity record); with any other request it only shows the name in FOR
// and answers 1 on OK. A name already in use (ignoring case) is refused and
// the window stays open. GlobalResponse is 1 or 2; NextDirNumber is raised
// past a cancelled add too. An insert opens with `name` in the entry (the
// name the user typed where the form was asked for).
#pragma once

#include <cstdint>
#include <string>

uint8_t AddForumDatabase(uint8_t kind = 1, const std::string& name = {});  // DatabaseKind: forum
