/*
 * Keeps the file's free space as a map of free runs (offset to size) in 64-byte slots, split into
 * regions that each begin with their AMap page, and draws each AMap's bits from the runs only when
 * the page is written. Load rebuilds the runs from disk. Allocate hands out space by next fit and
 * grows the file one region at a time. Free holds extents back until ReleaseFreed. SetRun and
 * EraseRun are the only places a run changes, and they keep the size multiset, per-region slot
 * counts and the region and group bounds in step.
 */
#include "formats/pst/ndb/allocation_map.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "formats/pst/ndb/byte_order.h"

namespace pst::ndb {

namespace {
// Bytes covered by one AMap bit; Allocate and Free round every size up to a multiple of it.
constexpr uint64_t kSlot = 64;
// One bit per slot, with the first slot in the most significant bit of byte 0.
constexpr uint32_t kSlotsPerRegion = kMapBitsSize * 8;
// The header's own free maps cover the first 128 AMaps and the first 128 PMaps; the pages
// that continue them sit in the region where their coverage starts.
constexpr uint64_t kPMapEvery = 8;
// FMaps fall in regions 128, 624, 1120 and so on; FPMaps fall in regions 1024, 4992 and so on.
constexpr uint64_t kFMapFirst = 128;
constexpr uint64_t kFMapEvery = 496;
constexpr uint64_t kFPMapFirst = 128 * 8;
constexpr uint64_t kFPMapEvery = 496 * 8;
// How many four-byte density list entries one page holds.
constexpr size_t kDListEntries = 476 / 4;
// Regions per entry of groupLargestRun_, so one comparison can pass over 64 regions.
constexpr uint64_t kRegionsPerGroup = 64;

// True for first, first+every, first+2*every and so on: Due(624, 128, 496) is true, while Due(500,
// 128, 496) and Due(0, 128, 496) are false.
bool Due(uint64_t index, uint64_t first, uint64_t every) { return index >= first && (index - first) % every == 0; }

// Rounds up to a multiple of a, which must be non-zero: AlignUp(100, 64) is 128, and AlignUp(128,
// 64) stays 128.
uint64_t AlignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }
}  // namespace

// The effective limit is the lower of the caller's limit and the layout's maximum file size.
AllocationMap::AllocationMap(const Layout& layout, uint64_t sizeLimit)
    : layout_(layout), sizeLimit_(std::min(sizeLimit, layout.maxFileSize)) {}

// With no regions, FileEnd is the first AMap's offset and runSizes_ is empty, so the first
// Allocate goes straight to AddRegion.
void AllocationMap::InitEmpty() {
  regions_.clear();
  freeRuns_.clear();
  runSizes_.clear();
  groupLargestRun_.clear();
  freed_.clear();
  rover_ = 0;
}

// Lists the AMap first, then the PMap one page in every eighth region, then the FMap two pages in
// and the FPMap three pages in where Due says. Region 0 gets the AMap and PMap. Region 1024 gets
// the AMap, PMap and FPMap, and its third page stays allocatable.
std::vector<uint64_t> AllocationMap::FixedPages(uint64_t index) const {
  const uint64_t start = RegionStart(index);
  std::vector<uint64_t> pages{start};
  if (index % kPMapEvery == 0) pages.push_back(start + kPageSize);
  if (Due(index, kFMapFirst, kFMapEvery)) pages.push_back(start + 2 * kPageSize);
  if (Due(index, kFPMapFirst, kFPMapEvery)) pages.push_back(start + 3 * kPageSize);
  return pages;
}

