#include "operations/multi/multi_mailbox_run.h"

#include "common/shown_value.h"
#include "targets/live_exchange_session.h"

void MultiMailboxRun::SetInputs(CLiveExchangeSession* session, std::deque<MailboxMapping> mappings) {
  session_ = session;
  mappings_ = std::move(mappings);
}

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
  if (!mapping.target) {
    return {Outcome::Failed, mapping.targetName,
            mapping.targetName.isEmpty() ? QStringLiteral("No target mailbox is mapped.")
                                         : QStringLiteral("No target mailbox is named \"%1\".")
                                             .arg(ShownValue(mapping.targetName))};
  }
  if (!session_) return {Outcome::LeftOut, mapping.targetName, QString()};
  QString errorText;
  const bool opened = session_->OpenTargetMailbox(mapping.target, errorText);
  QString targetMailbox = session_->GetStoreName();
  if (targetMailbox.isEmpty()) targetMailbox = mapping.target->field[ST_MAILBOX_DETAIL::kDisplayName];
  if (opened) return {Outcome::Opened, targetMailbox, QString()};
  return {Outcome::Failed, targetMailbox, errorText.isEmpty() ? QStringLiteral("Can not open target Mailbox") : errorText};
}
