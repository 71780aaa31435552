// The multiple-mailbox run's own work beside the export's: which target mailbox each source
// mailbox goes into (the next mapping row of its name), and opening it through the wizard's live
// session. Its steps run on the run's worker; the inputs are set before the run starts.
#pragma once

#include <QString>
#include <deque>

#include "targets/mailbox_directory.h"

class CLiveExchangeSession;

// One row of the mapping page.
struct MailboxMapping {
  QString sourceMailbox;
  QString targetName;  // as the row reads
  ST_MAILBOX_DETAIL* target = nullptr;
};

// How a source mailbox's target opened.
struct TargetMailboxOpening {
  enum class Outcome {
    Opened,
    Failed,   // no target, or it could not be opened: the mailbox counts failed
    LeftOut,  // no session to open it with
  };
  Outcome outcome = Outcome::LeftOut;
  QString targetMailbox;  // as the mailbox's group reads
  QString failure;        // Failed: the reason
};

class MultiMailboxRun {
 public:
  // Before the run: the session and the mapping rows in order.
  void SetInputs(CLiveExchangeSession* session, std::deque<MailboxMapping> mappings);

  // Worker: opens the target of the next mapping of the source mailbox's name.
  TargetMailboxOpening OpenTargetMailbox(const QString& sourceMailbox);
  // Worker: takes that mapping without opening its target (the run cannot go on); the target's
  // name as its row reads.
  QString LeaveMailbox(const QString& sourceMailbox) { return TakeMapping(sourceMailbox).targetName; }

 private:
  // The next mapping in row order for a source mailbox of that name; one without a target when
  // no row names it.
  MailboxMapping TakeMapping(const QString& sourceMailbox);

  CLiveExchangeSession* session_ = nullptr;
  // The worker takes them in order.
  std::deque<MailboxMapping> mappings_;
};
