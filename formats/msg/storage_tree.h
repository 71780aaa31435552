// A compound file held in memory: storages of named streams and sub-storages. The .msg
// encoder and decoder work on this tree; compound_file.h moves it to and from the disk form.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/mapi/guid.h"

namespace msg {

using Bytes = std::vector<uint8_t>;

// A .msg file or compound file that cannot be read or written; the text says what was wrong.
class MsgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Storage {
  std::optional<mapi::Guid> clsid;
  std::map<std::string, Bytes> streams;
  // Streams the writer takes as they lie in the message it saves, not copied (a large body or
  // attachment is then held once); the message must outlive the write. The reader fills only
  // streams.
  std::map<std::string, std::span<const uint8_t>> borrowed;
  std::map<std::string, std::unique_ptr<Storage>> storages;

  Storage& AddStorage(const std::string& name);
  // Names compare without letter case, as in compound files: the reader keys them upper-cased.
  const Bytes* FindStream(const std::string& name) const;
  const Storage* FindStorage(const std::string& name) const;
};

std::string UpperAscii(std::string text);

}  // namespace msg
