/*
 * Reads and writes compressed RTF. DecompressRtf checks the 16-byte header, then either copies the
 * stored bytes or runs Expand, which replays literals and back-references through a Dictionary.
 * CompressRtf walks the input with MatchFinder, which keeps its own Dictionary in step with the
 * one the decoder will build. It hands each literal or reference to RunWriter, which packs them in
 * groups of eight behind a control byte. A reference to the dictionary's current write offset ends
 * the data, so both sides must Put every byte in the same order.
 */
#include "formats/rtf/compressed_rtf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <memory>

#include "common/byte_order.h"
#include "common/crc32.h"
#include "formats/rtf/dictionary.h"

namespace rtf {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr uint32_t kMagicCompressed = 0x75465A4C;    // "LZFu"
constexpr uint32_t kMagicUncompressed = 0x414C454D;  // "MELA"

std::string Hex32(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// Runs the LZFu tokens of contents through the dictionary; false when the data ends before
// the end marker.
bool Expand(const uint8_t* contents, size_t size, std::vector<uint8_t>& out) {
  // Every byte put out is also Put, so that later offsets name the same bytes they named to the
  // encoder.
  Dictionary dictionary;
  size_t in = 0;
  while (in < size) {
    uint8_t control = contents[in++];
    for (int bit = 0; bit < 8; ++bit) {
      // Bits are taken from the lowest up: a clear bit means one literal byte, and a set bit means
      // a two-byte reference.
      if (!(control & (1u << bit))) {
        if (in >= size) return false;
        uint8_t literal = contents[in++];
        out.push_back(literal);
        dictionary.Put(literal);
        continue;
      }
      if (in + 2 > size) return false;
      // The token is big-endian, with a 12-bit ring offset over a 4-bit length field; 0x1234 gives
      // offset 0x123 (291) and length 4 + 2 = 6.
      uint16_t token = static_cast<uint16_t>(contents[in] << 8 | contents[in + 1]);
      in += 2;
      size_t offset = token >> 4;
      size_t length = (token & 0x0F) + 2;
      // A reference to the current write offset is the end marker, and its length is ignored.
      if (offset == dictionary.write_offset()) return true;
      // Copying one byte at a time, with a Put after each, lets a reference just before the write
      // offset read bytes it has itself written: offset write-1 with length 5 repeats the last
      // byte five times.
      for (size_t i = 0; i < length; ++i) {
        uint8_t byte = dictionary.At(offset + i);
        out.push_back(byte);
        dictionary.Put(byte);
      }
    }
  }
  // The input ran out without an end marker.
  return false;
}

}  // namespace

DecompressResult DecompressRtf(const uint8_t* data, size_t size) {
  DecompressResult result;
  if (size < kHeaderSize) {
    result.error = "compressed RTF is shorter than its 16-byte header";
    return result;
  }
  uint32_t compSize = common::ReadLe<uint32_t>(data);
  uint32_t rawSize = common::ReadLe<uint32_t>(data + 4);
  uint32_t magic = common::ReadLe<uint32_t>(data + 8);
  uint32_t crc = common::ReadLe<uint32_t>(data + 12);
  size_t available = size - kHeaderSize;
  // compSize counts the 12 header bytes after it plus the data, so a header followed by 100 bytes
  // stores 112 and declared is 100; a value under 12 declares nothing.
  size_t declared = compSize >= 12 ? compSize - 12 : 0;
  size_t contentSize = std::min(available, declared);
  const uint8_t* contents = data + kHeaderSize;
  // A short buffer is reported but not fatal: decoding goes on over the bytes that are there, and
  // this error is kept ahead of any found later.
  if (declared > available)
    result.error = "compressed RTF declares " + std::to_string(declared) + " bytes of data but holds " +
                   std::to_string(available);

  // Stored RTF has no CRC to check; at most rawSize bytes are taken even when more follow.
  if (magic == kMagicUncompressed) {
    size_t take = std::min<size_t>(contentSize, rawSize);
    result.rtf.assign(contents, contents + take);
    if (take < rawSize && result.error.empty())
      result.error = "uncompressed RTF holds fewer bytes than its header says";
    return result;
  }
  // An unknown magic returns with no bytes recovered.
  if (magic != kMagicCompressed) {
    result.error = "compressed RTF has an unknown compression type " + Hex32(magic);
    return result;
  }
  // Every reference yields at most 17 bytes for 2 read, which bounds the output by the input.
  result.rtf.reserve(std::min<size_t>(rawSize, contentSize * 9 + 16));
  bool complete = Expand(contents, contentSize, result.rtf);
  // Only the first error is kept: a short buffer outranks a missing end marker, which outranks a
  // bad CRC. The CRC covers every data byte up to the declared size, end marker included.
  if (result.error.empty()) {
    if (!complete)
      result.error = "compressed RTF ends before its end marker";
    else if (common::RawCrc32(contents, contentSize) != crc)
      result.error = "compressed RTF fails its CRC check (stored " + Hex32(crc) + ")";
  }
  return result;
}

namespace {

// Finds the longest earlier run in the dictionary that matches the input, as the decoder will
// replay it; the lowest offset wins among equally long runs.
class MatchFinder {
 public:
  // Marking the prefix lets matches draw on the starting dictionary from the first input byte on.
  MatchFinder() {
    for (size_t offset = 0; offset < dictionary_.filled(); ++offset) Mark(offset, dictionary_.At(offset));
  }

