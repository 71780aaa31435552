#include "reader/ui/dlg_folder_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QPushButton>
#include <QTimerEvent>
#include <limits>

#include "reader/session/gw_session.h"
#include "reader/ui/dialog_layout.h"
#include "reader/ui/dlg_add_groupwise.h"
#include "reader/ui/wellhead_app.h"

namespace reader {
namespace {

constexpr int kTimerIntervalMs = 300;
// More would not fit a message box; the count of the rest stands for them.
constexpr qsizetype kListedUnreadFolders = 20;

QString UnreadFoldersText(const QStringList& notes) {
  QString text = QStringLiteral(
      "Some GroupWise folders could not be read. They are missing from the folder list, with the folders below them:");
  for (qsizetype i = 0; i < notes.size() && i < kListedUnreadFolders; ++i) text += u'\n' + notes[i];
  if (notes.size() > kListedUnreadFolders)
    text += QStringLiteral("\nand %1 more.").arg(notes.size() - kListedUnreadFolders);
  return text;
}

}  // namespace

CDlgFolderProgress::CDlgFolderProgress(QWidget* owner)
    : ProgressDialog(owner, "Are you sure you want to stop the getting folder process.") {
  setWindowTitle("Folder Progress");
  DialogLayout layout(this);
  layout.SizeDialog(274, 78);
  statusText_ = layout.Place(new QLabel("Static"), 1080, 12, 18, 252, 8);
  progressBar_ = layout.Place(new QProgressBar, 1081, 7, 36, 260, 14);
  progressBar_->setRange(0, 100);
  progressBar_->setTextVisible(false);
  auto* ok = layout.Place(new QPushButton("OK"), 1, 100, 57, 50, 14);
  ok->hide();
  auto* cancel = layout.Place(new QPushButton("Cancel"), 2, 217, 57, 50, 14);
  cancel->setAutoDefault(false);  // Enter does nothing here
  connect(cancel, &QPushButton::clicked, this, &CDlgFolderProgress::reject);
}

int CDlgFolderProgress::PortNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  qint64 value = 0;
  // Digits beyond the int range saturate instead of wrapping.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = qMin<qint64>(value * 10 + (text[i].unicode() - u'0'), qint64(std::numeric_limits<int>::max()) + 1);
  if (negative) value = -value;
  return static_cast<int>(qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));
}

void CDlgFolderProgress::OnInitDialog() {
  progressBar_->setValue(0);
  timerId = startTimer(kTimerIntervalMs);
  statusText_->clear();
  ProgressDialog::OnInitDialog();
}

void CDlgFolderProgress::timerEvent(QTimerEvent*) {
  // A sign of activity, not a measure of the work.
  int position = progressBar_->value() + 1;
  progressBar_->setValue(position > 99 ? 1 : position);
}

void CDlgFolderProgress::SetWindowText(const QString& text) {
  QMetaObject::invokeMethod(this, [this, text] { statusText_->setText(text); }, Qt::QueuedConnection);
}

bool CDlgFolderProgress::Login(QString& errorText) {
  int portNumber = PortNumber(port);
  switch (loginMode) {
    case kModeDefault: return session->DefaultLogin(errorText, sendTree);
    case kModeOnline:
      return includeProxy == 1
                 ? session->ProxyLogin(userId, serverAddress, portNumber, password, errorText, sendTree)
                 : session->MainLogin(userId, serverAddress, portNumber, password, errorText, sendTree);
    case kModeCachingMailbox:
      return session->OfflineLogin(userId, password, cachingMailboxPath, errorText, sendTree);
    case kModeRemoteMailbox: return session->RemoteLogin(password, remoteMailboxPath, errorText, sendTree);
  }
  return false;  // Online Multiple has no login of its own
}

void CDlgFolderProgress::ThreadProc() {
  QString errorText;
  bool loggedIn = false;
  QStringList unreadFolders;
  {
    // A session busy with another request is not logged into again underneath it.
    auto lock = session->TryLockGroupWise();
    if (lock.owns_lock()) {
      session->setStatusLabel(this);
      loggedIn = Login(errorText);
      session->setStatusLabel(nullptr);
      unreadFolders = session->TakeUnreadFolders();
    }
  }
  if (!loggedIn) ShowMessage(errorText);
  if (!unreadFolders.isEmpty()) ShowMessage(UnreadFoldersText(unreadFolders));
}

void CDlgFolderProgress::OnWorkDone() {
  if (timerId > 0) killTimer(timerId);
  ProgressDialog::OnWorkDone();
}

}  // namespace reader
