/*
 * Backs a write-only GMime stream with a Block that copies each write into one buffer of
 * kBlockBytes and passes the buffer to WriteAll only when it is full or on close. GMime's table
 * entries reach the Block through the pointer that NewBlockFileStream stores in GwBlockFileStream,
 * and Finalize deletes it. The Block keeps the first errno it meets in error_. Once that is set,
 * Write refuses more data and each failing entry copies error_ into errno and returns -1. Reading,
 * seeking, resetting and substreams all fail, and tell reports the bytes accepted so far.
 */
#include "platform/groupwise/block_file_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/groupwise/file_writer.h"

namespace groupwise {
namespace {

// Large enough that a typical message is one write and a large one a few dozen, small enough to
// hold for every file.
constexpr size_t kBlockBytes = size_t{256} * 1024;

class Block {
 public:
  // The buffer is left uninitialised, since only the bytes below used_ are ever written out.
  explicit Block(common::UniqueFd fd) : fd_(std::move(fd)), bytes_(std::make_unique_for_overwrite<char[]>(kBlockBytes)) {}

  bool Append(const char* data, size_t size) {
    while (size > 0) {
      // A full buffer is written out before the next copy, not after, so a buffer that ends
      // exactly full waits for the next Append or Close. For example, 600 KB into an empty block
      // copies 256, writes, copies 256, writes, and keeps the last 88 KB.
      if (used_ == kBlockBytes && !WriteOut()) return false;
      const size_t taken = std::min(size, kBlockBytes - used_);
      std::memcpy(bytes_.get() + used_, data, taken);
      used_ += taken;
      data += taken;
      size -= taken;
    }
    return true;
  }

  bool Close() {
    // Without a valid descriptor nothing is written, and only the stored error is reported.
    if (!fd_.valid()) return error_ == 0;
    const bool written = WriteOut();
    // A close failure is recorded only when the final write succeeded, so error_ keeps the first
    // failure. The descriptor is closed either way.
    if (!fd_.Close() && written) error_ = errno;
    return error_ == 0;
  }

  int error() const { return error_; }

 private:
  bool WriteOut() {
    // After the first failure no further block reaches the file, but used_ still resets so Append
    // can keep copying.
    if (error_ == 0) error_ = WriteAll(fd_.get(), bytes_.get(), used_);
    used_ = 0;
    return error_ == 0;
  }

  common::UniqueFd fd_;
  std::unique_ptr<char[]> bytes_;
  size_t used_ = 0;
  int error_ = 0;
};

struct GwBlockFileStream {
  GMimeStream parent;
  Block* block;
};

struct GwBlockFileStreamClass {
  GMimeStreamClass parent_class;
};

G_DEFINE_TYPE(GwBlockFileStream, gw_block_file_stream, GMIME_TYPE_STREAM)

Block& BlockOf(GMimeStream* stream) { return *reinterpret_cast<GwBlockFileStream*>(stream)->block; }

// GMime's callers read errno after a failed call.
int Failed(const Block& block) {
  errno = block.error();
  return -1;
}

ssize_t Write(GMimeStream* stream, const char* data, size_t size) {
  Block& block = BlockOf(stream);
  if (block.error() != 0 || !block.Append(data, size)) return Failed(block);
  // Counts bytes accepted into the block, not bytes already on disk.
  stream->position += static_cast<gint64>(size);
  return static_cast<ssize_t>(size);
}

// Writes nothing and only reports an earlier failure.
int Flush(GMimeStream* stream) { return BlockOf(stream).error() == 0 ? 0 : Failed(BlockOf(stream)); }

int Close(GMimeStream* stream) { return BlockOf(stream).Close() ? 0 : Failed(BlockOf(stream)); }

ssize_t Unreadable(GMimeStream*, char*, size_t) {
  errno = EBADF;
  return -1;
}
gboolean NeverAtEnd(GMimeStream*) { return FALSE; }
int Unresettable(GMimeStream*) { return -1; }
gint64 Unseekable(GMimeStream*, gint64, GMimeSeekWhence) { return -1; }
gint64 Position(GMimeStream* stream) { return stream->position; }
gint64 NoLength(GMimeStream*) { return -1; }
GMimeStream* NoSubstream(GMimeStream*, gint64, gint64) { return nullptr; }

void gw_block_file_stream_init(GwBlockFileStream*) {}

void Finalize(GObject* object) {
  // Block has no destructor that writes, so bytes still buffered are dropped unless Close ran
  // before the last reference went.
  delete reinterpret_cast<GwBlockFileStream*>(object)->block;
  G_OBJECT_CLASS(gw_block_file_stream_parent_class)->finalize(object);
}

void gw_block_file_stream_class_init(GwBlockFileStreamClass* type) {
  G_OBJECT_CLASS(type)->finalize = Finalize;
  GMimeStreamClass* stream = GMIME_STREAM_CLASS(type);
  stream->read = Unreadable;
  stream->write = Write;
  stream->flush = Flush;
  stream->close = Close;
  stream->eos = NeverAtEnd;
  stream->reset = Unresettable;
  stream->seek = Unseekable;
  stream->tell = Position;
  stream->length = NoLength;
  stream->substream = NoSubstream;
}

}  // namespace

GMimeStream* NewBlockFileStream(common::UniqueFd fd) {
  // The block stays owned by the unique_ptr until the GObject exists, and is released into it only
  // then.
  auto block = std::make_unique<Block>(std::move(fd));
  auto* stream = static_cast<GwBlockFileStream*>(g_object_new(gw_block_file_stream_get_type(), nullptr));
  stream->block = block.release();
  // Starts the stream at position 0 with no upper bound.
  g_mime_stream_construct(GMIME_STREAM(stream), 0, -1);
  return GMIME_STREAM(stream);
}

// Valid only for streams made by NewBlockFileStream, since BlockOf casts without checking the
// type.
int BlockFileStreamError(GMimeStream* stream) { return BlockOf(stream).error(); }

}  // namespace groupwise
