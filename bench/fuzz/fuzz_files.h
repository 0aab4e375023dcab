// What every fuzz target may share about files: a file read or written
// whole, a file of tests/fixtures, the seeds written into an empty corpus
// directory named on the command line, and inputs that carry two files (a
// table and its memo file, a mailbox's table of contents and the mailbox):
// the first two bytes, high byte first, give the first file's length, as
// far as the input goes; the second file is the rest.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of tests/fixtures, by its path there ("capture/ozcis_mail.txt").
inline std::string fixtureText(const std::string& name) { return fileText(std::string(VM_FIXTURES) + "/" + name); }

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The text with CR LF line ends instead of LF, as DOS programs write it.
inline std::string withCrLf(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
  return out;
}

// Writes the seeds into the first argument that names an empty directory.
inline void writeSeeds(int argc, char** argv, const std::vector<std::string>& seeds) {
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path dir(argv[i]);
    if (argv[i][0] == '-' || !std::filesystem::is_directory(dir) || !std::filesystem::is_empty(dir)) continue;
    for (std::size_t n = 0; n < seeds.size(); ++n)
      std::ofstream(dir / ("seed" + std::to_string(n)), std::ios::binary) << seeds[n];
    return;
  }
}

// The input that carries both files.
inline std::string twoFiles(const std::string& first, const std::string& second) {
  return std::string{static_cast<char>(first.size() >> 8), static_cast<char>(first.size() & 0xFF)} + first + second;
}

struct TwoFiles {
  std::string_view first, second;
};

inline TwoFiles splitTwoFiles(const uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  if (size < 2) return {{}, all.substr(size)};
  const std::size_t length = std::min<std::size_t>(size - 2, std::size_t{data[0]} << 8 | data[1]);
  return {all.substr(2, length), all.substr(2 + length)};
}

}  // namespace fuzz
