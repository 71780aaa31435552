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

SaveTargetGroupOptions ItemGroupOptions() {
  SaveTargetGroupOptions options;
  options.extra = SaveTargetGroupOptions::kSaveType;
  return options;
}

}  // namespace

CDlgListItemSave::CDlgListItemSave(CMainFrame& frame, QWidget* parent)
    : CListSaveDialog(frame, 200, QStringLiteral("List Item Save"), ItemGroupOptions(), parent) {}

CDlgListItemSave::~CDlgListItemSave() { StopWorker(); }

int CDlgListItemSave::Option() const { return group_->SaveType(); }

void CDlgListItemSave::OnUpdateProgress(int n) {
  SetProgressPosition(n);
  progressText_->setText(GetProgressText(n));
}

void CDlgListItemSave::RunThread(const RunInputs& inputs) { SaveItemsThread(inputs); }

bool CDlgListItemSave::SaveItem(const RunInputs& inputs, const ListRow& row, CQvGWItem& item) {
  com::DispatchDriver built;
  QString errorText;
  inputs.builder->CreateMailInPST(built, &item, errorText, row.kind == item_kind::kDocumentReference);
  if (built.IsEmpty()) return false;
  const bool eml = inputs.option == kSaveTypeEml;
  const QString path = ItemFilePath(ItemDateFolder(inputs, item), row.subject,
                                    eml ? QStringLiteral(".eml") : QStringLiteral(".msg"), inputs.targetFolder);
  const bool saved =
      !path.isEmpty() && SaveItemAsFile(built, path, eml ? outlook::file_format::kRfc822 : outlook::file_format::kMsgUnicode, errorText);
  com::SafeReleaseDispatch(built);
  // A save-as that returned without writing has saved nothing either.
  return saved && PathExists(path);
}

void CDlgListItemSave::SaveItemsThread(const RunInputs& inputs) {
  if (!inputs.bridge || !inputs.builder) {
    PostRunComplete(0, {});
    return;
  }
  const int total = static_cast<int>(inputs.rows.size());
  int n = 0;
  int failed = 0;
  QString readerGoneText;
  for (const ListRow& row : inputs.rows) {
    if (n >= total || WaitWhilePaused() != RUN_STATE_RUN) break;
    bool saved = false;
    if (row.exists) {
      CQvGWItem item;
      item.ResetContent();
      saved = FetchRow(inputs, row, item, &readerGoneText) && SaveItem(inputs, row, item);
    }
    if (!saved) ++failed;
    ++n;
    Post([this, n] { OnUpdateProgress(n); });
    if (!readerGoneText.isEmpty()) break;
  }
  PostRunComplete(failed, readerGoneText);
}
