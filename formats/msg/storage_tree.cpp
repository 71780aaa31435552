/*
 * Creation and lookup helpers for the in-memory Storage tree; lookups try the exact name first and
 * then its upper-cased form.
 */
#include "formats/msg/storage_tree.h"

namespace msg {

// Only a to z change; all other bytes, UTF-8 included, pass through unchanged.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// If the name is already taken, the existing child is returned, so repeated calls share one
// storage.
Storage& Storage::AddStorage(const std::string& name) {
  auto& slot = storages[name];
  if (!slot) slot = std::make_unique<Storage>();
  return *slot;
}

const Bytes* Storage::FindStream(const std::string& name) const {
  auto it = streams.find(name);
  // This fallback finds the names the reader upper-cased; a key stored in mixed case is found only
  // by its exact spelling.
  if (it == streams.end()) it = streams.find(UpperAscii(name));
  return it == streams.end() ? nullptr : &it->second;
}

const Storage* Storage::FindStorage(const std::string& name) const {
  auto it = storages.find(name);
  if (it == storages.end()) it = storages.find(UpperAscii(name));
  return it == storages.end() ? nullptr : it->second.get();
}

}  // namespace msg
