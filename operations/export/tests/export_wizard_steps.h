// What the export wizard's end-to-end tests do on its pages and read of its result.
#pragma once

#include <QLineEdit>
#include <QStringList>
#include <QTreeWidget>

#include "operations/export/export_sheet.h"
#include "operations/export/export_status_page.h"
#include "operations/source/source_folder_page.h"

namespace export_testing {

// The first mailbox checked with every folder below it, and the target page shown.
inline void CheckWholeMailbox(CExportSheet& sheet) {
  CSourceFolderTree& tree = sheet.FolderPage()->Tree();
  QTreeWidgetItem* mailbox = tree.GetRootItem()->child(0);
  mailbox->setCheckState(0, Qt::Checked);
  tree.PropagateCheck(mailbox);
  sheet.SetActivePage(2);
}

// The first mailbox with every folder below it, into new files in the folder.
inline void ExportMailboxIntoNewFiles(CExportSheet& sheet, const QString& folder) {
  CheckWholeMailbox(sheet);
  sheet.findChild<QLineEdit*>("ctl1125")->setText(folder);
}

// The tooltips of the status cells of the rows whose status is "Failed".
inline QStringList FailedStatusTips(const CExportStatusPage& page) {
  QStringList tips;
  const QTreeWidget& grid = *page.Grid();
  for (int row = 0; row < grid.topLevelItemCount(); ++row) {
    const QTreeWidgetItem& item = *grid.topLevelItem(row);
    if (item.text(CExportStatusPage::kStatusColumn) == "Failed") tips << item.toolTip(CExportStatusPage::kStatusColumn);
  }
  return tips;
}

}  // namespace export_testing
