/*
 * Hands out mapping rows to the export's worker and opens their targets through the session.
 * SetInputs must come first. Each OpenTargetMailbox or LeaveMailbox call consumes one row, so a
 * source name that appears twice takes its rows in order.
 */
#include "operations/multi/multi_mailbox_run.h"

#include "targets/live_exchange_session.h"

void MultiMailboxRun::SetInputs(CLiveExchangeSession* session, std::deque<MailboxMapping> mappings) {
  session_ = session;
  mappings_ = std::move(mappings);
}

// Erasing the row means the next call for the same name gets the following row. Once a name's rows
// are used up, the result carries no target.
MailboxMapping MultiMailboxRun::TakeMapping(const QString& sourceMailbox) {
  for (auto it = mappings_.begin(); it != mappings_.end(); ++it) {
    if (it->sourceMailbox != sourceMailbox) continue;
    const MailboxMapping mapping = *it;
    mappings_.erase(it);
    return mapping;
  }
  return {sourceMailbox, QString(), nullptr};
}

TargetMailboxOpening MultiMailboxRun::OpenTargetMailbox(const QString& sourceMailbox) {
  using Outcome = TargetMailboxOpening::Outcome;
  const MailboxMapping mapping = TakeMapping(sourceMailbox);
  // Only a row left blank has no target here: Next keeps the mapping page while the typed name of
  // a source the run takes names no mailbox.
  if (!mapping.target) return {Outcome::Failed, mapping.targetName, QStringLiteral("No target mailbox is mapped.")};
  // A mapped target without a session is left out rather than failed.
  if (!session_) return {Outcome::LeftOut, mapping.targetName, QString()};
  QString errorText;
  const bool opened = session_->OpenTargetMailbox(mapping.target, errorText);
  // The session's store name is preferred, and the mapped display name is used when the session
  // reports none. This is done whether or not the open succeeded, so failures still name their
  // group.
  QString targetMailbox = session_->GetStoreName();
  if (targetMailbox.isEmpty()) targetMailbox = mapping.target->field[ST_MAILBOX_DETAIL::kDisplayName];
  if (opened) return {Outcome::Opened, targetMailbox, QString()};
  return {Outcome::Failed, targetMailbox, errorText.isEmpty() ? QStringLiteral("Can not open target Mailbox") : errorText};
}
