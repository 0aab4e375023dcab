// Names and user ids of the forum service: a name-and-address text split
// into a name and a user id (two numbers joined by a comma, found in
// sources also with a dot, a blank after the separator or in square
// brackets) or an internet address; user ids brought to their stored form,
// in texts and in the address of a person.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The internet mail domain of the forum service: a member number with this
// domain is the member's mail address at the service's gateway, and the
// export appends it to a member number that has no "@".
inline constexpr std::string_view kForumServiceDomain = "compuserve.com";

// FindCISAdress modes.
enum CisAddressMode : uint8_t {
  CisForum = 1,
  CisMail = 2,
};

// Splits a name-and-address text into the address and the name, each cut
// to its size. Mode 2 first takes a "CSINET" gateway address (the name
// before the word, the address after it without ":" and, when it holds an
// "@" after its first character, without the part from the "@"). Then a
// user id at the end of the text ("Name 12345,678", "Name 12345.678",
// "Name [12345, 678]") is the address and the text before it the name.
// Otherwise mode 2 splits at the last blank or byte 179 (the address after
// it) and mode 1 takes the whole text as the name.
void FindCISAdress(uint8_t mode, std::string_view text, std::size_t addressSize, std::string& address,
                   std::size_t nameSize, std::string& name);

// A user id as stored: the last "." becomes "," when there is no comma, a
// blank after the comma is removed (when the comma stands at position 57 or
// earlier and something follows the blank), enclosing square brackets go.
// A blank text, one with "@" before any comma and one with neither comma
// nor dot are left alone (0); 1 when the text was treated. Works on the
// first `length` characters.
uint8_t FixCisName(std::size_t length, std::string& text);

// An address with "@" loses everything up to the whole word "INTERNET" and
// a ":" after it; one without "@" goes through FixCisName. At most 100
// characters.
std::string StripInetPrefix(std::string_view address, std::size_t length);

// A person's address as a user id: "12345.678", "12345. 678", "12345, 678",
// "[12345.678]" and "12345.678@" + the service's domain (in any case) all
// become "12345,678". The dot taken for the separator is the last one before
// a comma or "@" (the first one in the part before the domain); the last two
// characters are never taken for it. Nothing changes unless the result is
// two groups of digits joined by a comma, so that "j.smith" and
// "j.smith@" + the domain stay as they are. 1 when `address` was changed.
uint8_t fixUserIdAddress(std::string& address);

// The same on PER.ADDRESS of the Person record buffer, which the caller
// writes when the answer is 1.
uint8_t FixPersonAddress();
