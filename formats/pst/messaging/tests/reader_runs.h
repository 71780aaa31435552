// Runs independent readers over a file and gathers what they wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pst::messaging {

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "missing " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything readpst wrote into one folder: it numbers items in an order of its own.
inline std::string FolderText(const std::filesystem::path& folder) {
  std::string out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) out += Slurp(entry.path());
  }
  return out;
}

inline std::string Listing(const std::filesystem::path& root) {
  std::string out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) out += entry.path().string() + "\n";
  return out;
}

inline int RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// readpst, one job: its parallel jobs can lose an item's file when each item gets its own (-S).
inline int RunReadpst(const std::filesystem::path& out, const std::string& path) {
  std::filesystem::create_directories(out);
  return RunQuietly("readpst -j 0 -S -D -b -o '" + out.string() + "' '" + path + "'");
}

// The file as the pst-extractor package lists it: the store's name, every folder's path and
// every message as "path: subject", a line each. That reader once never finished our files, so
// it runs under a generous limit and a run that fails says how long it took.
inline std::string ListWithPstExtractor(const std::string& path) {
  constexpr int kLimitSeconds = 300;
  const std::string command = "timeout " + std::to_string(kLimitSeconds) + " node '" + PST_EXTRACTOR_LIST + "' '" +
                              path + "' 2>&1";
  const auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 124) {
    ADD_FAILURE() << "pst-extractor did not finish reading " << path << " within " << kLimitSeconds << " s";
  } else if (status != 0) {
    ADD_FAILURE() << "pst-extractor failed on " << path << " after " << seconds << " s:\n" << output;
  }
  return output;
}

}  // namespace pst::messaging
