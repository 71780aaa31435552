// The multiple-mailbox wizard's run page: for each source mailbox mapped to a target mailbox, the
// target is opened through the wizard's live session and the mailbox's checked folders are
// exported into it, the grid's rows grouped by source and target mailbox. A source whose target
// is missing or cannot be opened gets a row with the reason, counts as failed and its checked
// folders are reported not exported; the other sources still run. Once the reader is gone, each
// source left gets its group with its folders reported not exported.
#pragma once

#include <QString>

#include "operations/export/export_status_page.h"
#include "operations/multi/multi_mailbox_run.h"

class LiveSessionTarget;

// The items are fetched, built, counted and placed as the export run does, into the folders of
// the live session's current mailbox; its MultiMailboxRun picks and opens each target mailbox.
// No folder, mailbox or end of the run starts while an item is still being placed: the export
// run finishes the items in flight first.
class CExportMultipleMailboxInLiveStatusPage : public CExportStatusPage {
  Q_OBJECT

 public:
  explicit CExportMultipleMailboxInLiveStatusPage(QWidget* parent = nullptr);
  ~CExportMultipleMailboxInLiveStatusPage() override;

  // "From Source "S" To Target"T" ", the text that groups a mailbox's rows.
  static QString GroupText(const QString& sourceMailbox, const QString& targetMailbox);

 protected:
  QList<RunGridColumn> GridColumns() const override;
  void TakeInputs() override;
  TopLevelOpening OpenTopLevelItem(const RunFolderNode& mailbox) override;
  void CloseTopLevelItem(const RunFolderNode& mailbox) override;
  // The rows of the mailbox's folders, not exported, follow in a group of its own.
  void LeaveTopLevelItem(const RunFolderNode& mailbox) override;
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override;
  QTreeWidgetItem* RowGroup() override { return currentGroup_; }

 private:
  // User-interface thread: a new group for the mailbox's rows.
  void OpenGroup(const QString& sourceMailbox, const QString& targetMailbox);
  // Worker: the mailbox is not exported; its group gets a row with the reason.
  void FailMailbox(const QString& sourceMailbox, const QString& targetMailbox, const QString& reason);

  // Owned by the export run, which places the items through it.
  LiveSessionTarget* target_;
  MultiMailboxRun work_;
  QTreeWidgetItem* currentGroup_ = nullptr;
};
