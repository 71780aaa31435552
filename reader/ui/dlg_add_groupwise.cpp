/*
 * Builds the login dialog in dialog units and keeps its public members in step with its controls
 * through UpdateData, in either direction. The mode decides which radio is checked, which controls
 * are enabled and which fields OK requires, and a radio click only changes the mode. OK trims
 * every field and shows the trimmed text. While a required field is empty it shows a message and
 * stays open. A caller then reads the members or takes them once as a LoginRequest, which moves
 * the password out.
 */
#include "reader/ui/dlg_add_groupwise.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "platform/ui/dialog_service.h"
#include "reader/ui/dialog_layout.h"
#include "reader/ui/wellhead_app.h"

namespace reader {
namespace {

QRadioButton* PlainRadio(const QString& text) {
  auto* radio = new QRadioButton(text);
  // The dialog sets the check marks itself, from the mode.
  radio->setAutoExclusive(false);
  return radio;
}

QLineEdit* PathEdit() {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);  // paths come from their Browse buttons only
  return edit;
}

}  // namespace

CDlgAddGroupWise::CDlgAddGroupWise(QWidget* owner) : QDialog(owner) {
  setWindowTitle("Add Novell GroupWise");
  DialogLayout layout(this);
  layout.SizeDialog(355, 210);

  defaultRadio_ = layout.Place(PlainRadio("Default"), 1069, 7, 7, 39, 10);
  onlineRadio_ = layout.Place(PlainRadio("Online"), 1070, 7, 27, 36, 10);
  cachingRadio_ = layout.Place(PlainRadio("Caching Mailbox Path"), 1071, 7, 47, 84, 10);
  remoteRadio_ = layout.Place(PlainRadio("Remote Mailbox Path"), 1056, 7, 67, 83, 10);
  // Hidden, so the user cannot pick online multiple, yet it stays in the radio list and its mode
  // still enables the hidden file path controls.
  onlineMultipleRadio_ = layout.Place(PlainRadio("Online Multiple"), 1057, 205, 0, 62, 10);
  onlineMultipleRadio_->hide();

  includeProxyBox_ = layout.Place(new QCheckBox("Include Proxy"), 1072, 95, 27, 60, 10);
  cachingPathEdit_ = layout.Place(PathEdit(), 1073, 95, 47, 196, 14);
  auto* browseCaching = layout.Place(new QPushButton("Browse..."), 1074, 298, 47, 50, 14);
  remotePathEdit_ = layout.Place(PathEdit(), 1075, 95, 67, 196, 14);
  auto* browseRemote = layout.Place(new QPushButton("Browse..."), 1076, 298, 67, 50, 14);
  filePathEdit_ = layout.Place(PathEdit(), 1077, 200, 13, 50, 14);
  filePathEdit_->hide();
  auto* browseFile = layout.Place(new QPushButton("Browse..."), 1078, 298, 13, 50, 14);
  browseFile->hide();

  // lower() keeps the group box behind every sibling, so it never covers the labels and edits
  // inside its frame.
  layout.Place(new QGroupBox("GroupWise Server Details"), 0, 7, 92, 341, 85)->lower();
  auto* userIdLabel = layout.Place(new QLabel("User ID"), 1061, 32, 110, 25, 8);
  userIdEdit_ = layout.Place(new QLineEdit, 1065, 78, 107, 248, 14);
  auto* passwordLabel = layout.Place(new QLabel("Password"), 1062, 32, 131, 32, 8);
  passwordEdit_ = layout.Place(new QLineEdit, 1066, 78, 128, 248, 14);
  passwordEdit_->setEchoMode(QLineEdit::Password);
  auto* addressLabel = layout.Place(new QLabel("Address"), 1063, 32, 153, 27, 8);
  addressEdit_ = layout.Place(new QLineEdit, 1067, 78, 150, 98, 14);
  auto* portLabel = layout.Place(new QLabel("Port No."), 1064, 201, 153, 28, 8);
  portEdit_ = layout.Place(new QLineEdit, 1068, 233, 150, 93, 14);

  auto* ok = layout.Place(new QPushButton("OK"), 1, 237, 189, 50, 14);
  ok->setDefault(true);
  auto* cancel = layout.Place(new QPushButton("Cancel"), 2, 298, 189, 50, 14);
  // Cancel never takes Enter, so Enter reaches the default OK.
  cancel->setAutoDefault(false);

  // Every control that some mode may enable; UpdateModeControls disables all of them before it
  // enables the current mode's own.
  modeControls_ = {includeProxyBox_, cachingPathEdit_, browseCaching, remotePathEdit_, browseRemote,
                   filePathEdit_,    browseFile,       userIdLabel,   passwordLabel,   addressLabel,
                   portLabel,        userIdEdit_,      passwordEdit_, addressEdit_,    portEdit_};

  connect(defaultRadio_, &QRadioButton::clicked, this, &CDlgAddGroupWise::OnDefault);
  connect(onlineRadio_, &QRadioButton::clicked, this, &CDlgAddGroupWise::OnOnline);
  connect(cachingRadio_, &QRadioButton::clicked, this, &CDlgAddGroupWise::OnCachingMailboxPath);
  connect(remoteRadio_, &QRadioButton::clicked, this, &CDlgAddGroupWise::OnRemoteMailboxPath);
  connect(onlineMultipleRadio_, &QRadioButton::clicked, this, &CDlgAddGroupWise::OnOnlineMultiple);
  connect(browseCaching, &QPushButton::clicked, this, &CDlgAddGroupWise::OnBrowseCachingPath);
  connect(browseRemote, &QPushButton::clicked, this, &CDlgAddGroupWise::OnBrowseRemotePath);
  connect(browseFile, &QPushButton::clicked, this, &CDlgAddGroupWise::OnBrowseFilePath);
  connect(ok, &QPushButton::clicked, this, &CDlgAddGroupWise::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgAddGroupWise::reject);

  // The members' starting values reach the controls: the default mode with nothing filled in, so
  // Default is checked and every mode control is disabled.
  UpdateData(false);
  UpdateModeControls();
}

