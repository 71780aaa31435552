/*
 * Maps the target page's logon choice, exchange type and Export In position to a session target
 * kind.
 */
#include "operations/live/live_target_kind.h"

#include "targets/live_exchange_session.h"

int LiveTargetKind(int logonChoice, bool hosted, int exportInPosition) {
  // The hosted kinds need both the selected-mailbox choice and the hosted type: (1, true, 2) gives
  // kHostedArchive, while (0, true, 2) falls through to kExchangeArchive. Position -1, or any
  // other unmatched position, gives the Exchange mailbox kind.
  if (logonChoice == kLogonWithSelectedMailbox && hosted) {
    switch (exportInPosition) {
      case 0: return CLiveExchangeSession::kHostedMailbox;
      case 1: return CLiveExchangeSession::kHostedPublicFolders;
      case 2: return CLiveExchangeSession::kHostedArchive;
    }
    return CLiveExchangeSession::kExchangeMailbox;
  }
  switch (exportInPosition) {
    case 1: return CLiveExchangeSession::kExchangePublicFolders;
    case 2: return CLiveExchangeSession::kExchangeArchive;
  }
  return CLiveExchangeSession::kExchangeMailbox;
}
