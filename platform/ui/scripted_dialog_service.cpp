/*
 * Answers dialog questions from queues filled beforehand, one queue per kind of question, and logs
 * every question it is asked. Each question method takes the one mutex, appends the request to its
 * log and pops the front answer, if there is one. Message, folder and file answers are callables
 * that run after the lock is released; password and Exchange settings answers are plain values. An
 * empty queue gives the refusing answer. The accessors return copies of the logs taken under the
 * lock, and unusedAnswers adds up what is left in all five queues.
 */
#include "platform/ui/scripted_dialog_service.h"

namespace ui {

void ScriptedDialogService::AnswerMessage(int result) {
  // Wraps the fixed result in a callable that ignores the request, so both overloads feed the one
  // queue.
  AnswerMessage([result](const MessageRequest&) { return result; });
}

void ScriptedDialogService::AnswerMessage(MessageAnswer answer) {
  std::lock_guard lock(mutex_);
  messageAnswers_.push_back(std::move(answer));
}

void ScriptedDialogService::AnswerFolder(std::optional<QString> path) {
  AnswerFolder([path] { return path; });
}

void ScriptedDialogService::AnswerFolder(PathAnswer answer) {
  std::lock_guard lock(mutex_);
  folderAnswers_.push_back(std::move(answer));
}

void ScriptedDialogService::AnswerFile(std::optional<QString> path) {
  std::lock_guard lock(mutex_);
  // There is no callable overload for files, so the path is wrapped here, and every entry in
  // fileAnswers_ is a fixed path.
  fileAnswers_.push_back([path] { return path; });
}

void ScriptedDialogService::AnswerPassword(std::optional<QString> password) {
  std::lock_guard lock(mutex_);
  passwordAnswers_.push_back(std::move(password));
}

void ScriptedDialogService::AnswerExchangeSettings(std::optional<ExchangeSettings> settings) {
  std::lock_guard lock(mutex_);
  exchangeSettingsAnswers_.push_back(std::move(settings));
}

QList<MessageRequest> ScriptedDialogService::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

QStringList ScriptedDialogService::messageTexts() const {
  QStringList texts;
  // messages() locks and copies the log, so this loop works on a snapshot. Locking here as well
  // would deadlock, because std::mutex is not recursive.
  for (const MessageRequest& message : messages()) texts << message.text;
  return texts;
}

QList<FolderRequest> ScriptedDialogService::folderRequests() const {
  std::lock_guard lock(mutex_);
  return folderRequests_;
}

QList<FileRequest> ScriptedDialogService::fileRequests() const {
  std::lock_guard lock(mutex_);
  return fileRequests_;
}

QList<PasswordRequest> ScriptedDialogService::passwordRequests() const {
  std::lock_guard lock(mutex_);
  return passwordRequests_;
}

QList<ExchangeSettingsRequest> ScriptedDialogService::exchangeSettingsRequests() const {
  std::lock_guard lock(mutex_);
  return exchangeSettingsRequests_;
}

int ScriptedDialogService::unusedAnswers() const {
  std::lock_guard lock(mutex_);
  // Counts entries across all five queues. With two message answers and one folder answer queued,
  // and one message box asked, the result is 2.
  return static_cast<int>(messageAnswers_.size() + folderAnswers_.size() + fileAnswers_.size() +
                          passwordAnswers_.size() + exchangeSettingsAnswers_.size());
}

int ScriptedDialogService::MessageBox(const MessageRequest& request) {
  MessageAnswer answer;
  {
    std::lock_guard lock(mutex_);
    messages_.append(request);
    if (!messageAnswers_.empty()) {
      answer = std::move(messageAnswers_.front());
      messageAnswers_.pop_front();
    }
  }
  // The answer runs unlocked: it may look at state that another question changes.
  if (answer) return answer(request);
  // The refusal depends on the buttons: Ok gives IDOK, the only button there is; YesNo gives IDNO;
  // any other set gives IDCANCEL.
  switch (request.buttons) {
    case MessageButtons::Ok: return IDOK;
    case MessageButtons::YesNo: return IDNO;
    default: return IDCANCEL;
  }
}

std::optional<QString> ScriptedDialogService::BrowseForFolder(const FolderRequest& request) {
  PathAnswer answer;
  {
    std::lock_guard lock(mutex_);
    folderRequests_.append(request);
    if (!folderAnswers_.empty()) {
      answer = std::move(folderAnswers_.front());
      folderAnswers_.pop_front();
    }
  }
  // An empty PathAnswer, left by an empty queue, gives nullopt like a cancelled picker. A queued
  // nullopt cancels the same way.
  return answer ? answer() : std::nullopt;
}

std::optional<QString> ScriptedDialogService::ChooseFile(const FileRequest& request) {
  PathAnswer answer;
  {
    std::lock_guard lock(mutex_);
    fileRequests_.append(request);
    if (!fileAnswers_.empty()) {
      answer = std::move(fileAnswers_.front());
      fileAnswers_.pop_front();
    }
  }
  return answer ? answer() : std::nullopt;
}

bool ScriptedDialogService::AskPassword(const PasswordRequest& request, QString& password) {
  std::optional<QString> answer;
  {
    std::lock_guard lock(mutex_);
    passwordRequests_.append(request);
    if (!passwordAnswers_.empty()) {
      answer = std::move(passwordAnswers_.front());
      passwordAnswers_.pop_front();
    }
  }
  // A queued nullopt and an empty queue both return false and leave password as it was.
  if (!answer) return false;
  password = *answer;
  return true;
}

std::optional<ExchangeSettings> ScriptedDialogService::AskExchangeSettings(const ExchangeSettingsRequest& request) {
  // The lock is held for the whole call, since the answer is a value and runs no caller code.
  std::lock_guard lock(mutex_);
  exchangeSettingsRequests_.append(request);
  if (exchangeSettingsAnswers_.empty()) return std::nullopt;
  std::optional<ExchangeSettings> answer;
  // Swapping moves the front settings into answer and leaves an empty optional in the deque, which
  // is then popped.
  answer.swap(exchangeSettingsAnswers_.front());
  exchangeSettingsAnswers_.pop_front();
  return answer;
}

}  // namespace ui
