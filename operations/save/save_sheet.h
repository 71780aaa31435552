// The save-items wizard: source folders, filter, target folder and file type.
#pragma once

#include "platform/ui/wizard_sheet.h"

class CSourceFolderPage;
class CSourceFilterPage;
class CSaveTargetPage;

class CSaveSheet : public ui::WizardSheet {
  Q_OBJECT

 public:
  CSaveSheet();

  CSourceFolderPage* FolderPage() const { return folderPage_; }
  CSourceFilterPage* FilterPage() const { return filterPage_; }
  CSaveTargetPage* TargetPage() const { return targetPage_; }

 protected:
  void OnInitDialog() override;

 private:
  // The sheet owns its pages once they are added.
  CSourceFolderPage* folderPage_;
  CSourceFilterPage* filterPage_;
  CSaveTargetPage* targetPage_;
};
