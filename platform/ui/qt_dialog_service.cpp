#include "platform/ui/qt_dialog_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

namespace ui {
namespace {

// Widgets live on the GUI thread only: a worker's question waits there until it is answered.
// The GUI thread is then in an event loop (a modal dialog's), which runs the question.
template <typename Result, typename Ask>
Result OnGuiThread(Ask ask) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return ask();
  Result result{};
  QMetaObject::invokeMethod(app, [&] { result = ask(); }, Qt::BlockingQueuedConnection);
  return result;
}

QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

int ResultOf(int button, MessageButtons buttons) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
  }
  // Closed without a button: what Escape means for these button sets.
  return buttons == MessageButtons::Ok ? IDOK : buttons == MessageButtons::YesNo ? IDNO : IDCANCEL;
}

}  // namespace

int QtDialogService::MessageBox(const MessageRequest& request) {
  return OnGuiThread<int>([&] {
    QMessageBox box(QMessageBox::NoIcon, request.caption, request.text, ButtonsOf(request.buttons),
                    request.owner.data());
    return ResultOf(box.exec(), request.buttons);
  });
}

std::optional<QString> QtDialogService::BrowseForFolder(const FolderRequest& request) {
  return OnGuiThread<std::optional<QString>>([&]() -> std::optional<QString> {
    QFileDialog dialog(request.owner.data(), request.title);
    dialog.setFileMode(request.includeFiles ? QFileDialog::AnyFile : QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, !request.includeFiles);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
  });
}

std::optional<QString> QtDialogService::ChooseFile(const FileRequest& request) {
  return OnGuiThread<std::optional<QString>>([&]() -> std::optional<QString> {
    QString path = request.mode == FileMode::Open
                       ? QFileDialog::getOpenFileName(request.owner.data(), request.caption,
                                                      request.initialPath, request.filter)
                       : QFileDialog::getSaveFileName(request.owner.data(), request.caption,
                                                      request.initialPath, request.filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
  });
}

bool QtDialogService::AskPassword(const PasswordRequest& request, QString& password) {
  // A program without widgets has nobody to ask.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  return OnGuiThread<bool>([&] {
    QInputDialog dialog(request.ownerWindowId ? QWidget::find(static_cast<WId>(request.ownerWindowId)) : nullptr);
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.text);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    if (confirmed) password = dialog.textValue();
    // The field lets go of its copy, so that the caller holds the only one and can wipe it.
    dialog.setTextValue(QString());
    return confirmed;
  });
}

}  // namespace ui
