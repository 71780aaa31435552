// pstinspect FILE [--nodes] [--blocks] [--node NID] [--check]
// Prints the header and root; --nodes and --blocks list the B-trees; --node prints one node's
// subnodes and, when its heap is a property context or table, its properties or rows;
// --check walks the whole file and lists what is inconsistent, heaps laid out otherwise than
// Outlook lays them out included (exit status 1 if anything).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "common/program_info.h"
#include "formats/mapi/text.h"
#include "formats/pst/ltp/heap.h"
#include "formats/pst/ltp/heap_check.h"
#include "formats/pst/ltp/property_context.h"
#include "formats/pst/ltp/table_context.h"
#include "formats/pst/ndb/node_database.h"

using namespace pst;

namespace {

// Wraps text in double quotes without escaping any quotes already inside it.
std::string Quoted(const std::string& text) {
  std::string out(1, '"');
  out.append(text);
  out.push_back('"');
  return out;
}

// Tries the value's kinds in a fixed order and returns on the first match. UTF-16 strings are
// converted to UTF-8 and quoted, 8-bit strings are quoted and marked, binary values show only
// their length, and any other kind shows its variant index, as in "(kind 9)".
std::string Describe(const mapi::PropValue& v) {
  const auto& d = v.data();
  if (auto s = v.As<std::u16string>()) return Quoted(mapi::Utf16ToUtf8(*s));
  if (auto s = v.As<std::string>()) return Quoted(*s).append(" (8-bit)");
  if (auto i = v.As<int32_t>()) return std::to_string(*i);
  if (auto i = v.As<int16_t>()) return std::to_string(*i);
  if (auto i = v.As<int64_t>()) return std::to_string(*i);
  if (auto b = v.As<bool>()) return *b ? "true" : "false";
  if (auto f = v.As<double>()) return std::to_string(*f);
  if (auto f = v.As<float>()) return std::to_string(*f);
  if (auto g = v.As<mapi::Guid>()) return g->ToString();
  if (auto b = v.As<mapi::Bytes>()) return std::to_string(b->size()).append(" bytes");
  return std::string("(kind ").append(std::to_string(d.index())).append(")");
}

// Prints the property id and the type as four hex digits each, so a Unicode string appears as
// 3001/001F "Inbox".
void PrintProps(const ltp::PropertyMap& props, const char* indent) {
  for (const auto& [id, value] : props) {
    std::printf("%s%04X/%04X %s\n", indent, id, static_cast<unsigned>(value.type()), Describe(value).c_str());
  }
}

// Prints the node's ids, then its subnodes, then its heap's contents. A property context prints as
// properties; a table context prints its columns as raw hex and its rows numbered from 0; a heap
// of any other client prints nothing more. Only LtpError means the data is not a heap: the raw
// stream's size is then printed, and any other exception reaches main.
void PrintNode(ndb::NodeDatabase& db, uint32_t nidValue) {
  const auto node = db.FindNode(ndb::Nid{nidValue});
  if (!node) {
    std::printf("No node %s.\n", ndb::Hex(nidValue).c_str());
    return;
  }
  std::printf("Node %s data %s sub %s parent %s\n", ndb::Hex(nidValue).c_str(), ndb::Hex(node->data.value).c_str(),
              ndb::Hex(node->sub.value).c_str(), ndb::Hex(node->parent.value).c_str());
  const ltp::NodeData data = ltp::NodeData::Read(db, node->data, node->sub);
  for (const auto& s : data.subnodes) {
    std::printf("  subnode %s data %s sub %s\n", ndb::Hex(s.nid.value).c_str(), ndb::Hex(s.data.value).c_str(),
                ndb::Hex(s.sub.value).c_str());
  }
  try {
    const ltp::HeapReader heap(data.heap);
    if (heap.client() == ltp::ClientSignature::PropertyContext) {
      PrintProps(ltp::ReadPropertyContext(db, data), "  ");
    } else if (heap.client() == ltp::ClientSignature::TableContext) {
      const auto table = ltp::ReadTableContext(db, data);
      std::printf("  %zu columns, %zu rows\n", table.columns.size(), table.rows.size());
      for (const auto& column : table.columns) std::printf("  column %08X\n", column.Raw());
      for (size_t r = 0; r < table.rows.size(); ++r) {
        std::printf("  row %zu\n", r);
        PrintProps(table.rows[r], "    ");
      }
    }
  } catch (const ltp::LtpError&) {
    std::printf("  %zu bytes of data that is not a heap\n", db.ReadStream(node->data).size());
  }
}

}  // namespace

