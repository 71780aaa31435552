// The one way the programs ask the user something outside their own dialogs: message boxes,
// folder pickers, file dialogs and passwords. Tests put a scripted service in place of the screen.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

namespace ui {

// Message-box results, with the values the programs' callers compare against.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct MessageRequest {
  QPointer<QWidget> owner;  // none: the box belongs to no window
  QString text;
  QString caption;
  MessageButtons buttons = MessageButtons::Ok;
};

struct FolderRequest {
  QPointer<QWidget> owner;
  QString title;
  bool includeFiles = false;  // files are shown and may be picked as well
};

enum class FileMode { Open, Save };

struct FileRequest {
  QPointer<QWidget> owner;
  FileMode mode = FileMode::Open;
  QString caption;
  QString initialPath;
  QString filter;  // Qt's form: "PST Files (*.pst);;All Files (*)"
};

// The question for a password that protects a file. The owner is a native window id, as a window
// handle reaches the code that asks (a file store's session); 0 for none.
struct PasswordRequest {
  quint64 ownerWindowId = 0;
  QString caption;
  QString text;
};

// The settings a new Outlook profile asks for: the Exchange server and the mailbox on it (a name,
// an address or an account).
struct ExchangeSettings {
  QString server;
  QString mailbox;
};

// The owner is a native window id, as the profile's session holds it; 0 for none.
struct ExchangeSettingsRequest {
  quint64 ownerWindowId = 0;
  QString caption;
  QString text;
  ExchangeSettings proposed;  // what the fields show at first
  QString problem;            // why the last answer was refused; empty at the first question
};

// Every member may be called from any thread; the answer comes back once the user (or the
// script) has given it.
class DialogService {
 public:
  virtual ~DialogService() = default;
  // One of IDOK, IDCANCEL, IDYES, IDNO.
  virtual int MessageBox(const MessageRequest& request) = 0;
  // The chosen path; nothing when the picker was cancelled.
  virtual std::optional<QString> BrowseForFolder(const FolderRequest& request) = 0;
  virtual std::optional<QString> ChooseFile(const FileRequest& request) = 0;
  // True with the typed password in `password` when the user confirmed, false when the question
  // was cancelled or nobody can answer it. The caller wipes the password once it has served.
  virtual bool AskPassword(const PasswordRequest& request, QString& password) = 0;
  // The settings the user confirmed; nothing when the question was cancelled or nobody can
  // answer it.
  virtual std::optional<ExchangeSettings> AskExchangeSettings(const ExchangeSettingsRequest& request) = 0;
};

// Overwrites the characters when this is their only holder, then empties the text, so that a
// secret does not linger in freed memory after the step that needed it.
void WipeSecret(QString& secret);
void WipeSecret(std::u16string& secret);

// The service in use: the one installed last, else the on-screen one.
DialogService& Dialogs();

// Installs a service for as long as this object lives, then puts the earlier one back.
class ScopedDialogService {
 public:
  explicit ScopedDialogService(DialogService& service);
  ~ScopedDialogService();
  ScopedDialogService(const ScopedDialogService&) = delete;
  ScopedDialogService& operator=(const ScopedDialogService&) = delete;

 private:
  DialogService* previous_;
};

}  // namespace ui
