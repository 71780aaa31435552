// What the listing routes tell about a folder as a whole: how many items they are about to
// walk, or that the path named no folder at all.
#include "reader/session/gw_session.h"

namespace reader {

void CQvGWSession::AnnounceItemCount(int count) {
  if (ItemDialogWindow* dialog = itemDialogWindow()) dialog->PostListProgress(LPN_TOTAL, count);
  // Tidemark learns it under the dialog too: a listing stopped short says how far it got of how many.
  SendItemCount(count);
}

void CQvGWSession::SendFolderNotFound() { SendItemCount(kItemCountFolderNotFound); }

}  // namespace reader