// Throws NdbError unless fileEof falls on a region boundary within the file and each AMap passes
// the page checks and marks its own fixed pages used. Each maximal stretch of clear bits then
// becomes one free run.
void AllocationMap::Load(PstFile& file, uint64_t fileEof) {
  InitEmpty();
  if (fileEof < kFirstAMapOffset || (fileEof - kFirstAMapOffset) % kAMapCoverage != 0) {
    throw NdbError("The header's end of file " + Hex(fileEof) + " is not at the end of an allocation region.");
  }
  if (fileEof > file.Size()) {
    throw NdbError("The file is truncated: its header says " + std::to_string(fileEof) + " bytes, it has " +
                   std::to_string(file.Size()) + " bytes.");
  }
  // For example, fileEof equal to RegionStart(3) gives regions 0 to 2.
  const uint64_t count = (fileEof - kFirstAMapOffset) / kAMapCoverage;
  regions_.resize(count);
  for (uint64_t r = 0; r < count; ++r) {
    PageBytes page;
    file.ReadAt(RegionStart(r), page.data(), page.size());
    CheckPage(layout_, PageType::AMap, RegionStart(r), page);
    const uint8_t* bits = page.data() + MapBitsOffset(layout_);
    for (uint64_t page : FixedPages(r)) {
      const uint64_t slot = (page - RegionStart(r)) / kSlot;
      for (uint64_t s = slot; s < slot + kPageSize / kSlot; ++s) {
        if (!(bits[s / 8] & (0x80 >> (s % 8)))) {
          throw NdbError("The AMap at " + Hex(RegionStart(r)) + " does not mark its own fixed pages.");
        }
      }
    }
    uint32_t runStart = 0;
    bool inRun = false;
    // s goes one past the last slot as a used sentinel, so a run reaching the region's end is
    // still closed and added.
    for (uint32_t s = 0; s <= kSlotsPerRegion; ++s) {
      const bool isFree = s < kSlotsPerRegion && !(bits[s / 8] & (0x80 >> (s % 8)));
      if (isFree) {
        if (!inRun) runStart = s;
        inRun = true;
      } else if (inRun) {
        // A region's first slot is its AMap, checked above to be used, so runs read here never
        // touch across a region boundary.
        AddFreeRun(RegionStart(r) + uint64_t{runStart} * kSlot, uint64_t{s - runStart} * kSlot);
        inRun = false;
      }
    }
  }
}

// Merges with a touching neighbour on either side. For example, with runs at 1000 (64) and 1128
// (64), adding 1064 (64) leaves one run at 1000 of 192 bytes. Overlapping input is not merged.
void AllocationMap::AddFreeRun(uint64_t offset, uint64_t size) {
  auto next = freeRuns_.lower_bound(offset);
  if (next != freeRuns_.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == offset) {
      uint64_t merged = prev->second + size;
      if (next != freeRuns_.end() && prev->first + merged == next->first) {
        merged += next->second;
        EraseRun(next);
      }
      SetRun(prev->first, merged);
      return;
    }
  }
  if (next != freeRuns_.end() && offset + size == next->first) {
    const uint64_t merged = size + next->second;
    EraseRun(next);
    SetRun(offset, merged);
    return;
  }
  SetRun(offset, size);
}

// The removed extent must lie inside the run; up to two remainders stay. For example, a run at
// 0x4400 of 0x1000 minus 0x4600 of 0x200 leaves 0x4400 (0x200) and 0x4800 (0xC00).
void AllocationMap::RemoveFreeRun(std::map<uint64_t, uint64_t>::iterator run, uint64_t offset, uint64_t size) {
  const uint64_t runStart = run->first, runEnd = run->first + run->second;
  EraseRun(run);
  if (offset > runStart) SetRun(runStart, offset - runStart);
  if (offset + size < runEnd) SetRun(offset + size, runEnd - (offset + size));
}

// Inserts a run or resizes an existing one, first taking the old size out of runSizes_ and
// freeSlots. The region and group bounds are only ever raised here.
void AllocationMap::SetRun(uint64_t offset, uint64_t size) {
  const uint64_t r = RegionOf(offset);
  auto [run, added] = freeRuns_.try_emplace(offset, size);
  if (!added) {
    runSizes_.erase(runSizes_.find(run->second));
    regions_[r].freeSlots -= static_cast<uint32_t>(run->second / kSlot);
    run->second = size;
  }
  runSizes_.insert(size);
  regions_[r].freeSlots += static_cast<uint32_t>(size / kSlot);
  regions_[r].largestRun = std::max(regions_[r].largestRun, static_cast<uint32_t>(size));
  if (groupLargestRun_.size() <= r / kRegionsPerGroup) groupLargestRun_.resize(r / kRegionsPerGroup + 1);
  uint64_t& group = groupLargestRun_[r / kRegionsPerGroup];
  group = std::max(group, size);
}