// The header and root are always printed before any option runs. Options then run in the order
// given and may repeat. A --check that finds problems sets status 1 but lets later options run.
// Any std::exception, including one from opening the file, prints "error:" and exits with 1.
int main(int argc, char** argv) {
  const common::ProgramInfo info{
      QStringLiteral("pstinspect"), QString::fromLatin1(common::kSuiteVersion),
      QStringLiteral("FILE [--nodes] [--blocks] [--node NID] [--check]"),
      QStringLiteral("Prints a PST file's header and root. --nodes and --blocks list its B-trees, --node prints "
                     "one node's subnodes and its properties or rows, --check lists what is inconsistent "
                     "(exit status 1 if anything).")};
  if (common::AnswerHelpOrVersion(argc, argv, info)) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s\n", qPrintable(info.UsageLine()));
    return 2;
  }
  try {
    auto db = ndb::NodeDatabase::Open(argv[1], false);
    const ndb::Header& h = db->header();
    const ndb::Root& r = h.root;
    std::printf("Format %s, version %u, encoding %u\n", h.format == ndb::FileFormat::Unicode ? "Unicode" : "ANSI",
                h.version, static_cast<unsigned>(h.crypt));
    std::printf("Next block %s, next page %s, unique %u\n", ndb::Hex(h.nextBlockBid).c_str(),
                ndb::Hex(h.nextPageBid).c_str(), h.unique);
    std::printf("End of file %s, last AMap %s, free %llu bytes, AMaps valid %u\n", ndb::Hex(r.fileEof).c_str(),
                ndb::Hex(r.amapLast).c_str(), static_cast<unsigned long long>(r.amapFree), r.amapValid);
    std::printf("Node tree at %s (page %s), block tree at %s (page %s)\n", ndb::Hex(r.nbt.ib).c_str(),
                ndb::Hex(r.nbt.bid.value).c_str(), ndb::Hex(r.bbt.ib).c_str(), ndb::Hex(r.bbt.bid.value).c_str());
    int status = 0;
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--nodes") {
        db->ForEachNode([](const ndb::NodeEntry& e) {
          std::printf("node %s data %s sub %s parent %s\n", ndb::Hex(e.nid.value).c_str(),
                      ndb::Hex(e.data.value).c_str(), ndb::Hex(e.sub.value).c_str(), ndb::Hex(e.parent.value).c_str());
        });
      } else if (arg == "--blocks") {
        db->ForEachBlock([](const ndb::BlockEntry& e) {
          std::printf("block %s at %s, %u bytes, %u references\n", ndb::Hex(e.ref.bid.value).c_str(),
                      ndb::Hex(e.ref.ib).c_str(), e.size, e.refs);
        });
      } else if (arg == "--node" && i + 1 < argc) {
        // Base 0 accepts 0x8022 as hex, plain digits as decimal and a leading 0 as octal. Text
        // that is not a number gives node 0, which is then reported as not found.
        PrintNode(*db, static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0)));
      } else if (arg == "--check") {
        const auto problems = ltp::CheckFile(*db);
        for (const auto& p : problems) std::printf("problem: %s\n", p.c_str());
        std::printf("%zu problems\n", problems.size());
        if (!problems.empty()) status = 1;
      } else {
        std::fprintf(stderr, "unknown option %s\n", arg.c_str());
        return 2;
      }
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}
