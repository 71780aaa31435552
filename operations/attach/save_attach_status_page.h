// The save-attachments wizard's run page: per checked folder a folder on disk, and per announced
// item with attachments the item fetched whole from Wellhead and its attachment files copied into
// the item's folder (below the folder's, by date and by subject when asked for).
#pragma once

#include <QString>

#include "operations/run/run_status_page.h"

class CQvGWItem;
class QLabel;

// Where the run puts the files, as the target page chose it.
struct SaveAttachTarget {
  QString targetFolder;
  int byFolderName = 1;
  int byMessageDate = 0;
  QString dateFormat;
  int bySubjectName = 0;
};

class CSaveAttachStatusPage : public CRunStatusPage {
  Q_OBJECT

 public:
  // Grid columns.
  enum Column { kItemCountColumn = 2, kFilteredColumn, kProcessedColumn, kCopiedColumn, kStatusColumn };

  explicit CSaveAttachStatusPage(QWidget* parent = nullptr);
  ~CSaveAttachStatusPage() override;

  void OnInitDialog() override;

  // Attachment files copied during the whole run.
  int AttachmentsSaved() const { return attachmentsSaved_; }
  QString GetSavedTotalText() const;

 protected:
  QList<RunGridColumn> GridColumns() const override;
  QList<RunCounterRule> CounterRules() const override;
  void TakeInputs() override;
  RunFolderRow PrepareFolderTarget(const RunFolderNode& folder) override;
  void HandleItem(const ST_GW_ITEM_INFO& item) override;
  void OnUpdateCounter(quintptr code, qintptr lParam) override;

 private:
  // The folder of one item: the folder's own, then its date's and its subject's levels.
  QString ItemFolder(const ST_GW_ITEM_INFO& item) const;
  // The announced item, whole, with every attachment saved into a file of its own.
  bool FetchItem(const ST_GW_ITEM_INFO& item, CQvGWItem& record);
  // Counts the item as processed and copies its attachment files into its folder.
  void CopyAttachments(const ST_GW_ITEM_INFO& item, const CQvGWItem& record);

  // Copied from the target page on activation.
  SaveAttachTarget target_;
  // Written by the worker before a folder's transfer starts; read during that transfer only.
  QString currentTargetFolder_;
  int attachmentsSaved_ = 0;
  QLabel* savedTotalText_ = nullptr;
};
