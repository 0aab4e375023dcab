// The names of the files the program writes for the user: message exports,
// address books, print files. The user types a file name and the file goes
// into the temporary directory under that name, so a typed name is a plain
// file name and nothing else: a name with a directory part ("/" or "\"),
// "." or "..", an absolute or drive path would put the file elsewhere (over
// a database's store, say) and is refused. So is a name beginning with
// "vellamor.": the record layer keeps its own files under such names (the
// store, its journal and lock file, a damaged store moved aside) in every
// directory it uses, the temporary one too. A file of an accepted name is
// replaced or appended to as the caller does.
//
// Every place where a typed name becomes a path asks fileNameRefusal first
// and shows refuseFileName's box when it answers.
#pragma once

#include <string>
#include <string_view>

namespace vm {

inline constexpr const char* kFileNameCaption = "Filename error";
inline constexpr const char* kPathRefusedText = "Do not include the path, just the filename!";

// Why the name cannot be the name of a file of the temporary directory, as
// the box says it; empty when it can. Trailing blanks are not part of the
// name; an empty name is the caller's (it takes its default name).
std::string fileNameRefusal(std::string_view name);

// The box that refuses a name, with fileNameRefusal's text.
void refuseFileName(const std::string& why);

// The path of the file of that name (trailing blanks dropped) in the
// temporary directory.
std::string temporaryFilePath(std::string_view name);

}  // namespace vm
