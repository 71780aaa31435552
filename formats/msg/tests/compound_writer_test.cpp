// Compound files we write as python3-olefile reads them: every stream's bytes at each size edge of
// the mini stream and past the FAT sectors the header can name, and each storage's siblings in
// a searchable balanced tree however many there are.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "formats/msg/compound_file.h"

namespace msg {
namespace {

// This is the standard CRC-32 (reflected polynomial, with initial and final inversion), computed
// one bit at a time. The term 0u - (crc & 1) is all ones only when the low bit is set, so the
// polynomial is XORed in only then.
uint32_t Crc32(const Bytes& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The i >> 9 term shifts the sequence every 512 bytes, so bytes at the same offset in neighbouring
// 512-byte blocks differ. With seed 1, byte 0 is 1 and byte 512 is 512*7+1+1, which is 2 modulo
// 256.
Bytes Pattern(size_t size, int seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 9));
  return bytes;
}

struct Listing {
  std::map<std::string, std::string> streams;  // path -> "size crc"
  std::map<std::string, std::string> trees;    // path -> "entries depth verdict"
};

// Writes the file under a per-process temporary name, runs the checker script from
// TIDEMARK_SOURCE_DIR (or the current directory) and parses what it prints. If the script fails,
// pclose's status fails the test.
Listing Read(const Storage& root) {
  const auto path = std::filesystem::temp_directory_path() / ("compound-" + std::to_string(::getpid()) + ".cfb");
  const Bytes bytes = WriteCompoundFile(root);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
  const char* source = std::getenv("TIDEMARK_SOURCE_DIR");
  const std::string command = std::string("/usr/bin/python3 ") + (source ? source : ".") +
                              "/formats/msg/tests/check_compound.py '" + path.string() + "'";
  Listing listing;
  FILE* pipe = ::popen(command.c_str(), "r");
  char line[512];
  while (pipe && std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string kind, name, a, b, c;
    in >> kind >> name >> a >> b;
    // The tree verdict may contain spaces, so the rest of the line is taken whole.
    std::getline(in >> std::ws, c);
    if (kind == "stream") listing.streams[name] = a + " " + b;
    if (kind == "tree") listing.trees[name] = a + " " + b + " " + c;
  }
  EXPECT_TRUE(pipe && ::pclose(pipe) == 0) << "olefile could not read the file";
  std::filesystem::remove(path);
  return listing;
}

// Paths are built the way the checker prints them: "/" for the root, then each storage name
// followed by a slash. The expected text is the size and then the CRC as 8 lowercase hex digits,
// so an empty stream gives "0 00000000".
void Expect(const Storage& storage, const std::string& at, const Listing& listing) {
  for (const auto& [name, bytes] : storage.streams) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%zu %08x", bytes.size(), Crc32(bytes));
    auto found = listing.streams.find(at + name);
    ASSERT_NE(found, listing.streams.end()) << at + name;
    EXPECT_EQ(found->second, expected) << at + name;
  }
  for (const auto& [name, child] : storage.storages) Expect(*child, at + name + "/", listing);
}

struct Case {
  const char* name;
  Storage (*make)();
};

const Case kCases[] = {
    {"stream sizes about the mini stream's edge",
     [] {
       Storage root;
       int seed = 0;
       // Each boundary has sizes just below, at and just above it, and an empty stream is
       // included; the nested storage checks a stream below the root.
       for (size_t size : {0, 1, 63, 64, 65, 4095, 4096, 4097, 70000})
         root.streams["s" + std::to_string(size)] = Pattern(size, ++seed);
       root.AddStorage("inner").streams["deep"] = Pattern(5000, 99);
       return root;
     }},
    {"more FAT sectors than the header names",
     [] {
       Storage root;
       // 9 << 20 is 9,437,184 bytes.
       root.streams["big"] = Pattern(9 << 20, 3);
       root.streams["small"] = Pattern(100, 4);
       return root;
     }},
    {"thousands of sibling storages",
     [] {
       Storage root;
       // The 3000 sibling storages differ only in their hex counters, and their property streams
       // run from 8 to 97 bytes.
       for (int i = 0; i < 3000; ++i) {
         char name[32];
         std::snprintf(name, sizeof name, "__recip_version1.0_#%08X", i);
         root.AddStorage(name).streams["__properties_version1.0"] = Pattern(static_cast<size_t>(8 + i % 90), i);
       }
       root.streams["__substg1.0_0037001F"] = Pattern(40, 1);
       return root;
     }},
};

TEST(CompoundWriter, OlefileReadsEveryStreamAndSearchableTrees) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Storage root = c.make();
    const Listing listing = Read(root);
    Expect(root, "/", listing);
    for (const auto& [path, tree] : listing.trees) {
      std::istringstream in(tree);
      int entries = 0, depth = 0;
      std::string verdict;
      in >> entries >> depth >> verdict;
      EXPECT_EQ(verdict, "ok") << path << ": " << tree;
      // For 3001 sibling entries the bound is 2 * ceil(log2 3002) = 24 levels.
      EXPECT_LE(depth, 2 * std::ceil(std::log2(entries + 1))) << path << " has a degenerate sibling tree";
    }
  }
}

TEST(CompoundWriter, RefusesNamesNoCompoundFileHolds) {
  // The names are empty, 32 characters long, containing a slash, and containing non-ASCII bytes.
  const std::string kNames[] = {"", std::string(32, 'a'), "a/b", "caf\xc3\xa9"};
  for (const std::string& name : kNames) {
    Storage root;
    root.streams[name] = Pattern(4, 1);
    EXPECT_THROW(WriteCompoundFile(root), MsgError) << name;
  }
  // Two distinct map keys that are equal when case is ignored must be refused as well.
  Storage twins;
  twins.streams["Name"] = Pattern(4, 1);
  twins.streams["NAME"] = Pattern(4, 2);
  EXPECT_THROW(WriteCompoundFile(twins), MsgError);
}

}  // namespace
}  // namespace msg
