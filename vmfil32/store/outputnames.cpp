/*
 * Checks a typed file name by its text alone, without touching the disk, and builds its path in
 * the temporary directory.
 */
#include "vmfil32/store/outputnames.h"

#include <cctype>

#include "runtime/text/str.h"
#include "runtime/text/upper.h"
#include "runtime/ui/message.h"
#include "vmfil32/store/globals.h"

namespace vm {
namespace {

// A directory part, a name of a directory, or a drive in front.
bool holdsPath(std::string_view name) {
  if (name.find_first_of("/\\") != std::string_view::npos) return true;
  if (name == "." || name == "..") return true;
  // "c:notes.txt" has no slash but still names a drive. The cast is needed because isalpha is
  // undefined for negative char values.
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

bool isOwnFileName(std::string_view name) {
  constexpr std::string_view kOwn = "VELLAMOR.";
  // The dot counts: "Vellamor.txt" is refused, "vellamor" is not.
  return name.size() >= kOwn.size() && rt::toUpper(name.substr(0, kOwn.size())) == kOwn;
}

}  // namespace

std::string fileNameRefusal(std::string_view name) {
  // Trimmed first, so that ".. " is caught as "..".
  name = rt::clipped(name);
  if (holdsPath(name)) return kPathRefusedText;
  if (isOwnFileName(name))
    return "Names beginning with \"vellamor.\" are kept for the program's own files: choose another filename!";
  return {};
}

void refuseFileName(const std::string& why) { rt::ui::message(why, kFileNameCaption, rt::ui::Icon::Exclamation); }

std::string temporaryFilePath(std::string_view name) {
  return rt::clip(Mem.TempDir.view()) + "/" + std::string(rt::clipped(name));
}

}  // namespace vm