// Makes the region's bound exact, then recomputes its group's bound over the up to 64 regions that
// exist in it.
void AllocationMap::SetLargestRun(uint64_t region, uint64_t largest) {
  regions_[region].largestRun = static_cast<uint32_t>(largest);
  const uint64_t first = region / kRegionsPerGroup * kRegionsPerGroup;
  uint64_t group = 0;
  for (uint64_t r = first; r < std::min<uint64_t>(first + kRegionsPerGroup, regions_.size()); ++r) {
    group = std::max<uint64_t>(group, regions_[r].largestRun);
  }
  if (region / kRegionsPerGroup < groupLargestRun_.size()) groupLargestRun_[region / kRegionsPerGroup] = group;
}

// Skips a whole group only when standing at its first region. Starting mid-group, it walks region
// by region to the boundary. Returns regions_.size() when no region may hold size.
uint64_t AllocationMap::NextRegionThatMayHold(uint64_t from, uint64_t size) const {
  uint64_t r = from;
  while (r < regions_.size()) {
    const uint64_t group = r / kRegionsPerGroup;
    if (r % kRegionsPerGroup == 0 && (group >= groupLargestRun_.size() || groupLargestRun_[group] < size)) {
      r += kRegionsPerGroup;
    } else if (regions_[r].largestRun >= size) {
      return r;
    } else {
      ++r;
    }
  }
  return regions_.size();
}

// The run returned lies in a region whose bound admits size, but the run itself may still be too
// small; the caller's tryRun decides.
std::map<uint64_t, uint64_t>::iterator AllocationMap::SkipSmallRegions(std::map<uint64_t, uint64_t>::iterator run,
                                                                       uint64_t size) {
  while (run != freeRuns_.end()) {
    const uint64_t r = RegionOf(run->first);
    if (regions_[r].largestRun >= size) {
      const bool firstOfRegion = run == freeRuns_.begin() || RegionOf(std::prev(run)->first) != r;
      // Starting from a later run, the region's earlier runs go unseen, so the bound cannot be
      // tightened.
      if (!firstOfRegion) return run;
      // From the region's first run the bound can be made exact on the way to its end.
      uint64_t largest = 0;
      for (auto it = run; it != freeRuns_.end() && RegionOf(it->first) == r; ++it) largest = std::max(largest, it->second);
      SetLargestRun(r, largest);
      if (largest >= size) return run;
    }
    // At regions_.size(), RegionStart gives FileEnd, which lies past every run, so lower_bound
    // yields end.
    const uint64_t candidate = NextRegionThatMayHold(r + 1, size);
    run = freeRuns_.lower_bound(RegionStart(candidate));
    // Regions passed over on the way to the next run have no free space at all.
    const uint64_t landed = run == freeRuns_.end() ? regions_.size() : RegionOf(run->first);
    for (uint64_t empty = candidate; empty < landed; ++empty) SetLargestRun(empty, 0);
  }
  return run;
}

// Leaves largestRun and the group bound unchanged; they stay upper bounds until SkipSmallRegions
// recomputes them.
void AllocationMap::EraseRun(std::map<uint64_t, uint64_t>::iterator run) {
  runSizes_.erase(runSizes_.find(run->second));
  regions_[RegionOf(run->first)].freeSlots -= static_cast<uint32_t>(run->second / kSlot);
  freeRuns_.erase(run);
}

void AllocationMap::MarkDirty(uint64_t offset, uint64_t size) {
  // Flags every region the extent touches, so that WritePages rewrites its AMap.
  for (uint64_t r = RegionOf(offset); RegionStart(r) < offset + size; ++r) regions_[r].dirty = true;
}

// Every slot is in use but those the region's free runs cover.
void AllocationMap::FillMapBits(uint64_t region, uint8_t* bits) const {
  std::memset(bits, 0xFF, kMapBitsSize);
  const uint64_t start = RegionStart(region);
  // Runs never cross regions, so those starting before the next region's start are exactly this
  // region's runs.
  for (auto run = freeRuns_.lower_bound(start); run != freeRuns_.end() && run->first < RegionStart(region + 1); ++run) {
    const uint64_t first = (run->first - start) / kSlot, end = first + run->second / kSlot;
    for (uint64_t s = first; s < end; ++s) bits[s / 8] &= static_cast<uint8_t>(~(0x80 >> (s % 8)));
  }
}

