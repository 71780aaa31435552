// The export run's PST target in the program: the PST target session and its folder writer.
#pragma once

#include <QtGlobal>

#include "operations/export/export_pst_target.h"
#include "targets/folder_placements.h"
#include "targets/pst_target_session.h"

class PstSessionTarget : public ExportPstTarget {
 public:
  // parentWindow: the native id of the window that owns the session's prompts (0 for none).
  explicit PstSessionTarget(quintptr parentWindow = 0) : parentWindow_(parentWindow) {}

  bool Open(const QString& path, const QString& displayName, QString& errorText, bool unicode,
            const QString& password, const QString& profileName) override;
  void Close() override;
  bool IsOpen() const override;
  bool CreateFolderPath(const QString& folderPath, const QString& classChain, QString& errorText) override;
  bool PlaceItem(com::DispatchDriver& item, QString& errorText) override;
  int SavePlacedItems(QString& errorText) override;

 private:
  CPstTargetSession session_;
  FolderPlacements placements_;
  quintptr parentWindow_;
};
