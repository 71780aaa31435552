// The steps of a run wizard the benchmarks take as a user would.
#pragma once

#include <QPushButton>
#include <QTreeWidgetItem>

#include "operations/run/run_sheet.h"
#include "operations/source/source_folder_page.h"
#include "platform/ui/wizard_sheet.h"

namespace bench {

// Checks the mailbox at that position of the sheet's folder page, with every folder below it.
inline void CheckMailbox(CRunSheet& sheet, int index) {
  CSourceFolderTree& tree = sheet.FolderPage()->Tree();
  QTreeWidgetItem* mailbox = tree.GetRootItem()->child(index);
  mailbox->setCheckState(0, Qt::Checked);
  tree.PropagateCheck(mailbox);
}

inline void PressNext(ui::WizardSheet& sheet) { sheet.findChild<QPushButton*>(ui::kNextButtonName)->click(); }

}  // namespace bench