// When the last region ends in free space, the new coverage first merges with that run. Cutting
// out the AMap page at the new region's start then splits them again, so runs stay within one
// region.
void AllocationMap::AddRegion() {
  const uint64_t index = regions_.size();
  // Nothing changes when the new region would end past sizeLimit_.
  if (RegionStart(index + 1) > sizeLimit_) {
    throw NdbError(std::string("The file cannot grow past ") + std::to_string(sizeLimit_) + " bytes" +
                   (layout_.IsUnicode() ? "." : ", the size limit of ANSI PST files."));
  }
  regions_.emplace_back();
  regions_.back().fresh = true;
  regions_.back().dirty = true;
  AddFreeRun(RegionStart(index), kAMapCoverage);
  for (uint64_t page : FixedPages(index)) {
    // The run holding the page is the last one starting at or before it.
    auto run = std::prev(freeRuns_.upper_bound(page));
    RemoveFreeRun(run, page, kPageSize);
  }
}

// Rounds size to slots, then tries next fit in two passes: from rover_ to the end, then from the
// start up to rover_. Only when both fail does it add a region.
uint64_t AllocationMap::Allocate(uint64_t size, uint64_t align) {
  size = AlignUp(size, kSlot);
  auto tryRun = [&](std::map<uint64_t, uint64_t>::iterator run) -> std::optional<uint64_t> {
    const uint64_t start = AlignUp(run->first, align);
    // Alignment can push the start past the end of the run. For example, a run at 0x4440 of 0x400
    // with align 512 starts at 0x4600; a 0x200 request fits and leaves 0x1C0 bytes before and 0x40
    // after.
    if (start + size > run->first + run->second) return std::nullopt;
    RemoveFreeRun(run, start, size);
    MarkDirty(start, size);
    // The next call's first pass starts from here.
    rover_ = start + size;
    currentRegion_ = (start - kFirstAMapOffset) / kAMapCoverage;
    return start;
  };
  // Next fit from where the last allocation ended, then from the start; no run smaller than
  // the request can take it.
  const bool anyLargeEnough = !runSizes_.empty() && *runSizes_.rbegin() >= size;
  for (int pass = 0; anyLargeEnough && pass < 2; ++pass) {
    auto it = pass == 0 ? freeRuns_.upper_bound(rover_) : freeRuns_.begin();
    if (pass == 0 && it != freeRuns_.begin()) {
      auto prev = std::prev(it);
      // The search includes the run containing rover_, not only the ones after it.
      if (prev->first + prev->second > rover_) it = prev;
    }
    // Regions whose runs are all too small are passed over whole: the same run is found.
    for (it = SkipSmallRegions(it, size); it != freeRuns_.end(); it = SkipSmallRegions(std::next(it), size)) {
      // The second pass stops where the first one began.
      if (pass == 1 && it->first >= rover_) break;
      if (auto at = tryRun(it)) return *at;
    }
  }
  // Also reached when runs large enough exist but alignment leaves none that fits.
  AddRegion();
  // The last run is the tail of the new region after its fixed pages.
  return *tryRun(std::prev(freeRuns_.end()));
}

// Not yet a free run, so the AMaps written before the next header still mark it used.
void AllocationMap::Free(uint64_t offset, uint64_t size) { freed_.emplace_back(offset, AlignUp(size, kSlot)); }

// Each extent's region is marked dirty so its next AMap shows the space free; touching runs merge.
void AllocationMap::ReleaseFreed() {
  for (const auto& [offset, size] : freed_) {
    MarkDirty(offset, size);
    AddFreeRun(offset, size);
  }
  freed_.clear();
}

// Sums the counts SetRun and EraseRun keep; freed_ extents count only after ReleaseFreed.
uint64_t AllocationMap::FreeBytes() const {
  uint64_t total = 0;
  for (const Region& r : regions_) total += uint64_t{r.freeSlots} * kSlot;
  return total;
}

