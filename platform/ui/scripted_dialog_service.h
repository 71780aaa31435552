// A dialog service that answers from a script instead of a screen and remembers every
// question, for tests. Answers are taken in the order the questions come; a question with no
// answer left gets the refusing answer (IDCANCEL or IDNO, a cancelled picker or password).
#pragma once

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/ui/dialog_service.h"

namespace ui {

class ScriptedDialogService : public DialogService {
 public:
  // The answer may look at the question, and at the program's state while the box is open.
  using MessageAnswer = std::function<int(const MessageRequest&)>;
  using PathAnswer = std::function<std::optional<QString>()>;

  void AnswerMessage(int result);
  void AnswerMessage(MessageAnswer answer);
  void AnswerFolder(std::optional<QString> path);
  void AnswerFolder(PathAnswer answer);
  void AnswerFile(std::optional<QString> path);
  // Nothing: the question is cancelled.
  void AnswerPassword(std::optional<QString> password);
  // Nothing: the question is cancelled.
  void AnswerExchangeSettings(std::optional<ExchangeSettings> settings);

  QList<MessageRequest> messages() const;
  // The texts of the message boxes shown, in order.
  QStringList messageTexts() const;
  QList<FolderRequest> folderRequests() const;
  QList<FileRequest> fileRequests() const;
  QList<PasswordRequest> passwordRequests() const;
  QList<ExchangeSettingsRequest> exchangeSettingsRequests() const;
  // Answers still waiting for their question.
  int unusedAnswers() const;

  int MessageBox(const MessageRequest& request) override;
  std::optional<QString> BrowseForFolder(const FolderRequest& request) override;
  std::optional<QString> ChooseFile(const FileRequest& request) override;
  bool AskPassword(const PasswordRequest& request, QString& password) override;
  std::optional<ExchangeSettings> AskExchangeSettings(const ExchangeSettingsRequest& request) override;

 private:
  mutable std::mutex mutex_;
  std::deque<MessageAnswer> messageAnswers_;
  std::deque<PathAnswer> folderAnswers_;
  std::deque<PathAnswer> fileAnswers_;
  std::deque<std::optional<QString>> passwordAnswers_;
  std::deque<std::optional<ExchangeSettings>> exchangeSettingsAnswers_;
  QList<MessageRequest> messages_;
  QList<FolderRequest> folderRequests_;
  QList<FileRequest> fileRequests_;
  QList<PasswordRequest> passwordRequests_;
  QList<ExchangeSettingsRequest> exchangeSettingsRequests_;
};

}  // namespace ui
