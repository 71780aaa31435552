// A Python script that a test runs over a file it wrote, as an independent reader of the file.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace common::testing {

// What the script prints, errors included; its exit status goes into status. The script gets
// the one argument as sys.argv[1].
inline std::string RunPythonScript(const std::string& script, const std::string& argument, int& status) {
  const std::string command = "/usr/bin/python3 - '" + argument + "' 2>&1 <<'EOF'\n" + script + "EOF\n";
  std::string output;
  status = -1;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
    status = ::pclose(pipe);
  }
  return output;
}

}  // namespace common::testing
