/*
 * The list dialog that saves the attachment files of the chosen rows. Its worker thread fetches
 * each row's item, picks a date folder and, when the option is on, a subject level below it, and
 * copies the attachments there. It posts two kinds of progress to the dialog: attachment files
 * saved, and rows processed. Rows that cannot be read, or whose copies fail, are logged and
 * counted.
 */
#include "operations/attach/dlg_list_attachment_save.h"

#include <QLabel>

#include "model/item/item.h"
#include "operations/attach/attachment_files.h"
#include "operations/run/run_messages.h"
#include "operations/save/item_folder_levels.h"

namespace {

// Adds the By Subject Name choice to the usual save-target options.
SaveTargetGroupOptions AttachmentGroupOptions() {
  SaveTargetGroupOptions options;
  options.extra = SaveTargetGroupOptions::kBySubjectName;
  options.bySubjectText = QStringLiteral("By Subject Name");
  return options;
}

}  // namespace

CDlgListAttachmentSave::CDlgListAttachmentSave(CMainFrame& frame, QWidget* parent)
    : CListSaveDialog(frame, 201, QStringLiteral("Dialog"), QStringLiteral("List Attachment Save"),
                      AttachmentGroupOptions(), parent),
      savedText_(new QLabel(this)) {
  savedText_->setObjectName(QStringLiteral("ctl1143"));
  AddStatusText(savedText_);
}

// The worker is stopped before the members it posts to are destroyed.
CDlgListAttachmentSave::~CDlgListAttachmentSave() { StopWorker(); }

int CDlgListAttachmentSave::Option() const { return group_->BySubjectName(); }

QString CDlgListAttachmentSave::GetAttachmentSavedText(int n) const {
  // For example 3 gives "3 Attachment Saved".
  return QStringLiteral("<<S>> Attachment Saved").replace(QStringLiteral("<<S>>"), QString::number(n));
}

void CDlgListAttachmentSave::OnStartRun() { savedText_->setText(GetAttachmentSavedText(0)); }

void CDlgListAttachmentSave::OnUpdateProgress(quintptr code, int count) {
  // Saved-file counts change only the label; other codes move the progress bar and text.
  if (code == RUN_ATTACHMENT_SAVED) {
    savedText_->setText(GetAttachmentSavedText(count));
    return;
  }
  SetProgressPosition(count);
  progressText_->setText(GetProgressText(count));
}

void CDlgListAttachmentSave::RunThread(const RunInputs& inputs) { SaveAttachmentsThread(inputs); }

void CDlgListAttachmentSave::SaveAttachmentsThread(const RunInputs& inputs) {
  if (!inputs.bridge) {
    // With no reader bridge the run finishes at once, with nothing processed.
    FinishRun(inputs, 0, 0, {});
    return;
  }
  const int total = static_cast<int>(inputs.rows.size());
  int n = 0;
  int saved = 0;
  // Items not read, or with an attachment file that could not be copied.
  int failedItems = 0;
  QString readerGoneText;
  for (const ListRow& row : inputs.rows) {
    if (n >= total || WaitWhilePaused() != RUN_STATE_RUN) break;
    CQvGWItem item;
    item.ResetContent();
    QString errorText;
    // A base-folder failure fails every row, each with that same text.
    if (!inputs.baseFolderFailure.isEmpty() || !row.exists) {
      ++failedItems;
      LogFailedRow(inputs, row, inputs.baseFolderFailure.isEmpty() ? MissingRowReason() : inputs.baseFolderFailure);
    } else if (FetchRow(inputs, row, item, errorText, &readerGoneText)) {
      QString folder = ItemDateFolder(inputs, item);
      if (inputs.option) folder = AddItemFolderLevel(folder, SubjectFolderName(row.subject));
      // The counter spans all items and is bumped on the worker thread; the count is posted by
      // value.
      const AttachmentCopyResult copies = CopyItemAttachments(item, folder, [this, &saved] {
        const int count = ++saved;
        Post([this, count] { OnUpdateProgress(RUN_ATTACHMENT_SAVED, count); });
      });
      // An item fails if any of its copies failed, yet its copies that succeeded stay counted as
      // saved.
      if (copies.failed > 0) {
        ++failedItems;
        LogFailedRow(inputs, row, AttachmentCopyFailure(copies, folder));
      }
    } else if (IsStopped()) {
      // A stop that cut the fetch short fails nothing.
      break;
    } else {
      ++failedItems;
      LogFailedRow(inputs, row, UnreadItemForAttachmentsReason(errorText));
    }
    // n counts the rows handled, failed ones included, and is posted as progress.
    ++n;
    Post([this, n] { OnUpdateProgress(RUN_ITEM_PROCESSED, n); });
    // The row is counted first; then a reader that has gone away ends the run.
    if (!readerGoneText.isEmpty()) break;
  }
  FinishRun(inputs, n, failedItems, readerGoneText);
}
