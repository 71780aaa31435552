// Saves the attachment files of each selected row of the item list: each item is fetched from
// Wellhead with every attachment saved, and the files are copied into the chosen folder.
#pragma once

#include "operations/save/list_save_dialog.h"

class CDlgListAttachmentSave : public CListSaveDialog {
  Q_OBJECT

 public:
  explicit CDlgListAttachmentSave(CMainFrame& frame, QWidget* parent = nullptr);
  ~CDlgListAttachmentSave() override;

  // RUN_ITEM_PROCESSED with the rows handled so far, or RUN_ATTACHMENT_SAVED with the files
  // copied so far.
  void OnUpdateProgress(quintptr code, int count);
  QString GetAttachmentSavedText(int n) const;

 protected:
  int Option() const override;
  void OnStartRun() override;
  void RunThread(const RunInputs& inputs) override;

 private:
  void SaveAttachmentsThread(const RunInputs& inputs);

  QLabel* savedText_;
};