int CDlgAddGroupWise::DoModal() { return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL; }

// Each edit pairs with its member: true copies the edits' texts into the members, and false copies
// the members into the edits. The check box is kept as 0 or 1.
void CDlgAddGroupWise::UpdateData(bool saveAndValidate) {
  struct {
    QLineEdit* edit;
    QString* member;
  } fields[] = {{cachingPathEdit_, &cachingMailboxPath}, {remotePathEdit_, &remoteMailboxPath},
                {filePathEdit_, &filePath},              {userIdEdit_, &userId},
                {passwordEdit_, &password},              {addressEdit_, &serverAddress},
                {portEdit_, &port}};
  for (auto& field : fields) {
    if (saveAndValidate)
      *field.member = field.edit->text();
    else
      field.edit->setText(*field.member);
  }
  if (saveAndValidate)
    includeProxy = includeProxyBox_->isChecked() ? 1 : 0;
  else
    includeProxyBox_->setChecked(includeProxy != 0);
}

// std::exchange leaves password empty and the edit is cleared too, so afterwards neither the
// member nor the control still holds the password.
LoginRequest CDlgAddGroupWise::TakeRequest(int sendTree) {
  LoginRequest request{mode, includeProxy, sendTree, cachingMailboxPath, remoteMailboxPath, userId,
                       std::exchange(password, QString()), serverAddress, port};
  passwordEdit_->setText(QString());
  return request;
}

