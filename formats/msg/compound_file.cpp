/*
 * Reads an in-memory compound file into a Storage tree through libgsf. ReadCompoundFile opens the
 * bytes as an MS-OLE infile, and TreeReader walks it depth first. It turns entries that can have
 * children into substorages and all others into byte streams keyed by upper-cased name. One
 * TreeReader carries a nesting limit and a byte budget of the file's size across all streams.
 * Going past either, or meeting an entry that cannot be opened or read, throws MsgError.
 */
#include "formats/msg/compound_file.h"

#include <mutex>

#include "formats/msg/gsf_handles.h"

namespace msg {

void EnsureGsfReady() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

namespace {

class TreeReader {
 public:
  TreeReader(size_t fileSize, int maxDepth) : budget_(fileSize), maxDepth_(maxDepth) {}

  void Read(GsfInfile* in, Storage& storage, int depth) {
    if (depth > maxDepth_) throw MsgError("damaged compound file: storages nest too deep");
    int count = gsf_infile_num_children(in);
    for (int i = 0; i < count; ++i) {
      const char* rawName = gsf_infile_name_by_index(in, i);
      GsfPtr<GsfInput> child(gsf_infile_child_by_index(in, i));
      if (!child || !rawName) throw MsgError("damaged compound file: an entry cannot be opened");
      std::string name = UpperAscii(rawName);
      // gsf_infile_num_children returns -1 for an entry that cannot have children, which is then
      // read as a stream.
      if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
        Read(GSF_INFILE(child.get()), storage.AddStorage(name), depth + 1);
      } else {
        // A later entry with the same upper-cased name replaces the earlier stream.
        storage.streams[name] = ReadStream(child.get(), name);
      }
    }
  }

 private:
  Bytes ReadStream(GsfInput* input, const std::string& name) {
    gsf_off_t size = gsf_input_size(input);
    // A stream's sectors lie in the file, so all streams together cannot hold more than it.
    if (size < 0 || static_cast<uint64_t>(size) > budget_)
      throw MsgError("damaged compound file: the stream " + name + " claims more bytes than the file holds");
    budget_ -= static_cast<size_t>(size);
    Bytes bytes(static_cast<size_t>(size));
    if (size > 0 && !gsf_input_read(input, bytes.size(), bytes.data()))
      throw MsgError("damaged compound file: the stream " + name + " cannot be read");
    return bytes;
  }

  size_t budget_;
  int maxDepth_;
};

}  // namespace

Storage ReadCompoundFile(const uint8_t* data, size_t size, int maxDepth) {
  EnsureGsfReady();
  // FALSE leaves the buffer owned by the caller; the streams are copied out before this returns.
  GsfPtr<GsfInput> source(gsf_input_memory_new(data, static_cast<gsf_off_t>(size), FALSE));
  if (!source) throw MsgError("cannot open the data as a compound file");
  GError* raw = nullptr;
  GsfPtr<GsfInfile> file(gsf_infile_msole_new(source.get(), &raw));
  GErrorPtr error(raw);
  if (!file) {
    std::string why = error && error->message ? error->message : "unknown reason";
    throw MsgError("not a readable compound file: " + why);
  }
  Storage root;
  TreeReader(size, maxDepth).Read(file.get(), root, 0);
  return root;
}

}  // namespace msg
