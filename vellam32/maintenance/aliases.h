// Alias addresses of a person: every person has one current
// name-and-address string (PER.PERSONSTRING with PER.ADDRESS) and any
// number of alias strings in PLINK that lead to it. The persons browse
// hands the distinct alias addresses of one person to the alias window
// (ShowAlias) through the hand-over area; the window lets the user make
// one of them the person's current address: the chosen alias string and
// the current string change places in one transaction, so every string
// still leads to the person. AliasSwap is the window's logic without a
// screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/records/transaction.h"
#include "runtime/text/str.h"

namespace vm::maintenance {

struct AliasEntry {
  rt::Str<60> ADDRESS;        // the alias address: the text after the string's last blank, lower case
  rt::Str<100> PERSONSTRING;  // the alias string as PLINK holds it
};

// The hand-over area: written by the persons browse just before it starts
// the alias window, read by the window, cleared when the window closes.
struct AliasHandOverArea {
  rt::Str<35> NAME;           // "last,first" (blank without a last name)
  rt::Str<60> ADDRESS;        // the current address
  rt::Str<100> PERSONSTRING;  // the current name-and-address string
  int32_t PERSONID = 0;
  std::vector<AliasEntry> queue;  // one entry per distinct alias address, in order of address
};
extern AliasHandOverArea AliasHandOver;

// The alias address of an alias string ("" when it holds no blank).
std::string aliasAddress(const std::string& aliasString);

// Fills the hand-over area for the person in PER from its PLINK rows (PLINK
// open): the aliases whose address differs from the person's own, each
// address once. False (the area's queue empty) when there is none.
bool fillAliasHandOver();

class AliasSwap {
 public:
  // Takes the person and its aliases from the hand-over area; opens Person and PLINK.
  AliasSwap();
  // Clears the hand-over area; closes the files.
  ~AliasSwap();
  AliasSwap(const AliasSwap&) = delete;
  AliasSwap& operator=(const AliasSwap&) = delete;

  std::string personCaption() const;  // " Current address for <name>"
  std::string currentAddress() const { return currentAddress_.clip(); }
  const std::vector<AliasEntry>& aliases() const { return queue_; }
  bool offered() const { return !queue_.empty(); }

  // The alias becomes the current address, the current one takes its place
  // in the list; twice on one entry is where it began.
  void swap(std::size_t entry);

  enum class Saved : uint8_t {
    Closes,  // saved, or nothing to save: the window closes
    Stays,   // refused or failed (after its box): the window stays open
  };
  Saved save();

 private:
  Saved failed(const char* why);

  uint32_t personId_;
  rt::Str<35> name_;
  rt::Str<60> currentAddress_, openingAddress_;
  rt::Str<100> currentString_, openingString_;
  std::vector<AliasEntry> queue_;
  uint8_t kind_;
  rt::JobId job_;
};

}  // namespace vm::maintenance
