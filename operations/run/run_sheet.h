// A wizard sheet whose last page is a run page: while the run goes on, Cancel reads "Stop" and it,
// the close box and Escape ask before they stop the run; the sheet closes only once it is over.
#pragma once

#include "operations/source/main_window_links.h"
#include "platform/ui/wizard_sheet.h"

class CRunStatusPage;
class CSourceFilterPage;
class CSourceFolderPage;

class CRunSheet : public ui::WizardSheet {
  Q_OBJECT

 public:
  explicit CRunSheet(const QString& caption, QWidget* parent = nullptr);
  // Stops the run pages' workers while the pages are whole.
  ~CRunSheet() override;

  // TRUE lets the sheet cancel or close: the run page is not active or its run is over.
  // Otherwise asks "Do you want to stop process?" and, on Yes, stops the run; the sheet stays.
  bool ConfirmStop();

  // Cancel, the close box and Escape.
  void reject() override;

  // Add the pages whose choices the run page takes: which folders, and which items of them.
  void AddFolderPage(CSourceFolderPage* page);
  void AddFilterPage(CSourceFilterPage* page);
  // Hands the main window to the source pages added; before the sheet is shown.
  void SetMainWindow(const MainWindowLinks& links);
  // None until added.
  CSourceFolderPage* FolderPage() const { return folderPage_; }
  CSourceFilterPage* FilterPage() const { return filterPage_; }

 private:
  CRunStatusPage* ActiveRunPage() const;

  // The sheet owns its pages once they are added.
  CSourceFolderPage* folderPage_ = nullptr;
  CSourceFilterPage* filterPage_ = nullptr;
};
