// Free space of the file (MS-PST 2.2.2.7.2-2.2.2.7.6, 2.6.1): the AMaps that track it in
// 64-byte slots, the PMap, FMap and FPMap pages the format keeps at fixed places, and the
// density list.
//
// Space freed while changes are pending stays marked in the AMaps written with the next
// commit, so the AMaps on disk always cover everything that either the previous or the new
// header refers to. Only after the header is written does that space become free to reuse.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "formats/pst/ndb/page.h"
#include "formats/pst/ndb/pst_file.h"
#include "formats/pst/ndb/types.h"

namespace pst::ndb {

class AllocationMap {
 public:
  AllocationMap(const Layout& layout, uint64_t sizeLimit);

  // A new file: no regions yet; the first allocation creates the first one.
  void InitEmpty();
  // Reads the AMaps of a file whose regions end at fileEof.
  void Load(PstFile& file, uint64_t fileEof);

  // Space of `size` bytes aligned to `align` (64 or 512). Grows the file by whole regions
  // when nothing fits; throws NdbError past the size limit.
  uint64_t Allocate(uint64_t size, uint64_t align);
  // Space no longer referenced by pending changes; reusable after the next commit.
  void Free(uint64_t offset, uint64_t size);

  // Writes the new regions' fixed pages and every changed AMap page (and the density list).
  void WritePages(PstFile& file);
  // After the header is on disk: freed space becomes reusable.
  void ReleaseFreed();

  uint64_t FileEnd() const { return RegionStart(regions_.size()); }
  uint64_t LastAMap() const { return regions_.empty() ? 0 : RegionStart(regions_.size() - 1); }
  uint64_t FreeBytes() const;
  // Bytes freed since the last release.
  uint64_t FreedBytes() const;
  // Bytes taken by the maps' own pages.
  uint64_t FixedPageBytes() const;
  bool IsAllocated(uint64_t offset, uint64_t size) const;

  static uint64_t RegionStart(uint64_t index) { return kFirstAMapOffset + index * kAMapCoverage; }

 private:
  // A slot is free exactly when a run of freeRuns_ covers it, so the bits of an AMap are
  // drawn from the runs when it is written: a file of many gigabytes keeps a few bytes a region.
  struct Region {
    uint32_t freeSlots = 0;
    // No free run of the region is larger: raised as runs are added, lowered only when the
    // region's runs are all looked at. Runs never cross regions, each starts with its AMap.
    uint32_t largestRun = 0;
    bool dirty = false;
    bool fresh = false;  // its fixed pages are not on disk yet
  };

  void AddRegion();
  void MarkDirty(uint64_t offset, uint64_t size);
  void FillMapBits(uint64_t region, uint8_t* bits) const;
  void AddFreeRun(uint64_t offset, uint64_t size);
  void RemoveFreeRun(std::map<uint64_t, uint64_t>::iterator run, uint64_t offset, uint64_t size);
  void SetRun(uint64_t offset, uint64_t size);
  void EraseRun(std::map<uint64_t, uint64_t>::iterator run);
  // The first run at or after `run` in a region that may hold `size` bytes.
  std::map<uint64_t, uint64_t>::iterator SkipSmallRegions(std::map<uint64_t, uint64_t>::iterator run, uint64_t size);
  uint64_t NextRegionThatMayHold(uint64_t from, uint64_t size) const;
  void SetLargestRun(uint64_t region, uint64_t largest);
  static uint64_t RegionOf(uint64_t offset) { return (offset - kFirstAMapOffset) / kAMapCoverage; }
  std::vector<uint64_t> FixedPages(uint64_t regionIndex) const;
  void WriteDensityList(PstFile& file) const;

  const Layout& layout_;
  uint64_t sizeLimit_;
  std::vector<Region> regions_;
  std::map<uint64_t, uint64_t> freeRuns_;  // offset -> size, space free now
  // The sizes of freeRuns_: a request larger than all of them goes straight to a new region
  // instead of past every small gap of the file.
  std::multiset<uint64_t> runSizes_;
  // Per group of regions, no free run in them is larger; lets a search pass over a full file.
  std::vector<uint64_t> groupLargestRun_;
  std::vector<std::pair<uint64_t, uint64_t>> freed_;
  uint64_t rover_ = 0;
  size_t currentRegion_ = 0;
};

}  // namespace pst::ndb
