// Feeds arbitrary bytes to the readers of the reader messages' payloads: the first byte picks
// the payload, the rest is the payload as it arrived. A payload is read only when it is whole (a
// list of rows only when it is a whole number of rows), and its texts never reach past their
// slots, also as the codecs decode them.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "reader/protocol/payload_codecs.h"
#include "reader/protocol/reader_protocol.h"

namespace {

using namespace reader;

// Prints which rule broke and aborts, so the fuzzer records the input as a crash.
[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "payload: %s\n", what);
  std::abort();
}

// SlotText stops at the first NUL or at the slot's end, so a text longer than kSlotUnits (1024
// units) would mean it read past the slot.
void CheckSlot(const TextSlot& slot) {
  if (SlotText(slot).size() > kSlotUnits) Fault("a text reaches past its slot");
}

// Reads one payload type from the bytes, then checks each text slot named by the member pointers
// in textSlots, through a fold over CheckSlot.
template <typename Payload, typename... Slots>
void Read(const uint8_t* data, size_t size, Slots... textSlots) {
  std::optional<Payload> payload = ReadPayload<Payload>(data, static_cast<quint32>(size));
  // A payload must be read exactly when the bytes are at least the record's size: for
  // ST_GW_INT_MSG, 3 bytes give nothing and 5 bytes give a record.
  if (payload.has_value() != (size >= sizeof(Payload))) Fault("whole payloads are read, short ones dropped");
  if (!payload) return;
  // Only the first sizeof(Payload) bytes are compared, since a longer payload is read up to the
  // record's size and the rest ignored.
  if (PayloadBytes(*payload) != QByteArray(reinterpret_cast<const char*>(data), sizeof(Payload)))
    Fault("the record is not the payload's bytes");
  (CheckSlot((*payload).*textSlots), ...);
}

// Holds texts the codecs have already decoded to the same 1024-unit limit as the raw slots.
void CheckTexts(std::initializer_list<const QString*> texts) {
  for (const QString* text : texts)
    if (text->size() > kSlotUnits) Fault("a decoded text reaches past its slot");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no selector byte.
  if (size == 0) return 0;
  const uint8_t* payload = data + 1;
  const size_t left = size - 1;
  // The selector byte modulo 9 picks one of the nine cases, so a selector of 9 picks case 0 just
  // as 0 does.
  switch (data[0] % 9) {
    case 0:
      Read<ST_GW_LOGIN_MSG>(payload, left, &ST_GW_LOGIN_MSG::guiCaption, &ST_GW_LOGIN_MSG::readerTitle,
                            &ST_GW_LOGIN_MSG::bridgeTitle);
      break;
    case 1: Read<ST_GW_LISTFOLDER_MSG>(payload, left, &ST_GW_LISTFOLDER_MSG::folderPath); break;
    case 2: Read<ST_GW_PATH_MSG>(payload, left, &ST_GW_PATH_MSG::path); break;
    case 3: Read<ST_GW_ITEM_REQUEST_MSG>(payload, left, &ST_GW_ITEM_REQUEST_MSG::key, &ST_GW_ITEM_REQUEST_MSG::path); break;
    case 4:
      Read<ST_GW_ATTACHMENT_REQUEST_MSG>(payload, left, &ST_GW_ATTACHMENT_REQUEST_MSG::folder,
                                         &ST_GW_ATTACHMENT_REQUEST_MSG::fileName,
                                         &ST_GW_ATTACHMENT_REQUEST_MSG::responsePath);
      break;
    case 5: Read<ST_GW_INT_MSG>(payload, left); break;
    case 6: Read<ST_GW_FOLDER_MSG>(payload, left, &ST_GW_FOLDER_MSG::name); break;
    case 7:
      Read<ST_GW_LIST_ROW>(payload, left, &ST_GW_LIST_ROW::subject, &ST_GW_LIST_ROW::sender, &ST_GW_LIST_ROW::date,
                           &ST_GW_LIST_ROW::itemId);
      // Besides the raw row, decodes it through DecodeListRow so the codec's texts are checked as
      // well.
      if (auto row = ReadPayload<ST_GW_LIST_ROW>(payload, static_cast<quint32>(left))) {
        const ListRowRecord record = DecodeListRow(*row);
        CheckTexts({&record.subject, &record.sender, &record.date, &record.itemId});
      }
      {
        const std::vector<ListRowRecord> rows = DecodeListRows(payload, static_cast<quint32>(left));
        // Left 16408 is two rows of 8204 bytes and must give two records; left 8205 is not a whole
        // number of rows and must give none.
        if (rows.size() != (left % sizeof(ST_GW_LIST_ROW) == 0 ? left / sizeof(ST_GW_LIST_ROW) : 0))
          Fault("a row list is read whole or not at all");
        for (const ListRowRecord& record : rows)
          CheckTexts({&record.subject, &record.sender, &record.date, &record.itemId});
      }
      break;
    case 8:
      Read<ST_GW_ITEM_INFO_MSG>(payload, left, &ST_GW_ITEM_INFO_MSG::itemId, &ST_GW_ITEM_INFO_MSG::subject,
                                &ST_GW_ITEM_INFO_MSG::className, &ST_GW_ITEM_INFO_MSG::sender);
      // Also decodes the message through DecodeItemInfo and checks its four texts.
      if (auto message = ReadPayload<ST_GW_ITEM_INFO_MSG>(payload, static_cast<quint32>(left))) {
        const ST_GW_ITEM_INFO info = DecodeItemInfo(*message);
        CheckTexts({&info.itemId, &info.subject, &info.className, &info.sender});
      }
      break;
  }
  return 0;
}
