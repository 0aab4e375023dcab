// The database selection list (SelectDatabase) as a modal window over
// DatabaseChoice; ForumLup opens it through the list it installs.
#pragma once

#include <cstdint>
#include <string>

// The selection list as a modal window. 1 when a row was chosen (then name,
// id and kind are the row's), 0 when it was closed without a choice;
// GlobalResponse is 1 or 2. ForumLup opens it with the text it was given
// (`typed`), which a database added from the list starts with as its name.
uint8_t SelectDatabase(uint8_t kindOnly, uint32_t& id, std::string& name, uint8_t& kind,
                       const std::string& typed = {});
