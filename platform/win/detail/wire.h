// The datagrams on a rendezvous connection: a request (a fixed header and the copied data) from
// the sender, one reply (the handler's result) from the window's process. Little-endian.
#pragma once

#include <QtGlobal>
#include <cstddef>

namespace win::detail {

constexpr size_t kRequestHeaderSize = 32;
constexpr size_t kReplySize = 16;

enum class RequestKind : quint32 { CopyData = 1, NativeWindowId = 2 };

struct RequestHeader {
  RequestKind kind = RequestKind::CopyData;
  bool hasData = false;
  quint64 wParam = 0;
  quint64 dwData = 0;
  quint32 cbData = 0;
};

void EncodeRequestHeader(const RequestHeader& header, unsigned char* out);
// Reads a whole request datagram of the given size; false for anything that is not a request
// whose declared payload is exactly the rest of the datagram and within kMaxCopyDataSize.
bool DecodeRequest(const unsigned char* datagram, size_t size, RequestHeader* header);

void EncodeReply(qint64 result, unsigned char* out);
bool DecodeReply(const unsigned char* datagram, size_t size, qint64* result);

}  // namespace win::detail
