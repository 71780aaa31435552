// The export-to-PST wizard: source folders, filter, target files.
#pragma once

#include "platform/ui/wizard_sheet.h"

class CSourceFolderPage;
class CSourceFilterPage;
class CExportTargetPage;

class CExportSheet : public ui::WizardSheet {
  Q_OBJECT

 public:
  CExportSheet();

  CSourceFolderPage* FolderPage() const { return folderPage_; }
  CExportTargetPage* TargetPage() const { return targetPage_; }
  CSourceFilterPage* FilterPage() const { return filterPage_; }

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CSourceFolderPage* folderPage_;
  CExportTargetPage* targetPage_;
  CSourceFilterPage* filterPage_;
};
