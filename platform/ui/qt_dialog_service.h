// The on-screen dialog service: Qt's message box and file dialogs, always run on the
// application's GUI thread, so worker threads may ask too.
#pragma once

#include "platform/ui/dialog_service.h"

namespace ui {

class QtDialogService : public DialogService {
 public:
  int MessageBox(const MessageRequest& request) override;
  std::optional<QString> BrowseForFolder(const FolderRequest& request) override;
  std::optional<QString> ChooseFile(const FileRequest& request) override;
  bool AskPassword(const PasswordRequest& request, QString& password) override;
  std::optional<ExchangeSettings> AskExchangeSettings(const ExchangeSettingsRequest& request) override;
};

}  // namespace ui
