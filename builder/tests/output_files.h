// What the tests of built items read the output of other programs with: a command run quietly,
// and the files it wrote.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace output_files {

inline int RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file below root, one after another, with the paths they came from.
inline std::string AllText(const std::filesystem::path& root) {
  std::string out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) out += entry.path().string() + "\n" + Slurp(entry.path()) + "\n";
  }
  return out;
}

}  // namespace output_files