  // Clearing the old byte's bit before the slot is overwritten keeps each filled offset marked
  // under exactly the one byte it holds.
  void Put(uint8_t byte) {
    size_t offset = dictionary_.write_offset();
    if (offset < dictionary_.filled()) Clear(positions_[dictionary_.At(offset)], offset);
    dictionary_.Put(byte);
    Mark(offset, byte);
  }

  size_t write_offset() const { return dictionary_.write_offset(); }

  struct Match {
    size_t offset = 0;
    size_t length = 0;
  };

  // Candidates are narrowed with one bit set per byte value: those whose next three bytes (or
  // two, when no three match) already equal the input. The few offsets just before the write
  // offset replay bytes this very reference writes, so they are tried one by one.
  Match Longest(std::string_view input, size_t pos) const {
    Match best;
    // When only one input byte remains, no prefix of two fits and an empty match comes back, which
    // the caller writes as a literal.
    const size_t maxLength = std::min(Dictionary::kMaxMatch, input.size() - pos);
    for (size_t prefix = std::min<size_t>(3, maxLength); prefix >= 2; --prefix) {
      Bits candidates = positions_[static_cast<uint8_t>(input[pos])];
      // After the And with shift j, offset p survives only if the ring holds input[pos + j] at p +
      // j for every j below the prefix length.
      for (size_t j = 1; j < prefix; ++j) And(candidates, positions_[static_cast<uint8_t>(input[pos + j])], j);
      const size_t write = dictionary_.write_offset();
      Clear(candidates, write);  // that offset marks the end of the data
      // These offsets would need bytes at or past the write offset, which the bit sets hold stale;
      // they are measured directly below.
      for (size_t d = 1; d < prefix; ++d) Clear(candidates, (write + Dictionary::kSize - d) % Dictionary::kSize);
      // Offsets come in rising order and only a strictly longer run replaces the best, so ties
      // keep the lowest offset. A run of maxLength ends the scan.
      for (size_t word = 0; word < candidates.size() && best.length < maxLength; ++word) {
        for (uint64_t bits = candidates[word]; bits != 0; bits &= bits - 1) {
          size_t offset = word * 64 + static_cast<size_t>(std::countr_zero(bits));
          size_t length = MatchLength(input, pos, offset, maxLength);
          if (length > best.length) {
            best = {offset, length};
            if (length == maxLength) break;
          }
        }
      }
      for (size_t d = 1; d < prefix; ++d) {
        size_t offset = (write + Dictionary::kSize - d) % Dictionary::kSize;
        if (offset >= dictionary_.filled()) continue;
        size_t length = MatchLength(input, pos, offset, maxLength);
        if (length > best.length || (length == best.length && length > 0 && offset < best.offset))
          best = {offset, length};
      }
      if (best.length >= prefix) return best;  // every longer run starts with these bytes
      // A best shorter than the prefix can only come from the offsets next to the write offset, so
      // it is dropped before the two-byte pass.
      best = {};
    }
    return best;
  }

 private:
  size_t MatchLength(std::string_view input, size_t pos, size_t offset, size_t maxLength) const {
    // distance counts the ring bytes from offset up to the write offset. Beyond that the decoder
    // reads what this reference just wrote, which is the input shifted back by distance. With
    // offset write-1, distance is 1 and a run of one repeated byte matches.
    size_t distance = (dictionary_.write_offset() + Dictionary::kSize - offset) % Dictionary::kSize;
    size_t length = 0;
    while (length < maxLength) {
      // Bytes from the write offset on are the ones this very reference writes.
      uint8_t byte = length < distance ? dictionary_.At(offset + length)
                                       : static_cast<uint8_t>(input[pos + length - distance]);
      if (byte != static_cast<uint8_t>(input[pos + length])) break;
      ++length;
    }
    return length;
  }

