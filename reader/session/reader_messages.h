// Wellhead's side of the reader messages: writing its texts into the slots and the fresh
// notification payloads it starts from. The codes and payloads are the shared protocol's.
#pragma once

#include <QString>

#include "reader/protocol/reader_protocol.h"

namespace reader {

// Clears the whole slot, then copies the text: whole up to 1023 units, else its first 1022.
void WriteSlot(TextSlot& slot, const QString& text);

// Fresh notification payloads, as the sender starts from them.
void InitFolderRecord(ST_GW_FOLDER_MSG& record);
void InitListRow(ST_GW_LIST_ROW& row);

}  // namespace reader
