// The messages the test peer understands: the reader protocol's codes where a test plays out one
// of its exchanges, and a few of the tests' own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace win::test {

constexpr quint64 RDM_LOGIN = 0x600;
constexpr quint64 RDM_SENDFOLDER = 0x604;
constexpr quint64 RDM_QUIT = 0x606;
constexpr quint64 RDM_GETCURRENTITEM = 0x611;
constexpr quint64 RDN_ADDFOLDER = 0x701;
constexpr quint64 RDN_ITEMINFO = 0x704;
constexpr quint64 RDM_SETRUNSTATE = 0x705;
constexpr quint64 RDN_PING = 0x707;

constexpr quint64 kPeerRename = 0x9001;  // payload: the new title in a text slot
constexpr quint64 kPeerEcho = 0x9002;    // result: the payload's size, or -1 without a payload
constexpr quint64 kPeerHang = 0x9003;    // never answers
constexpr quint64 kPeerPid = 0x9004;     // result: the peer's process id
constexpr quint64 kPeerCloseWindow = 0x9005;  // the handler ends its window and the peer, result 9
constexpr quint64 kPeerHanging = 0x9006;      // to the partner, from inside kPeerHang: it hangs now
constexpr quint64 kPeerSender = 0x9007;       // result: the process the peer says sent this request

constexpr quint64 kPeerNativeId = 0x5151;  // the native window id the peer publishes
constexpr int kFolderCount = 5;            // RDN_ADDFOLDER records sent for one RDM_LOGIN
constexpr int kItemCount = 3;              // RDN_ITEMINFO announcements for one RDM_SENDFOLDER
constexpr int kSlotUnits = 1024;

// A payload of the given size whose text slot at the offset holds the text, NUL-terminated.
inline QByteArray PayloadWithText(int size, int offset, const QString& text) {
  QByteArray payload(size, '\0');
  int units = static_cast<int>(qMin<qsizetype>(text.size(), kSlotUnits - 1));
  memcpy(payload.data() + offset, text.utf16(), static_cast<size_t>(units) * 2);
  return payload;
}

inline QString TextAt(const void* data, quint32 size, int offset) {
  if (size < static_cast<quint32>(offset + kSlotUnits * 2)) return {};
  const char16_t* slot = reinterpret_cast<const char16_t*>(static_cast<const char*>(data) + offset);
  int length = 0;
  while (length < kSlotUnits && slot[length] != 0) ++length;
  return QString::fromUtf16(slot, length);
}

}  // namespace win::test
