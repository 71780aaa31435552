/*
 * Saves each row of a list run as a .msg or .eml file on the dialog's worker thread.
 * SaveItemsThread walks the rows and fetches each existing row's record through FetchRow. SaveItem
 * then has the builder make the item, picks the item's date folder and a free file path, and
 * writes the file with the item's save-as. Every row that ends unsaved counts as failed and is
 * logged, and progress is posted back to the dialog after each row. FinishRun closes the run on
 * both exits, with the rows handled, the failures and any reader-gone text.
 */
#include "operations/save/dlg_list_item_save.h"

#include <QLabel>

#include "app/binding/mail_dll_loader.h"
#include "model/helpers/folders.h"
#include "model/item/item.h"
#include "model/item/item_info.h"
#include "operations/run/run_messages.h"
#include "operations/save/item_file_target.h"
#include "operations/save/item_save_as.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/error_text.h"
#include "platform/members/outlook.h"

namespace {

// Adds the save-type choice to the target group; Option reads it back from group_.
SaveTargetGroupOptions ItemGroupOptions() {
  SaveTargetGroupOptions options;
  options.extra = SaveTargetGroupOptions::kSaveType;
  return options;
}

}  // namespace

CDlgListItemSave::CDlgListItemSave(CMainFrame& frame, QWidget* parent)
    : CListSaveDialog(frame, 200, QStringLiteral("List Item Save"), QStringLiteral("List Item Save"), ItemGroupOptions(),
                      parent) {}

// Stops the worker first, so the run thread does not outlive the dialog it posts to.
CDlgListItemSave::~CDlgListItemSave() { StopWorker(); }

int CDlgListItemSave::Option() const { return group_->SaveType(); }

void CDlgListItemSave::OnUpdateProgress(int n) {
  SetProgressPosition(n);
  progressText_->setText(GetProgressText(n));
}

void CDlgListItemSave::RunThread(const RunInputs& inputs) { SaveItemsThread(inputs); }

bool CDlgListItemSave::SaveItem(const RunInputs& inputs, const ListRow& row, CQvGWItem& item, QString& reason) {
  // One flag chooses both the file extension and the save-as format.
  const bool eml = inputs.option == kSaveTypeEml;
  com::DispatchDriver built;
  QString errorText;
  // The last argument marks rows of document-reference kind.
  inputs.builder->CreateMailInPST(built, &item, errorText, row.kind == item_kind::kDocumentReference);
  // An empty dispatch means the builder made nothing; its errorText becomes the detail of the
  // reason.
  if (built.IsEmpty()) {
    reason = ItemFileFailure("built for", eml, CMailDllLoader::BuildFailureDetail(errorText));
    return false;
  }
  const QString folder = ItemDateFolder(inputs, item);
  QString failure;
  // Once built and its date read, the record goes: a large body is not held beside the built
  // item's while the file is written.
  item.ResetContent();
  const QString path = ItemFilePath(folder, row.subject, eml ? QStringLiteral(".eml") : QStringLiteral(".msg"),
                                    inputs.targetFolder, failure);
  errorText.clear();
  bool saved = false;
  // An empty path means ItemFilePath already wrote its reason into failure.
  if (path.isEmpty()) {
    reason = failure;
  } else if (!SaveItemAsFile(built, path, eml ? outlook::file_format::kRfc822 : outlook::file_format::kMsgUnicode,
                             errorText)) {
    reason = ItemFileFailure("saved as", eml, errorText);
  } else if (!PathExists(path)) {
    // A save-as that returned without writing has saved nothing either.
    reason = ItemFileFailure("saved as", eml, QStringLiteral("no file was written"));
  } else {
    saved = true;
  }
  // Released on every branch, whether or not a file was written.
  com::SafeReleaseDispatch(built);
  return saved;
}

void CDlgListItemSave::SaveItemsThread(const RunInputs& inputs) {
  // Without a bridge or a builder nothing can be read or built, so the run ends at once with no
  // rows handled.
  if (!inputs.bridge || !inputs.builder) {
    FinishRun(inputs, 0, 0, {});
    return;
  }
  const int total = static_cast<int>(inputs.rows.size());
  int n = 0;
  int failed = 0;
  QString readerGoneText;
  for (const ListRow& row : inputs.rows) {
    // Leaves when every row is counted or the pause wait returns anything but run, such as a stop.
    if (n >= total || WaitWhilePaused() != RUN_STATE_RUN) break;
    bool saved = false;
    // A row that is not there keeps this reason; a base-folder failure replaces it for every row.
    QString reason = MissingRowReason();
    if (!inputs.baseFolderFailure.isEmpty()) {
      reason = inputs.baseFolderFailure;
    } else if (row.exists) {
      CQvGWItem item;
      item.ResetContent();
      QString errorText;
      // A fetch that fails after a stop ends the loop without counting that row as failed.
      if (FetchRow(inputs, row, item, errorText, &readerGoneText))
        saved = SaveItem(inputs, row, item, reason);
      else if (IsStopped())
        break;
      else
        reason = ItemFileFailure("read for", inputs.option == kSaveTypeEml, errorText);
    }
    if (!saved) {
      ++failed;
      LogFailedRow(inputs, row, reason);
    }
    ++n;
    // n is captured by value, so each posted update shows the count reached at that row.
    Post([this, n] { OnUpdateProgress(n); });
    // The row where the reader went away is counted, and no further rows are tried.
    if (!readerGoneText.isEmpty()) break;
  }
  FinishRun(inputs, n, failed, readerGoneText);
}
