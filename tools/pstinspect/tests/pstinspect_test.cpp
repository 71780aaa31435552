// Runs the built tool on a file of ours, on one with a heap out of Outlook's order and on a
// damaged one.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "formats/pst/ltp/bth.h"
#include "formats/pst/ltp/property_context.h"
#include "formats/pst/testing/temp_dir.h"

namespace {

struct Result {
  int status;
  std::string output;
};

// Runs the tool through the shell with stderr merged into stdout, so error lines can be searched
// in output. WEXITSTATUS takes the exit code out of pclose's wait status.
Result RunTool(const std::string& args) {
  const std::string command = std::string(PSTINSPECT_PATH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WEXITSTATUS(status), output};
}

// The block scope destroys the database after Commit, so the file is complete before the tool
// reads it. The file holds a single property-context node whose property 0x3001 is "Inbox".
TEST(PstInspectTest, DumpsNodesPropertiesAndChecks) {
  pst::testing::TempDir dir;
  const std::string path = dir.File("inspect.pst");
  {
    auto db = pst::ndb::NodeDatabase::Create(path, pst::ndb::FileFormat::Unicode);
    pst::ltp::PropertyMap props;
    props[0x3001] = mapi::PropValue::Unicode(u"Inbox");
    pst::ltp::SubnodeBuilder subnodes;
    const auto heap = pst::ltp::WritePropertyContext(*db, props, subnodes);
    db->PutNode({pst::ndb::Nid{0x8022}, db->WriteStreamBlocks(heap), pst::ndb::Bid{}, pst::ndb::Nid{0x122}});
    db->Commit();
  }
  const Result ok = RunTool(path + " --nodes --node 0x8022 --check");
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_NE(ok.output.find("Format Unicode"), std::string::npos);
  EXPECT_NE(ok.output.find("node 0x8022"), std::string::npos);
  EXPECT_NE(ok.output.find("3001/001F \"Inbox\""), std::string::npos) << ok.output;
  EXPECT_NE(ok.output.find("0 problems"), std::string::npos);

  {
    // Reopens the file for writing and adds a node whose heap allocates a small value before the
    // BTH. This places the user root where the expected check message reports it, and --check must
    // then fail with status 1.
    auto db = pst::ndb::NodeDatabase::Open(path, true);
    pst::ltp::HeapWriter heap(db->layout(), pst::ltp::ClientSignature::PropertyContext);
    heap.Allocate(std::vector<uint8_t>{'v', 0});
    heap.SetUserRoot(pst::ltp::WriteBth(heap, pst::ltp::BthContent{2, 6, {}}));
    db->PutNode({pst::ndb::Nid{0x8042}, db->WriteStreamBlocks(heap.Finish()), pst::ndb::Bid{}, pst::ndb::Nid{0x122}});
    db->Commit();
  }
  const Result misplaced = RunTool(path + " --check");
  EXPECT_EQ(misplaced.status, 1);
  EXPECT_NE(misplaced.output.find("problem: Node 0x8042: its heap's user root is HID 0x40"), std::string::npos)
      << misplaced.output;

  // Opening in in|out mode overwrites the first four bytes without truncating the file. Opening
  // the database then throws, and main prints "error: Not a PST file" and exits with 1.
  std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out).write("XXXX", 4);
  const Result bad = RunTool(path);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("error: Not a PST file"), std::string::npos) << bad.output;
}

}  // namespace
