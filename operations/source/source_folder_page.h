// The first page of every save and export wizard: which folders to take, as checks in a copy of
// the main window's folder tree.
#pragma once

#include "operations/source/source_folder_tree.h"
#include "platform/ui/wizard_sheet.h"

#include "operations/source/main_window_links.h"

class CDlgGroupWiseData;
class QCheckBox;

class CSourceFolderPage : public ui::WizardPage {
  Q_OBJECT

 public:
  explicit CSourceFolderPage(QWidget* parent = nullptr);

  CSourceFolderTree& Tree() { return *tree_; }
  // The main window's tree to copy and the reader bridge the run page drives; set before the
  // sheet is shown.
  void SetMainWindow(const MainWindowLinks& links);
  CDlgGroupWiseData* Bridge() const { return bridge_; }
  bool SelectSubFolders() const { return selectSubFolders_; }

  void OnInitDialog() override;
  void OnSetActive() override;
  int OnWizardNext() override;

 private:
  void OnFillFolderTree();
  void OnSelectSubFolders();

  bool selectSubFolders_ = true;
  CDlgGroupWiseData* bridge_ = nullptr;
  CSourceFolderTree* tree_;
  QCheckBox* subFolderCheck_;
};
