// Commits 1 GB of data blocks of mixed sizes into a PST file and writes the same bytes to a
// plain file in the same run; prints both rates, their ratio and peak memory along the way.
// bench_pst_ndb [megabytes] [folder] [megabytes per commit]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/common/own_figures.h"
#include "formats/pst/ndb/node_database.h"
#include "formats/pst/ndb/pst_file.h"

using namespace pst::ndb;
using Clock = std::chrono::steady_clock;

namespace {
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
// Processor time (user and system) so far: on a machine whose disk others share it tells the
// engine's own work apart from waiting for the disk.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
}  // namespace

int main(int argc, char** argv) {
  const uint64_t total = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024) << 20;
  const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const uint64_t perCommit = (argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 8) << 20;
  const std::string pstPath = (folder / "bench_ndb.pst").string();
  const std::string plainPath = (folder / "bench_ndb.bin").string();
  std::filesystem::remove(pstPath);
  std::filesystem::remove(plainPath);

  // Mixed sizes: small property heaps, medium bodies, full 8 KB blocks of attachments.
  std::mt19937 rng(1);
  std::vector<uint8_t> source(64 << 20);
  for (auto& b : source) b = static_cast<uint8_t>(rng());
  std::vector<size_t> sizes;
  for (uint64_t sum = 0; sum < total;) {
    const unsigned pick = rng() % 10;
    const size_t size = pick < 3 ? 200 + rng() % 800 : pick < 6 ? 1000 + rng() % 7000 : 8176;
    sizes.push_back(size);
    sum += size;
  }

  auto start = Clock::now();
  double cpuStart = CpuSeconds();
  {
    PstFile plain(plainPath, PstFile::Mode::Create);
    uint64_t offset = 0, at = 0;
    for (size_t size : sizes) {
      if (at + size > source.size()) at = 0;
      plain.WriteAt(offset, source.data() + at, size);
      offset += size;
      at += size;
    }
    plain.Sync();
  }
  const double plainSeconds = Seconds(start);
  const double plainCpu = CpuSeconds() - cpuStart;

  start = Clock::now();
  cpuStart = CpuSeconds();
  double memoryAtQuarter = 0;
  uint64_t written = 0;
  {
    auto db = NodeDatabase::Create(pstPath, FileFormat::Unicode);
    uint64_t at = 0;
    uint32_t node = 1;
    std::vector<SubnodeEntry> pending;
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (at + sizes[i] > source.size()) at = 0;
      const Bid bid = db->WriteBlock(source.data() + at, sizes[i], false);
      at += sizes[i];
      written += sizes[i];
      pending.push_back({Nid::Make(NidType::Ltp, static_cast<uint32_t>(pending.size() + 1)), bid, Bid{}});
      // One node per 64 blocks and a commit every few MB, as a writer of messages would.
      if (pending.size() == 64) {
        db->PutNode({Nid::Make(NidType::NormalMessage, node++), db->WriteBlock(nullptr, 0, false),
                     db->WriteSubnodes(pending), Nid{}});
        pending.clear();
      }
      if (written % perCommit < sizes[i]) db->Commit();
      if (!memoryAtQuarter && written > total / 4) memoryAtQuarter = bench::PeakRssMb();
    }
    db->Commit();
  }
  const double pstSeconds = Seconds(start);
  const double pstCpu = CpuSeconds() - cpuStart;
  const double mb = static_cast<double>(written) / (1 << 20);
  std::printf("data blocks: %zu, %.0f MB, a commit every %llu MB\n", sizes.size(), mb,
              static_cast<unsigned long long>(perCommit >> 20));
  std::printf("plain file:  %.1f MB/s\n", mb / plainSeconds);
  std::printf("PST commits: %.1f MB/s\n", mb / pstSeconds);
  std::printf("ratio:       %.2fx the plain write's time\n", pstSeconds / plainSeconds);
  std::printf("processor:   %.2f s plain, %.2f s PST (%.2fx)\n", plainCpu, pstCpu, pstCpu / plainCpu);
  std::printf("peak memory: %.0f MB after a quarter, %.0f MB at the end\n", memoryAtQuarter, bench::PeakRssMb());
  std::printf("PST size:    %.0f MB\n", static_cast<double>(std::filesystem::file_size(pstPath)) / (1 << 20));
  std::filesystem::remove(pstPath);
  std::filesystem::remove(plainPath);
  return 0;
}
