// Tidemark's side of the reader messages: the shared codes and payloads under the names the
// bridge uses, and the bridge's own way of writing a text into a slot.
#pragma once

#include <QString>

#include "reader/protocol/reader_protocol.h"

using reader::RDM_GETCONTACT;
using reader::RDM_GETCURRENTCONTACT;
using reader::RDM_GETCURRENTITEM;
using reader::RDM_GETITEM;
using reader::RDM_LISTFOLDER;
using reader::RDM_LOGIN;
using reader::RDM_PREVIEWCONTACT;
using reader::RDM_PREVIEWITEM;
using reader::RDM_QUIT;
using reader::RDM_SENDFOLDER;
using reader::RDM_SETRUNSTATE;
using reader::RDN_ADDFOLDER;
using reader::RDN_ITEMCOUNT;
using reader::RDN_ITEMINFO;
using reader::RDN_LEFTOUTFOLDER;
using reader::RDN_LISTROW;
using reader::RDN_PING;
using reader::RDN_TREERESET;

using reader::kItemCountFolderNotFound;
using reader::kRendezvousTitle;
using reader::kSlotUnits;
using reader::TextSlot;

using reader::ST_GW_FOLDER_MSG;
using reader::ST_GW_INT_MSG;
using reader::ST_GW_ITEM_INFO_MSG;
using reader::ST_GW_ITEM_REQUEST_MSG;
using reader::ST_GW_LEFTOUT_FOLDER_MSG;
using reader::ST_GW_LIST_ROW;
using reader::ST_GW_LISTFOLDER_MSG;
using reader::ST_GW_LOGIN_MSG;
using reader::ST_GW_PATH_MSG;

using reader::ReadPayload;
using reader::SlotText;
using reader::ZeroedPayload;

// Clears the slot and copies at most the text's first 1023 units, ending with a NUL unit.
void CopyToSlot(TextSlot& slot, const QString& text);
