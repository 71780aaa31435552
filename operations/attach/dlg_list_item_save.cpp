/*
 * Saves each selected row of the item list as a mail file, .MSG or .EML by the user's choice. The
 * constructor adds a two-button save-type group to the shared list-save layout, and UpdateData
 * keeps that choice in option_ (0 for MSG, 1 for EML). Once Start is pressed, the base dialog runs
 * RunThread on its worker thread. SaveItemsThread then goes row by row: it waits out pauses,
 * fetches the item, builds a mail from it, saves that mail into the item's folder, and posts
 * progress. Rows that fail are counted and reported when the run completes.
 */
#include "operations/attach/dlg_list_item_save.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "app/binding/mail_dll_loader.h"
#include "model/helpers/folders.h"
#include "model/helpers/unique_path.h"
#include "model/item/item.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/error_text.h"
#include "operations/run/run_messages.h"

namespace {

// Dispatch id and argument values passed to the built mail's save-as call; kDocumentKind is
// compared with the row's icon kind.
constexpr com::DispId kSaveAs = 72;
constexpr int kSaveTypeMsg = 9;
constexpr int kSaveTypeEml = 1024;
constexpr int kDocumentKind = 8;

}  // namespace

CDlgListItemSave::CDlgListItemSave(CMainFrame& frame, QWidget* parent)
    : CListSaveDialog(frame, 200, QStringLiteral("List Item Save"), parent),
      msgRadio_(new QRadioButton(QStringLiteral(".MSG"), this)),
      emlRadio_(new QRadioButton(QStringLiteral(".EML"), this)) {
  msgRadio_->setObjectName(ListSaveControlName(1163));
  emlRadio_->setObjectName(ListSaveControlName(1164));
  // On first show, UpdateData(false) sets the radios again from option_, so this default only
  // holds until then.
  msgRadio_->setChecked(true);
  auto* saveType = new QGroupBox(QStringLiteral("Save Type"), this);
  auto* layout = new QHBoxLayout(saveType);
  layout->addWidget(msgRadio_);
  layout->addWidget(emlRadio_);
  BuildLayout(saveType, nullptr, nullptr);
}

// Stops the worker while the derived object is still whole, since the thread runs SaveItemsThread
// of this class; the base destructor's second stop finds nothing left to join.
CDlgListItemSave::~CDlgListItemSave() { StopWorker(); }

void CDlgListItemSave::UpdateData(bool save) {
  CListSaveDialog::UpdateData(save);
  // Loading checks the radio that matches option_; any value other than 1 selects MSG.
  if (save) option_ = emlRadio_->isChecked() ? 1 : 0;
  else (option_ == 1 ? emlRadio_ : msgRadio_)->setChecked(true);
}

void CDlgListItemSave::EnableControls(bool enable) {
  EnableCommonControls(enable);
  msgRadio_->setEnabled(enable);
  emlRadio_->setEnabled(enable);
}

// Runs on the GUI thread through Post, with n the number of rows handled so far.
void CDlgListItemSave::OnUpdateProgress(int n) {
  SetProgressPosition(n);
  progressText_->setText(GetProgressText(n));
}

void CDlgListItemSave::RunThread(const RunInputs& inputs) { SaveItemsThread(inputs); }

// Succeeds only if the builder produced a dispatch, the save-as call threw nothing and the file
// exists afterwards; the dispatch is released whatever the outcome.
bool CDlgListItemSave::SaveItem(const RunInputs& inputs, const ListRow& row, CQvGWItem& item) {
  com::DispatchDriver built;
  QString errorText;
  // The last argument tells the builder whether the row's icon kind is kDocumentKind.
  inputs.builder->CreateMailInPST(built, &item, errorText, row.kind == kDocumentKind);
  if (built.IsEmpty()) return false;
  const bool eml = inputs.option == 1;
  QString name = row.subject;
  QString extension = eml ? QStringLiteral(".eml") : QStringLiteral(".msg");
  // For example, subject "Report" with EML chosen asks for a unique path for "Report" with ".eml"
  // in the item's date folder, or in the base folder when dates are off.
  const QString path = BuildUniqueFilePath(ItemDateFolder(inputs, item), name, extension);
  bool saved = true;
  try {
    built.InvokeHelper(kSaveAs, com::CallKind::Method, com::VarType::Empty,
                       {com::Variant::BStr(path), com::Variant::I4(eml ? kSaveTypeEml : kSaveTypeMsg)});
  } catch (...) {
    saved = false;
  }
  com::SafeReleaseDispatch(built);
  // A save-as that returned without writing has saved nothing either.
  return saved && PathExists(path);
}

// Runs on the worker thread. If the bridge or the builder is missing, the run completes at once
// with no failure text. Rows that are gone from the grid count as failed. For example, 5 rows with
// 2 failures end with "2 of 5 Item could not be saved"; if the run is stopped after 3 rows, n is
// 3.
void CDlgListItemSave::SaveItemsThread(const RunInputs& inputs) {
  if (!inputs.bridge || !inputs.builder) {
    PostRunComplete({});
    return;
  }
  const int total = static_cast<int>(inputs.rows.size());
  int n = 0;
  int failed = 0;
  for (const ListRow& row : inputs.rows) {
    // WaitWhilePaused blocks while a stop question is open; once it returns STOP, the loop ends.
    if (n >= total || WaitWhilePaused() != RUN_STATE_RUN) break;
    bool saved = false;
    if (row.exists) {
      CQvGWItem item;
      item.ResetContent();
      saved = FetchRow(inputs, row, item) && SaveItem(inputs, row, item);
    }
    if (!saved) ++failed;
    ++n;
    // n is captured by value, so each queued update carries its own count.
    Post([this, n] { OnUpdateProgress(n); });
  }
  PostRunComplete(failed == 0 ? QString()
                              : QStringLiteral("Process completed. %1 of %2 Item could not be saved.").arg(failed).arg(n));
}
