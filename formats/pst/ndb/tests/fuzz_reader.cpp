// Feeds damaged PST files to the reader: open, walk both trees, read every node's data,
// subnodes and heap, and run the checker. Only errors may come out.
//
// The input is XORed onto the start of a small valid file, so an empty input is that file and
// every mutation damages real headers, pages, heaps and tables.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pst/ltp/property_context.h"
#include "formats/pst/ltp/table_context.h"
#include "formats/pst/ndb/node_database.h"

namespace {

std::string TempPath() {
  // `mkstemp` only serves to pick an unused name: the file it makes is closed and removed at once,
  // and the name is used again later by `Create` or `fopen`.
  char name[] = "/tmp/pst-fuzz-XXXXXX";
  const int fd = mkstemp(name);
  close(fd);
  unlink(name);
  return name;
}

std::vector<uint8_t> MakeTemplate() {
  const std::string path = TempPath();
  {
    auto db = pst::ndb::NodeDatabase::Create(path, pst::ndb::FileFormat::Unicode);
    pst::ltp::PropertyMap props;
    props[0x3001] = mapi::PropValue::Unicode(u"Top of Personal Folders");
    props[0x1000] = mapi::PropValue::Unicode(std::u16string(3000, u'b'));
    props[0x0E07] = mapi::PropValue::Int32(1);
    pst::ltp::SubnodeBuilder subnodes;
    // `WritePropertyContext` fills `subnodes` with whatever it stores outside the heap, and that
    // list is written as the node's subnode tree.
    auto heap = pst::ltp::WritePropertyContext(*db, props, subnodes);
    db->PutNode({pst::ndb::Nid{0x8022}, db->WriteStreamBlocks(heap), db->WriteSubnodes(subnodes.Sorted()),
                 pst::ndb::Nid{0x122}});
    pst::ltp::TableContent table;
    table.columns = {{0x3001, mapi::PropType::Unicode}, {0x3602, mapi::PropType::Int32}};
    for (int i = 0; i < 40; ++i) {
      table.rows.push_back({{pst::ltp::kRowIdProp, mapi::PropValue::Int32(0x8022 + 32 * i)},
                            {0x3001, mapi::PropValue::Unicode(u"Folder")},
                            {0x3602, mapi::PropValue::Int32(i)}});
    }
    pst::ltp::SubnodeBuilder tableSubnodes;
    heap = pst::ltp::WriteTableContext(*db, table, tableSubnodes);
    db->PutNode({pst::ndb::Nid{0x12D}, db->WriteStreamBlocks(heap), db->WriteSubnodes(tableSubnodes.Sorted()),
                 pst::ndb::Nid{}});
    // A 20000-byte raw stream gives the template a node whose data is not a heap, so the heap
    // readers also meet data that is not a heap.
    const std::vector<uint8_t> big(20000, 7);
    db->PutNode({pst::ndb::Nid{0x61}, db->WriteStream(big.data(), big.size()), pst::ndb::Bid{}, pst::ndb::Nid{}});
    db->Commit();
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(path.c_str());
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both statics are set up once per process; every input rewrites the same temporary file.
  static const std::vector<uint8_t> base = MakeTemplate();
  static const std::string path = TempPath();
  std::vector<uint8_t> file = base;
  for (size_t i = 0; i < size && i < file.size(); ++i) file[i] ^= data[i];
  // The cut is `(size - file.size()) % file.size()` bytes. With a 100-byte file, a 130-byte input
  // cuts 30 bytes and leaves 70, while a 200-byte input cuts 0. The cut is always below the file
  // size, so at least one byte remains.
  if (size > file.size()) file.resize(file.size() - (size - file.size()) % file.size());  // some inputs truncate
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  try {
    auto db = pst::ndb::NodeDatabase::Open(path, false);
    db->ForEachNode([&](const pst::ndb::NodeEntry& e) {
      // Each node gets its own catch, so one node that fails to parse does not stop the walk over
      // the others or the `Check` that follows.
      try {
        const auto node = pst::ltp::NodeData::Read(*db, e.data, e.sub);
        const pst::ltp::HeapReader heap(node.heap);
        // The heap's client signature picks the reader: a table context goes to
        // `ReadTableContext`, and any other signature is read as a property context.
        if (heap.client() == pst::ltp::ClientSignature::TableContext) {
          pst::ltp::ReadTableContext(*db, node);
        } else {
          pst::ltp::ReadPropertyContext(*db, node);
        }
      } catch (const std::runtime_error&) {
      }
    });
    // Only `std::runtime_error` and its subclasses are caught, at both levels; any other exception
    // escapes to the fuzzer.
    db->Check();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