  using Bits = std::array<uint64_t, Dictionary::kSize / 64>;

  // Keeps the offsets p of candidates whose byte at p + shift is set in next.
  static void And(Bits& candidates, const Bits& next, size_t shift) {
    // Shifting next right lines bit p + shift up with bit p, filled from the following word, with
    // the last word borrowing from the first, so runs may wrap round the ring. shift is 1 or 2
    // here.
    for (size_t i = 0; i < candidates.size(); ++i)
      candidates[i] &= next[i] >> shift | next[(i + 1) % next.size()] << (64 - shift);
  }
  static void Clear(Bits& bits, size_t offset) { bits[offset / 64] &= ~(uint64_t{1} << (offset % 64)); }

  void Mark(size_t offset, uint8_t byte) { positions_[byte][offset / 64] |= uint64_t{1} << (offset % 64); }

  Dictionary dictionary_;
  // One 4096-bit set per byte value, 512 bytes each.
  std::array<Bits, 256> positions_{};
};

// Bit i of each control byte is set when token i of its group of eight is a reference.
class RunWriter {
 public:
  explicit RunWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Literal(uint8_t byte) {
    Begin();
    out_.push_back(byte);
    Next();
  }

  void Reference(size_t offset, size_t length) {
    Begin();
    out_[control_] |= static_cast<uint8_t>(1u << tokens_);
    // The offset must be below 4096 and the length 2 to 17 to fit their 12 and 4 bits.
    uint16_t token = static_cast<uint16_t>(offset << 4 | (length - 2));
    out_.push_back(static_cast<uint8_t>(token >> 8));
    out_.push_back(static_cast<uint8_t>(token));
    Next();
  }

 private:
  // The control byte goes in as a zero placeholder when a group starts, and references set their
  // bits in it afterwards.
  void Begin() {
    if (tokens_ == 0) {
      control_ = out_.size();
      out_.push_back(0);
    }
  }
  void Next() { tokens_ = (tokens_ + 1) % 8; }

  std::vector<uint8_t>& out_;
  size_t control_ = 0;
  unsigned tokens_ = 0;
};

}  // namespace

std::vector<uint8_t> CompressRtf(std::string_view rtf, RtfForm form) {
  std::vector<uint8_t> out(kHeaderSize, 0);
  if (form == RtfForm::kUncompressed) {
    // In stored form the RTF follows the header as it is, and the CRC field stays zero.
    out.resize(kHeaderSize + rtf.size());
    std::copy(rtf.begin(), rtf.end(), out.begin() + kHeaderSize);
    common::WriteLe<uint32_t>(out.data() + 8, kMagicUncompressed);
  } else {
    // The finder's bit sets come to 128 KiB, so it is put on the heap.
    auto finder = std::make_unique<MatchFinder>();
    RunWriter writer(out);
    for (size_t pos = 0; pos < rtf.size();) {
      MatchFinder::Match match = finder->Longest(rtf, pos);
      if (match.length >= 2) {
        writer.Reference(match.offset, match.length);
      } else {
        match.length = 1;
        writer.Literal(static_cast<uint8_t>(rtf[pos]));
      }
      // Every consumed byte goes into the finder one by one, in order, as the decoder will Put it.
      for (size_t i = 0; i < match.length; ++i) finder->Put(static_cast<uint8_t>(rtf[pos + i]));
      pos += match.length;
    }
    // The end marker points at the write offset reached after the last byte; its length of 2 only
    // fills the field.
    writer.Reference(finder->write_offset(), 2);
    common::WriteLe<uint32_t>(out.data() + 8, kMagicCompressed);
    common::WriteLe<uint32_t>(out.data() + 12, common::RawCrc32(out.data() + kHeaderSize, out.size() - kHeaderSize));
  }
  // compSize is everything after its own field, so out.size() - 4 counts the other 12 header bytes
  // plus the data.
  common::WriteLe<uint32_t>(out.data(), static_cast<uint32_t>(out.size() - 4));
  common::WriteLe<uint32_t>(out.data() + 4, static_cast<uint32_t>(rtf.size()));
  return out;
}

}  // namespace rtf
