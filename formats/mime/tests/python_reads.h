// What Python's e-mail parser makes of a message we write, as an independent reader.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/testing/python_script.h"
#include "formats/mime/eml_file.h"

namespace mime::testing {

// What the script prints, errors included, for the message written as a file (its path is the
// script's first argument); the script's exit status goes into status.
inline std::string PythonReads(const mapi::Message& message, const std::string& script, int& status) {
  const auto dir = std::filesystem::temp_directory_path() / ("eml-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "item.eml").string();
  WriteEmlFile(path, message);
  std::string output = common::testing::RunPythonScript(script, path, status);
  std::filesystem::remove_all(dir);
  return output;
}

}  // namespace mime::testing