uint64_t AllocationMap::FreedBytes() const {
  uint64_t total = 0;
  for (const auto& extent : freed_) total += extent.second;
  return total;
}

uint64_t AllocationMap::FixedPageBytes() const {
  uint64_t total = 0;
  for (uint64_t r = 0; r < regions_.size(); ++r) total += FixedPages(r).size() * kPageSize;
  return total;
}

// Returns false outside the regions, or if a free run overlaps the extent on either side. For
// example, with a free run at 0x5000 of 0x40, the extent 0x4FC0 of 0x80 is not allocated.
bool AllocationMap::IsAllocated(uint64_t offset, uint64_t size) const {
  if (offset < kFirstAMapOffset || offset + size > FileEnd()) return false;
  auto after = freeRuns_.upper_bound(offset);
  if (after != freeRuns_.begin() && std::prev(after)->first + std::prev(after)->second > offset) return false;
  return after == freeRuns_.end() || after->first >= offset + size;
}

// Writes each fresh region's PMap, FMap and FPMap once. It then writes every dirty AMap from the
// current runs, so extents still in freed_ stay marked used.
void AllocationMap::WritePages(PstFile& file) {
  bool any = false;
  for (uint64_t r = 0; r < regions_.size(); ++r) {
    Region& region = regions_[r];
    if (region.fresh) {
      // The deprecated maps only need to be present and valid; all ones claims no free space.
      const auto pages = FixedPages(r);
      // Index 0 is the AMap, which is written below with its real bits.
      for (size_t i = 1; i < pages.size(); ++i) {
        PageBytes page{};
        std::memset(page.data() + MapBitsOffset(layout_), 0xFF, kMapBitsSize);
        const uint64_t offsetInRegion = pages[i] - RegionStart(r);
        const PageType type = offsetInRegion == kPageSize       ? PageType::PMap
                              : offsetInRegion == 2 * kPageSize ? PageType::FMap
                                                                : PageType::FPMap;
        SealPage(layout_, type, pages[i], Bid{pages[i]}, page);
        file.WriteAt(pages[i], page.data(), page.size());
      }
      region.fresh = false;
    }
    if (!region.dirty) continue;
    PageBytes page{};
    FillMapBits(r, page.data() + MapBitsOffset(layout_));
    SealPage(layout_, PageType::AMap, RegionStart(r), Bid{RegionStart(r)}, page);
    file.WriteAt(RegionStart(r), page.data(), page.size());
    region.dirty = false;
    any = true;
  }
  // Extends the file to the last region's end even where nothing was written past its fixed pages.
  if (file.Size() < FileEnd()) file.Resize(FileEnd());
  // The density list is written only when some AMap changed, and only in Unicode layouts.
  if (any && layout_.IsUnicode()) WriteDensityList(file);
}

// The density list names the emptiest AMaps first, for writers that look for room.
void AllocationMap::WriteDensityList(PstFile& file) const {
  // The stable sort keeps region order among regions with equal free slots.
  std::vector<uint32_t> order(regions_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return regions_[a].freeSlots > regions_[b].freeSlots; });
  order.resize(std::min(order.size(), kDListEntries));
  PageBytes page{};
  page[0] = 0x01;  // DFL_BACKFILL_COMPLETE
  page[1] = static_cast<uint8_t>(order.size());
  common::WriteLe<uint32_t>(page.data() + 4, static_cast<uint32_t>(currentRegion_));
  for (size_t i = 0; i < order.size(); ++i) {
    const uint32_t freeSlots = std::min<uint32_t>(regions_[order[i]].freeSlots, 0xFFF);
    // The low 20 bits hold the region index and the top 12 bits hold free slots, capped at 0xFFF.
    // For example, region 3 with 5000 free slots gives 0xFFF00003.
    common::WriteLe<uint32_t>(page.data() + 8 + 4 * i, (order[i] & 0xFFFFF) | (freeSlots << 20));
  }
  SealPage(layout_, PageType::DList, kDListOffset, Bid{kDListOffset}, page);
  file.WriteAt(kDListOffset, page.data(), page.size());
}

}  // namespace pst::ndb
