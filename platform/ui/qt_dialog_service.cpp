#include "platform/ui/qt_dialog_service.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>
#include <QThread>

#include "platform/ui/window_placement.h"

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

// The window whose native id a question names, if it is one of ours.
QWidget* WindowOf(quint64 nativeId) { return nativeId ? QWidget::find(static_cast<WId>(nativeId)) : nullptr; }

// A question without an owner of its own belongs to the window the user works in, so that it
// opens over that window rather than wherever the screen's middle is; never to a disabled window,
// which would disable the question with it.
QWidget* OwnerOrWindowInUse(QWidget* owner) {
  if (owner) return owner;
  QWidget* inUse = WindowInUse();
  return inUse && inUse->isEnabled() ? inUse : nullptr;
}

// The picker's path field completes what is typed in place, without a list: an open list takes
// the first press of the accept button (or a click anywhere) only to close itself, so the typed
// path would not be taken until a second press. The completion follows the typed text selected,
// as a proposal: a press of the accept button or of Enter takes what was typed, and the user takes
// the proposal by letting go of its selection in the field (a click in it, an arrow key, End) or by
// typing it out. What is taken is always what the field shows.
class FolderPicker final : public QFileDialog {
 public:
  FolderPicker(QWidget* owner, const QString& title) : QFileDialog(owner, title) {
    // The same picker on every desktop: the one whose steps the README gives.
    setOption(QFileDialog::DontUseNativeDialog);
  }

  // For the fields the picker has once its file mode is set.
  void CompleteInPlace() {
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
      QCompleter* completer = field->completer();
      if (!completer) continue;
      completer->setCompletionMode(QCompleter::InlineCompletion);
      // The field puts the proposal in after it has told of it.
      connect(completer, qOverload<const QString&>(&QCompleter::highlighted), field, [this, field] {
        QMetaObject::invokeMethod(field, [this, field] { NoteProposal(*field); }, Qt::QueuedConnection);
      });
      // The user's own click or key in the field that lets go of the proposal's selection takes
      // the proposal, whole or as far as it was edited; a press elsewhere, which takes the focus,
      // does not.
      connect(field, &QLineEdit::selectionChanged, this, [this, field] {
        if (field->hasFocus() && !ShowsProposalSelected(*field)) proposals_.remove(field);
      });
      field->installEventFilter(this);
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* field = qobject_cast<QLineEdit*>(watched);
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Enter takes what was typed, before the field sees it.
      if (field && (key == Qt::Key_Return || key == Qt::Key_Enter)) DropProposal(*field);
    }
    return QFileDialog::eventFilter(watched, event);
  }

  void accept() override {
    for (QLineEdit* field : findChildren<QLineEdit*>()) DropProposal(*field);
    QFileDialog::accept();
  }

 private:
  // Puts back what was typed where the field still shows the proposal it was given. The field
  // loses its selection as a press takes the focus: the text the proposal left, unchanged since,
  // tells that it was not taken.
  void DropProposal(QLineEdit& field) {
    const auto proposal = proposals_.constFind(&field);
    if (proposal == proposals_.cend()) return;
    const QString typed = proposal->text.left(proposal->typedLength);
    const bool shown = field.text() == proposal->text;
    proposals_.erase(proposal);
    if (!shown) return;
    // The lists have the proposed folder selected, and the picker takes a selected one before
    // the typed text.
    for (QAbstractItemView* list : findChildren<QAbstractItemView*>())
      if (list->selectionModel()) list->selectionModel()->clearSelection();
    field.setText(typed);
  }

  // The field shows its proposal as it was given: the typed text, and the rest selected.
  bool ShowsProposalSelected(const QLineEdit& field) const {
    const auto proposal = proposals_.constFind(&field);
    return proposal != proposals_.cend() && field.text() == proposal->text &&
           field.selectionStart() == proposal->typedLength && field.selectionEnd() == field.text().size();
  }

  void NoteProposal(QLineEdit& field) {
    if (field.hasSelectedText() && field.selectionEnd() == field.text().size())
      proposals_.insert(&field, {field.text(), field.selectionStart()});
    else
      proposals_.remove(&field);
  }

  struct Proposal {
    QString text;  // the typed text with the proposed rest after it
    int typedLength;
  };
  QHash<const QObject*, Proposal> proposals_;  // the proposal each field shows, untaken
};

// A program without widgets has nobody to ask.
bool CanAsk() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// A message box is as wide as its text, which may be shorter than its caption: the box gets room
// for the whole caption beside the title bar's icon and three buttons, each about as wide as
// the bar is high.
void MakeRoomForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int titleBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 4 * titleBar;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace

int QtDialogService::MessageBox(const MessageRequest& request) {
  return OnGuiThread<int>([&] {
    QMessageBox box(QMessageBox::NoIcon, request.caption, request.text, ButtonsOf(request.buttons),
                    OwnerOrWindowInUse(request.owner.data()));
    MakeRoomForCaption(box);
    return ResultOf(box.exec(), request.buttons);
  });
}

std::optional<QString> QtDialogService::BrowseForFolder(const FolderRequest& request) {
  return OnGuiThread<std::optional<QString>>([&]() -> std::optional<QString> {
    FolderPicker dialog(OwnerOrWindowInUse(request.owner.data()), request.title);
    dialog.setFileMode(request.includeFiles ? QFileDialog::AnyFile : QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, !request.includeFiles);
    dialog.CompleteInPlace();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
  });
}

std::optional<QString> QtDialogService::ChooseFile(const FileRequest& request) {
  return OnGuiThread<std::optional<QString>>([&]() -> std::optional<QString> {
    QWidget* owner = OwnerOrWindowInUse(request.owner.data());
    QString path = request.mode == FileMode::Open
                       ? QFileDialog::getOpenFileName(owner, request.caption, request.initialPath, request.filter)
                       : QFileDialog::getSaveFileName(owner, request.caption, request.initialPath, request.filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
  });
}

bool QtDialogService::AskPassword(const PasswordRequest& request, QString& password) {
  if (!CanAsk()) return false;
  return OnGuiThread<bool>([&] {
    QInputDialog dialog(OwnerOrWindowInUse(WindowOf(request.ownerWindowId)));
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

std::optional<ExchangeSettings> QtDialogService::AskExchangeSettings(const ExchangeSettingsRequest& request) {
  if (!CanAsk()) return std::nullopt;
  return OnGuiThread<std::optional<ExchangeSettings>>([&]() -> std::optional<ExchangeSettings> {
    QDialog dialog(OwnerOrWindowInUse(WindowOf(request.ownerWindowId)));
    dialog.setWindowTitle(request.caption);
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(request.text));
    if (!request.problem.isEmpty()) {
      auto* problem = new QLabel(request.problem);
      problem->setObjectName(QStringLiteral("problem"));
      problem->setWordWrap(true);
      form->addRow(problem);
    }
    auto* server = new QLineEdit(request.proposed.server);
    server->setObjectName(QStringLiteral("server"));
    auto* mailbox = new QLineEdit(request.proposed.mailbox);
    mailbox->setObjectName(QStringLiteral("mailbox"));
    form->addRow(QStringLiteral("Exchange server:"), server);
    form->addRow(QStringLiteral("Mailbox:"), mailbox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return ExchangeSettings{server->text().trimmed(), mailbox->text().trimmed()};
  });
}

}  // namespace ui
