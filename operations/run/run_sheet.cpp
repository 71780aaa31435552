/*
 * Wizard sheet that keeps Cancel, Escape and the close box from ending a live run. reject goes
 * through ConfirmStop, which pauses the active run page, asks the user, and then either confirms
 * the stop or resumes. It returns false while the run is live, so the sheet stays open until the
 * run is over. The destructor stops the worker of every run page.
 */
#include "operations/run/run_sheet.h"

#include <QGuiApplication>

#include "operations/run/run_status_page.h"
#include "operations/source/source_filter_page.h"
#include "operations/source/source_folder_page.h"
#include "platform/ui/dialog_service.h"

CRunSheet::CRunSheet(const QString& caption, QWidget* parent) : ui::WizardSheet(caption, parent) {}

CRunSheet::~CRunSheet() {
  // Every page is checked, not just the active one. Pages of other kinds are passed over.
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* page = GetPageAs<CRunStatusPage>(i)) page->StopWorker();
}

void CRunSheet::AddFolderPage(CSourceFolderPage* page) {
  folderPage_ = page;
  AddPage(page);
}

void CRunSheet::AddFilterPage(CSourceFilterPage* page) {
  filterPage_ = page;
  AddPage(page);
}

void CRunSheet::SetMainWindow(const MainWindowLinks& links) {
  if (folderPage_) folderPage_->SetMainWindow(links);
  if (filterPage_) filterPage_->SetMainTree(links.folderTree);
}

CRunStatusPage* CRunSheet::ActiveRunPage() const { return dynamic_cast<CRunStatusPage*>(GetActivePage()); }

bool CRunSheet::ConfirmStop() {
  CRunStatusPage* page = ActiveRunPage();
  // With no active run page, or a finished run, the sheet may close at once.
  if (!page || page->IsCompleted()) return true;
  // A stop already confirmed: the run is ending and the close stays refused until it has.
  if (page->IsStopping()) return false;
  // The run is paused while the question is open, so it does not go on while the user decides.
  page->SetRunState(RUN_STATE_PAUSED);
  const int answer = ui::Dialogs().MessageBox({this, QStringLiteral("Do you want to stop process?"),
                                               QStringLiteral("Confirmation"), ui::MessageButtons::YesNo});
  if (answer == ui::IDYES)
    page->ConfirmedStop();
  else
    page->SetRunState(RUN_STATE_RUN);
  // Even after Yes the sheet stays; a later close succeeds only once the page reports its run
  // completed.
  return false;
}

void CRunSheet::reject() {
  // The base reject runs only when ConfirmStop allows the close.
  if (ConfirmStop()) ui::WizardSheet::reject();
}
