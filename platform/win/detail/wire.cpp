/*
 * Packs and checks the fixed little-endian layouts of the two datagrams: a request is a 32-byte
 * header followed by its payload, and a reply is 16 bytes carrying the handler's result. Each
 * decoder writes its output only after every check has passed, so a rejected datagram leaves the
 * caller's struct untouched.
 */
#include "platform/win/detail/wire.h"

#include <QtEndian>

#include "platform/win/messages.h"

namespace win::detail {
namespace {

// Set in a reply's first word so a reply can never pass as a request, whose kinds are 1 and 2.
constexpr quint32 kReplyKind = 0x80;
constexpr quint32 kHasDataFlag = 1;

}  // namespace

void EncodeRequestHeader(const RequestHeader& header, unsigned char* out) {
  qToLittleEndian<quint32>(static_cast<quint32>(header.kind), out);
  qToLittleEndian<quint32>(header.hasData ? kHasDataFlag : 0, out + 4);
  qToLittleEndian<quint64>(header.wParam, out + 8);
  qToLittleEndian<quint64>(header.dwData, out + 16);
  qToLittleEndian<quint32>(header.cbData, out + 24);
  // Bytes 28 to 31 are padding, written as zero; DecodeRequest never reads them.
  qToLittleEndian<quint32>(0, out + 28);
}

bool DecodeRequest(const unsigned char* datagram, size_t size, RequestHeader* header) {
  if (size < kRequestHeaderSize) return false;
  quint32 kind = qFromLittleEndian<quint32>(datagram);
  quint32 flags = qFromLittleEndian<quint32>(datagram + 4);
  quint32 cbData = qFromLittleEndian<quint32>(datagram + 24);
  if (kind != static_cast<quint32>(RequestKind::CopyData) &&
      kind != static_cast<quint32>(RequestKind::NativeWindowId))
    return false;
  if ((flags & ~kHasDataFlag) != 0) return false;
  bool hasData = (flags & kHasDataFlag) != 0;
  // The size check above keeps this subtraction from wrapping. A 40-byte datagram passes only with
  // cbData 8, and a set data flag with cbData 0 is still accepted.
  if (cbData > kMaxCopyDataSize || size - kRequestHeaderSize != cbData) return false;
  if (!hasData && cbData != 0) return false;
  header->kind = static_cast<RequestKind>(kind);
  header->hasData = hasData;
  header->wParam = qFromLittleEndian<quint64>(datagram + 8);
  header->dwData = qFromLittleEndian<quint64>(datagram + 16);
  header->cbData = cbData;
  return true;
}

void EncodeReply(qint64 result, unsigned char* out) {
  qToLittleEndian<quint32>(kReplyKind, out);
  qToLittleEndian<quint32>(0, out + 4);
  qToLittleEndian<qint64>(result, out + 8);
}

bool DecodeReply(const unsigned char* datagram, size_t size, qint64* result) {
  if (size != kReplySize || qFromLittleEndian<quint32>(datagram) != kReplyKind) return false;
  *result = qFromLittleEndian<qint64>(datagram + 8);
  return true;
}

}  // namespace win::detail
