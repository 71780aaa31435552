/*
 * Builds the target page's controls in the constructor, fills the exchange type and Export In
 * lists when the dialog initialises, and switches which logon fields are enabled and shown as the
 * radio buttons and the type change. Next copies the controls into members, computes the target
 * kind, validates, and logs a fresh session on through one of three paths; a failure keeps the
 * wizard on the page. The profile list is reloaded on activation until a Next succeeds, and again
 * after Back. The password member is wiped after each Next and in the destructor.
 */
#include "operations/live/live_target_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "operations/live/live_export_sheet.h"
#include "operations/live/live_target_kind.h"
#include "operations/live/profile_list.h"
#include "operations/source/message_box.h"
#include "platform/ui/dialog_service.h"
#include "targets/live_exchange_session.h"

namespace {

// Gives a widget an object name of the form ctlN and returns it, so that members can be named
// inline in the initializer list.
template <typename Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(QStringLiteral("ctl%1").arg(id));
  return widget;
}

// Appended as an example to the validation messages that expect an address.
const QString kExampleAddress = QStringLiteral("user@example.com");

}  // namespace

// The members are initialised in declaration order. logonGrid_ is created without a parent and is
// owned by the mailbox layout once it is added there.
CExportInLiveExchangeTargetPage::CExportInLiveExchangeTargetPage(QWidget* parent)
    : ui::WizardPage(parent),
      session_(std::make_unique<CLiveExchangeSession>()),
      profileStoreRadio_(Named(new QRadioButton(QStringLiteral("Migrate in Existing Profile Default Store"), this), 1168)),
      selectedMailboxRadio_(Named(new QRadioButton(QStringLiteral("Migrate in Selected Mailbox "), this), 1169)),
      profileLabel_(Named(new QLabel(QStringLiteral("Select Profile"), this), 1181)),
      profileBox_(Named(new QComboBox(this), 1159)),
      newProfileButton_(Named(new QPushButton(QStringLiteral("New"), this), 1170)),
      removeProfileButton_(Named(new QPushButton(QStringLiteral("Remove"), this), 1171)),
      exchangeTypeLabel_(Named(new QLabel(QStringLiteral("Exchange Type"), this), 1182)),
      exchangeTypeBox_(Named(new QComboBox(this), 1172)),
      exchangeNameLabel_(Named(new QLabel(QStringLiteral("Exchnage Name"), this), 1183)),
      exchangeNameEdit_(Named(new QLineEdit(this), 1173)),
      mailboxUserLabel_(Named(new QLabel(QStringLiteral("Mailbox User"), this), 1174)),
      mailboxUserEdit_(Named(new QLineEdit(this), 1175)),
      userNameLabel_(Named(new QLabel(QStringLiteral("User Name"), this), 1176)),
      userNameEdit_(Named(new QLineEdit(this), 1177)),
      passwordLabel_(Named(new QLabel(QStringLiteral("Password"), this), 1178)),
      passwordEdit_(Named(new QLineEdit(this), 1179)),
      exportInLabel_(new QLabel(QStringLiteral("Export In"), this)),
      exportInBox_(Named(new QComboBox(this), 1180)),
      logonGrid_(new QGridLayout) {
  passwordEdit_->setEchoMode(QLineEdit::Password);
  auto* radios = new QButtonGroup(this);
  // The group makes the two radios exclusive and gives them the logon-choice constants as ids;
  // logonChoice_ is updated by the click handlers below, not by the group.
  radios->addButton(profileStoreRadio_, kLogonWithProfileStore);
  radios->addButton(selectedMailboxRadio_, kLogonWithSelectedMailbox);

  auto* profileBox = new QGroupBox(this);
  auto* profiles = new QHBoxLayout(profileBox);
  profiles->addWidget(profileLabel_);
  profiles->addWidget(profileBox_, 1);
  profiles->addWidget(newProfileButton_);
  profiles->addWidget(removeProfileButton_);

  auto* mailboxBox = new QGroupBox(this);
  auto* mailbox = new QVBoxLayout(mailboxBox);
  auto* type = new QHBoxLayout;
  type->addWidget(exchangeTypeLabel_);
  type->addWidget(exchangeTypeBox_, 1);
  mailbox->addLayout(type);
  // The live fields fill the grid's two rows here; LayoutHostedControls later puts the hosted
  // fields into the same cells.
  logonGrid_->addWidget(exchangeNameLabel_, 0, 0);
  logonGrid_->addWidget(exchangeNameEdit_, 0, 1);
  logonGrid_->addWidget(mailboxUserLabel_, 1, 0);
  logonGrid_->addWidget(mailboxUserEdit_, 1, 1);
  mailbox->addLayout(logonGrid_);

  auto* exportIn = new QHBoxLayout;
  exportIn->addWidget(exportInLabel_);
  exportIn->addWidget(exportInBox_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(profileStoreRadio_);
  layout->addWidget(profileBox);
  layout->addWidget(selectedMailboxRadio_);
  layout->addWidget(mailboxBox);
  layout->addLayout(exportIn);
  layout->addStretch(1);

  // These handlers are connected to clicked, so they run only for user clicks; setChecked in
  // OnInitDialog does not trigger them.
  connect(profileStoreRadio_, &QRadioButton::clicked, this, &CExportInLiveExchangeTargetPage::OnProfileStoreChoice);
  connect(selectedMailboxRadio_, &QRadioButton::clicked, this,
          &CExportInLiveExchangeTargetPage::OnSelectedMailboxChoice);
  connect(newProfileButton_, &QPushButton::clicked, this, &CExportInLiveExchangeTargetPage::OnNewProfile);
  connect(removeProfileButton_, &QPushButton::clicked, this, &CExportInLiveExchangeTargetPage::OnRemoveProfile);
}

CExportInLiveExchangeTargetPage::~CExportInLiveExchangeTargetPage() { ui::WipeSecret(password_); }

void CExportInLiveExchangeTargetPage::LogoffSession() { session_->Logoff(); }

bool CExportInLiveExchangeTargetPage::IsHosted() const { return exchangeTypeBox_->currentIndex() == kHostedExchange; }

quintptr CExportInLiveExchangeTargetPage::ParentWindow() const { return window()->winId(); }

void CExportInLiveExchangeTargetPage::OnInitDialog() {
  (logonChoice_ == kLogonWithProfileStore ? profileStoreRadio_ : selectedMailboxRadio_)->setChecked(true);
  // The type list is filled here, before its index is set, so that the positions kLiveExchange and
  // kHostedExchange exist.
  exchangeTypeBox_->addItem(QStringLiteral("Live Exchange"));
  exchangeTypeBox_->addItem(QStringLiteral("Hosted Exchange\\Office 365"));
  const auto* sheet = dynamic_cast<const CExportInLiveExchangeSheet*>(Sheet());
  // The kind's offset from its range's first kind becomes the Export In position, e.g.
  // kExchangeMailbox gives position 0. A kind in neither range fills no Export In list and leaves
  // the type at its first entry.
  const int kind = sheet ? sheet->TargetKind() : 0;
  if (kind >= CLiveExchangeSession::kExchangeMailbox && kind <= CLiveExchangeSession::kExchangeArchive) {
    FillLiveExportInChoices(kind - CLiveExchangeSession::kExchangeMailbox);
    exchangeTypeBox_->setCurrentIndex(kLiveExchange);
  } else if (kind >= CLiveExchangeSession::kHostedMailbox && kind <= CLiveExchangeSession::kHostedArchive) {
    FillHostedExportInChoices(kind - CLiveExchangeSession::kHostedMailbox);
    exchangeTypeBox_->setCurrentIndex(kHostedExchange);
  }
  // Connected only now, so that the selection above fills nothing twice.
  connect(exchangeTypeBox_, &QComboBox::currentIndexChanged, this, &CExportInLiveExchangeTargetPage::OnExchangeTypeChange);
  UpdateControls(kLogonWithSelectedMailbox, kLogonWithProfileStore);
  // This moves the hosted fields into the live fields' cells; ShowLogonControls, called just
  // before, has already hidden whichever group is not in use.
  LayoutHostedControls();
}

void CExportInLiveExchangeTargetPage::LayoutHostedControls() {
  // Each hosted control takes the cell of its live counterpart; one group is shown at a time.
  logonGrid_->addWidget(userNameLabel_, 0, 0);
  logonGrid_->addWidget(userNameEdit_, 0, 1);
  logonGrid_->addWidget(passwordLabel_, 1, 0);
  logonGrid_->addWidget(passwordEdit_, 1, 1);
}

void CExportInLiveExchangeTargetPage::FillLiveExportInChoices(int position) {
  // The list is cleared first, so a change of type replaces the three entries rather than adding
  // to them. The positions match LiveTargetKind: 0 mailbox, 1 public folders, 2 archive.
  exportInBox_->clear();
  exportInBox_->addItems({QStringLiteral("Live Exchange Mailbox"), QStringLiteral("Live Exchange Public Folder"),
                          QStringLiteral("Live Exchange Archive Mailbox")});
  exportInBox_->setCurrentIndex(position);
}

void CExportInLiveExchangeTargetPage::FillHostedExportInChoices(int position) {
  // The same positions as the live list, so LiveTargetKind reads either list the same way.
  exportInBox_->clear();
  exportInBox_->addItems({QStringLiteral("Office 365 Mailbox"), QStringLiteral("Office 365 Public Folder"),
                          QStringLiteral("Office 365 Archive mailbox")});
  exportInBox_->setCurrentIndex(position);
}

// Both group lists give label and edit for each grid row in turn, matching the cells used in the
// constructor and in LayoutHostedControls.
QList<QWidget*> CExportInLiveExchangeTargetPage::LiveGroup() const {
  return {exchangeNameLabel_, exchangeNameEdit_, mailboxUserLabel_, mailboxUserEdit_};
}

QList<QWidget*> CExportInLiveExchangeTargetPage::HostedGroup() const {
  return {userNameLabel_, userNameEdit_, passwordLabel_, passwordEdit_};
}

void CExportInLiveExchangeTargetPage::EnableLogonControls(bool liveEnabled, bool hostedEnabled) {
  for (QWidget* control : LiveGroup()) control->setEnabled(liveEnabled);
  for (QWidget* control : HostedGroup()) control->setEnabled(hostedEnabled);
}

void CExportInLiveExchangeTargetPage::ShowLogonControls(bool liveShown, bool hostedShown) {
  for (QWidget* control : LiveGroup()) control->setVisible(liveShown);
  for (QWidget* control : HostedGroup()) control->setVisible(hostedShown);
}

void CExportInLiveExchangeTargetPage::UpdateControls(int logonChoice, int notLogonChoice) {
  // The profile controls follow the second argument and the exchange controls the first. The radio
  // handlers pass the two constants in opposite order, so the profile store (0, 1) enables the
  // profile controls and disables the type list.
  for (QWidget* control : QList<QWidget*>{profileLabel_, profileBox_, newProfileButton_, removeProfileButton_})
    control->setEnabled(notLogonChoice != 0);
  exchangeTypeLabel_->setEnabled(logonChoice != 0);
  exchangeTypeBox_->setEnabled(logonChoice != 0);
  const bool hosted = IsHosted();
  EnableLogonControls(logonChoice != 0 && !hosted, logonChoice != 0 && hosted);
  // Visibility follows only the type, while enabling also needs the selected-mailbox choice, so
  // under the profile-store choice one group is shown but disabled.
  ShowLogonControls(!hosted, hosted);
}

void CExportInLiveExchangeTargetPage::OnProfileStoreChoice() {
  logonChoice_ = kLogonWithProfileStore;
  UpdateControls(kLogonWithProfileStore, kLogonWithSelectedMailbox);
}

void CExportInLiveExchangeTargetPage::OnSelectedMailboxChoice() {
  logonChoice_ = kLogonWithSelectedMailbox;
  UpdateControls(kLogonWithSelectedMailbox, kLogonWithProfileStore);
}

void CExportInLiveExchangeTargetPage::OnExchangeTypeChange() {
  const bool hosted = IsHosted();
  // A change of type resets Export In to its first entry, the mailbox, and enables the fields by
  // type alone, without looking at the logon choice.
  if (hosted)
    FillHostedExportInChoices(0);
  else
    FillLiveExportInChoices(0);
  EnableLogonControls(!hosted, hosted);
  ShowLogonControls(!hosted, hosted);
}

void CExportInLiveExchangeTargetPage::OnSetActive() {
  // refreshProfiles_ starts true and is cleared only by a successful Next, so the list is read on
  // first entry and after Back, while a return from the next page keeps the list and its
  // selection.
  if (refreshProfiles_) ReloadProfileCombo(*profileBox_);
}

int CExportInLiveExchangeTargetPage::OnWizardBack() {
  // Leaving backwards marks the list stale, so it is read again on the next entry; returning 0
  // lets the move happen.
  refreshProfiles_ = true;
  return 0;
}

void CExportInLiveExchangeTargetPage::OnNewProfile() { NewProfileInCombo(*profileBox_, *this); }

void CExportInLiveExchangeTargetPage::OnRemoveProfile() { RemoveProfileInCombo(*profileBox_, *this); }

void CExportInLiveExchangeTargetPage::DoDataExchange() {
  // The choice is read from the radio, so the member matches what is checked even if no click
  // handler ran.
  logonChoice_ = profileStoreRadio_->isChecked() ? kLogonWithProfileStore : kLogonWithSelectedMailbox;
  userName_ = userNameEdit_->text();
  // The old password is wiped before the member takes the new text, rather than being simply
  // dropped.
  ui::WipeSecret(password_);
  password_ = passwordEdit_->text();
  exchangeName_ = exchangeNameEdit_->text();
  mailboxUser_ = mailboxUserEdit_->text();
}

QString CExportInLiveExchangeTargetPage::ValidationMessage() const {
  const QString example = QStringLiteral(".(for examlple: ") + kExampleAddress + QStringLiteral(")");
  const QChar at(u'@');
  // The checks stop at the first failure. The profile-store choice needs only a selected profile;
  // for example, a hosted user name "alice" without "@" gets the user-name message with the
  // example appended.
  if (logonChoice_ == kLogonWithProfileStore) {
    if (profileBox_->currentText().isEmpty()) return QStringLiteral("Please select a profile name from combo box.");
    return {};
  }
  if (IsHosted()) {
    if (userName_.isEmpty()) return QStringLiteral("Please enter hosted user name");
    if (!userName_.contains(at)) return QStringLiteral("Please enter hosted user name") + example;
    if (password_.isEmpty()) return QStringLiteral("Please enter user password");
    return {};
  }
  if (exchangeName_.isEmpty()) return QStringLiteral("Please enter exchange name");
  if (mailboxUser_.isEmpty()) return QStringLiteral("Please enter user logon name") + example;
  if (!mailboxUser_.contains(at)) return QStringLiteral("Please enter user name") + example;
  return {};
}

int CExportInLiveExchangeTargetPage::OnWizardNext() {
  // The old session goes first: it is logged off before another logs on.
  session_.reset();
  session_ = std::make_unique<CLiveExchangeSession>();
  DoDataExchange();
  // The kind is set before validation, so even a refused Next leaves the new session with the
  // current choices; selected mailbox, hosted and Export In position 1 give kHostedPublicFolders.
  session_->SetTargetKind(LiveTargetKind(logonChoice_, IsHosted(), exportInBox_->currentIndex()));
  const QString problem = ValidationMessage();
  bool loggedOn = false;
  // A validation message stops the page before any logon, and loggedOn stays false.
  if (!problem.isEmpty())
    ShowMessage(this, problem);
  else if (logonChoice_ == kLogonWithProfileStore)
    loggedOn = LogonWithProfile();
  else if (IsHosted())
    loggedOn = LogonWithHostedMailbox();
  else
    loggedOn = LogonWithMailbox();
  // The session does not keep the password, nor does the page once it has served.
  ui::WipeSecret(password_);
  // refreshProfiles_ is cleared only on success, so after a failed logon the list is still
  // reloaded on the next entry.
  if (!loggedOn) return ui::kWizardStay;
  refreshProfiles_ = false;
  return 0;
}

void CExportInLiveExchangeTargetPage::ShowLogonFailure(const QString& errorText, const QString& fallback) {
  ShowMessage(this, errorText.isEmpty() ? fallback : errorText);
}

bool CExportInLiveExchangeTargetPage::LogonWithProfile() {
  const QString profileName = profileBox_->currentText();
  // Repeats the validation check, so a direct call with no profile fails without a logon attempt
  // or a message.
  if (profileName.isEmpty()) return false;
  QString errorText;
  // The window id of the page's top-level window is passed as the parent for the logon.
  if (session_->LogonProfile(profileName, errorText, ParentWindow())) return true;
  ShowLogonFailure(errorText, QStringLiteral("Selected profile could not be login. Please verify the profile and "
                                             "properly configure in Outlook."));
  return false;
}

bool CExportInLiveExchangeTargetPage::LogonWithMailbox() {
  // The same guard as in validation: empty fields fail with no logon attempt and no message.
  if (exchangeName_.isEmpty() || mailboxUser_.isEmpty()) return false;
  QString errorText;
  if (session_->LogonMailbox(exchangeName_, mailboxUser_, errorText, ParentWindow())) return true;
  ShowLogonFailure(errorText, QStringLiteral("Can not logon selected mailbox."));
  return false;
}

bool CExportInLiveExchangeTargetPage::LogonWithHostedMailbox() {
  // The same guard for the hosted fields: empty fields fail without a logon or a message.
  if (userName_.isEmpty() || password_.isEmpty()) return false;
  QString errorText;
  // The logon's texts never hold the password, so they are shown as they are: the password's
  // letters may well occur in the user's or the server's name.
  if (session_->LogonHostedMailbox(userName_, userName_, password_, errorText, ParentWindow())) return true;
  ShowLogonFailure(errorText, QStringLiteral("Can not logon selected Hosted mailbox."));
  return false;
}
