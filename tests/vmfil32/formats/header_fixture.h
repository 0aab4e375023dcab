// The import context of the header tests: what the headers of a source
// type are like (from its row of the import type table), an owner with one
// address, a target registry of given names and a record of the message
// identifiers the parsers pair with numbers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vmfil32/formats/import_context.h"
#include "vmfil32/formats/textbits.h"
#include "vmfil32/import/filetypes.h"
#include "vmfil32/store/import_files.h"

namespace fmttest {

struct HeaderFixture {
  std::vector<std::string> targets;                     // registered target names (upper case)
  std::vector<std::pair<std::string, uint32_t>> ids;    // the TempID rows written
  HeaderContext ctx;

  explicit HeaderFixture(const std::string& sourceType = "Unix News") {
    if (const vm::import::ImportType* type = vm::import::importTypeNamed(sourceType)) ctx.source = type->headers;
    ctx.ownerName = "Owner Name";
    ctx.ownerAddress = "Owner@Example.com";
    ctx.targetKnown = [this](std::string_view name) {
      for (const std::string& t : targets)
        if (t == rt::toUpper(name)) return true;
      return false;
    };
    ctx.classifyMail = [](std::string& sender, std::string& receiver) -> uint8_t {
      sender = vm::fmt::lowerText(sender);
      if (sender == "owner@example.com") {
        receiver = vm::fmt::lowerText(receiver);
        return 2;
      }
      receiver = "owner@example.com";
      return 1;
    };
    ctx.addMessageId = [this](std::string_view id, uint32_t number) { ids.emplace_back(std::string(id), number); };
    NHR = NewHRRecord{};
  }
};

}  // namespace fmttest
