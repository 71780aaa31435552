// How the tests of built items read back what was written: a PST folder's items, a command run
// quietly, and the files it wrote.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"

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

// The items of a folder below the top of a PST file's folders by subject, a contact by its
// display name; none when the folder is missing.
inline std::map<std::u16string, mapi::Message> ItemsByTitle(const std::string& pst, const std::u16string& folderName) {
  std::map<std::u16string, mapi::Message> items;
  auto store = pst::messaging::Store::Open(pst, false);
  const auto folder = store->FindSubFolder(store->IpmSubtree(), folderName);
  if (!folder) return items;
  for (const auto nid : store->Messages(*folder)) {
    mapi::Message message = store->ReadMessage(nid);
    std::u16string key = message.props.GetString(mapi::id::kSubject);
    if (key.empty()) key = message.props.GetString(mapi::id::kDisplayName);
    items.emplace(key, std::move(message));
  }
  return items;
}

}  // namespace output_files