void CDlgAddGroupWise::UpdateModeControls() {
  QRadioButton* radios[] = {defaultRadio_, onlineRadio_, cachingRadio_, remoteRadio_, onlineMultipleRadio_};
  for (QRadioButton* radio : radios) radio->setChecked(false);
  for (QWidget* control : modeControls_) control->setEnabled(false);
  // A mode outside the five leaves no radio checked and every mode control disabled. radios[mode]
  // indexes by the mode's value, so the array's order must follow the mode constants.
  if (mode < kModeDefault || mode > kModeOnlineMultiple) return;
  radios[mode]->setChecked(true);

  QList<QWidget*> enabled;
  // Controls are found by the ctl names that DialogLayout::Place gave them. The default mode has
  // no case and enables nothing. Remote mailbox, for example, enables its path and Browse (1075,
  // 1076) and the password label and edit (1062, 1066).
  auto named = [this](int id) { return findChild<QWidget*>(QStringLiteral("ctl%1").arg(id)); };
  switch (mode) {
    case kModeOnline: enabled = {named(1072), named(1061), named(1065), named(1062), named(1066),
                                 named(1063), named(1067), named(1064), named(1068)}; break;
    case kModeCachingMailbox: enabled = {named(1073), named(1074), named(1061), named(1065), named(1062),
                                         named(1066)}; break;
    case kModeRemoteMailbox: enabled = {named(1075), named(1076), named(1062), named(1066)}; break;
    case kModeOnlineMultiple: enabled = {named(1077), named(1078)}; break;
  }
  for (QWidget* control : enabled) control->setEnabled(true);
}

void CDlgAddGroupWise::SetMode(int newMode) {
  mode = newMode;
  UpdateModeControls();
}

void CDlgAddGroupWise::OnDefault() { SetMode(kModeDefault); }
void CDlgAddGroupWise::OnOnline() { SetMode(kModeOnline); }
void CDlgAddGroupWise::OnCachingMailboxPath() { SetMode(kModeCachingMailbox); }
void CDlgAddGroupWise::OnRemoteMailboxPath() { SetMode(kModeRemoteMailbox); }
void CDlgAddGroupWise::OnOnlineMultiple() { SetMode(kModeOnlineMultiple); }

void CDlgAddGroupWise::OnBrowseCachingPath() { BrowseInto(cachingMailboxPath); }
void CDlgAddGroupWise::OnBrowseRemotePath() { BrowseInto(remoteMailboxPath); }
void CDlgAddGroupWise::OnBrowseFilePath() { BrowseInto(filePath); }

void CDlgAddGroupWise::BrowseInto(QString& member) {
  // The edits are saved first because UpdateData(false) below rewrites every edit from the members
  // and would lose any text typed since.
  UpdateData(true);
  std::optional<QString> picked = ui::Dialogs().BrowseForFolder({this, "Please Select The Folder", false});
  // No folder, or an empty one, leaves the member as it was.
  if (!picked || picked->isEmpty()) return;
  member = *picked;
  UpdateData(false);
}

// Checks run in the order listed and the first empty field wins. Online with a user ID but no
// password gives the password text, even when address and port are empty too. The default mode has
// no checks and always passes.
QString CDlgAddGroupWise::FirstMissingField() const {
  struct Check {
    const QString* field;
    const char* text;
  };
  QList<Check> checks;
  switch (mode) {
    case kModeOnline:
      checks = {{&userId, "User name must be required"},
                {&password, "User password must be required"},
                {&serverAddress, "User server address must be required"},
                {&port, "User port no. must be required"}};
      break;
    case kModeCachingMailbox:
      checks = {{&userId, "User name must be required"},
                {&password, "User password must be required"},
                {&cachingMailboxPath, "User mailbox path must be required"}};
      break;
    case kModeRemoteMailbox:
      checks = {{&password, "User password must be required"},
                {&remoteMailboxPath, "MailBox path must be required"}};
      break;
    case kModeOnlineMultiple: checks = {{&filePath, "File path must be required"}}; break;
  }
  for (const Check& check : checks)
    if (check.field->isEmpty()) return check.text;
  return {};
}

void CDlgAddGroupWise::accept() {
  UpdateData(true);
  // Fields are trimmed before the check, so a field of only spaces counts as empty.
  // UpdateData(false) then shows the trimmed texts.
  for (QString* field : {&cachingMailboxPath, &remoteMailboxPath, &filePath, &userId, &password, &serverAddress,
                         &port})
    *field = field->trimmed();
  UpdateData(false);
  QString missing = FirstMissingField();
  if (!missing.isEmpty()) {
    // Returning without QDialog::accept keeps the dialog open so the user can fill in the field.
    ShowMessage(missing);
    return;
  }
  UpdateData(true);
  QDialog::accept();
}

}  // namespace reader
