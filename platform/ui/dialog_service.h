// The one way the programs ask the user something outside their own dialogs: message boxes,
// folder pickers and file dialogs. Tests put a scripted service in place of the screen.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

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
};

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
