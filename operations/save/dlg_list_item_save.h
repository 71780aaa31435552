// "List Item Save": saves each selected row of the item list as a message file (.msg or .eml),
// built by the builder library in the scratch PST and written with the item's own save-as.
#pragma once

#include "operations/save/list_save_dialog.h"

class CDlgListItemSave : public CListSaveDialog {
  Q_OBJECT

 public:
  explicit CDlgListItemSave(CMainFrame& frame, QWidget* parent = nullptr);
  ~CDlgListItemSave() override;

  // n rows handled so far.
  void OnUpdateProgress(int n);

 protected:
  int Option() const override;
  void RunThread(const RunInputs& inputs) override;

 private:
  void SaveItemsThread(const RunInputs& inputs);
  // Builds the fetched item and saves it into its file; false, with the reason, when nothing was
  // written.
  static bool SaveItem(const RunInputs& inputs, const ListRow& row, CQvGWItem& item, QString& reason);
};
