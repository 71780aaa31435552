// The live run's target as the export run page drives it: the folder chains and placements of
// the target page's logged-on session. The session is logged on before the run and stays so for
// all of it, so there is no file to open, close or split.
#pragma once

#include "operations/export/export_pst_target.h"
#include "targets/folder_placements.h"

class CLiveExchangeSession;

class LiveSessionTarget : public ExportPstTarget {
 public:
  // How the reasons of failed items name what a live run writes into.
  static constexpr char16_t kTargetText[] = u"the Exchange mailbox";

  // None until the run's inputs are taken.
  void SetSession(CLiveExchangeSession* session) { session_ = session; }

  bool Open(const QString& path, const QString& displayName, QString& errorText, bool unicode,
            const QString& password, const QString& profileName) override;
  void Close() override {}
  bool IsOpen() const override;
  bool CreateFolderPath(const QString& folderPath, const QString& classChain, QString& errorText) override;
  bool PlaceItem(com::DispatchDriver& item, QString& errorText) override;
  int SavePlacedItems(QString& errorText) override;

 private:
  CLiveExchangeSession* session_ = nullptr;
  FolderPlacements placements_;
};
