/*
 * The multiple-mailbox wizard's logon page. The user either picks an existing profile or chooses a
 * server and mailbox from the target page's active directory. OnSetActive reloads the lists only
 * while refresh_ is set. Next copies the choices into members, checks them, then logs on through a
 * fresh session that the target page replaces. Only a successful logon clears refresh_; Back sets
 * it again.
 */
#include "operations/multi/multi_profile_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "operations/source/message_box.h"
#include "operations/multi/multi_sheet.h"
#include "operations/multi/multi_target_page.h"
#include "operations/live/profile_list.h"
#include "operations/multi/profile_logon.h"

CExportMultipleMailboxInLiveProfilePage::CExportMultipleMailboxInLiveProfilePage(QWidget* parent)
    : ui::WizardPage(parent) {}

void CExportMultipleMailboxInLiveProfilePage::OnInitDialog() {
  auto* grid = new QGridLayout(this);
  existingRadio_ = new QRadioButton(QStringLiteral("Select Existing Profile For Migration"), this);
  existingRadio_->setObjectName(QStringLiteral("ctl1168"));
  newRadio_ = new QRadioButton(QStringLiteral("Create New Profile For Migration"), this);
  newRadio_->setObjectName(QStringLiteral("ctl1169"));
  (logonChoice_ == kExistingProfile ? existingRadio_ : newRadio_)->setChecked(true);
  connect(existingRadio_, &QRadioButton::clicked, this, &CExportMultipleMailboxInLiveProfilePage::OnExistingProfileChoice);
  connect(newRadio_, &QRadioButton::clicked, this, &CExportMultipleMailboxInLiveProfilePage::OnNewProfileChoice);

  auto* profileLabel = new QLabel(QStringLiteral("Select Profile"), this);
  profileLabel->setObjectName(QStringLiteral("ctl1181"));
  profileCombo_ = new QComboBox(this);
  profileCombo_->setObjectName(QStringLiteral("ctl1159"));
  auto* newButton = new QPushButton(QStringLiteral("New"), this);
  newButton->setObjectName(QStringLiteral("ctl1170"));
  auto* removeButton = new QPushButton(QStringLiteral("Remove"), this);
  removeButton->setObjectName(QStringLiteral("ctl1171"));
  connect(newButton, &QPushButton::clicked, this, &CExportMultipleMailboxInLiveProfilePage::OnNewProfile);
  connect(removeButton, &QPushButton::clicked, this, &CExportMultipleMailboxInLiveProfilePage::OnRemoveProfile);
  auto* serverLabel = new QLabel(QStringLiteral("Exchnage Name"), this);
  serverLabel->setObjectName(QStringLiteral("ctl1183"));
  serverCombo_ = new QComboBox(this);
  serverCombo_->setObjectName(QStringLiteral("ctl1192"));
  connect(serverCombo_, &QComboBox::activated, this, &CExportMultipleMailboxInLiveProfilePage::FillMailboxCombo);
  auto* mailboxLabel = new QLabel(QStringLiteral("Mailbox"), this);
  mailboxLabel->setObjectName(QStringLiteral("ctl1174"));
  mailboxCombo_ = new QComboBox(this);
  mailboxCombo_->setObjectName(QStringLiteral("ctl1193"));
  hostedCheck_ = new QCheckBox(QStringLiteral("Is Hosted Exchange"), this);
  hostedCheck_->setObjectName(QStringLiteral("ctl1194"));

  grid->addWidget(existingRadio_, 0, 0, 1, 2);
  grid->addWidget(profileLabel, 1, 0);
  grid->addWidget(profileCombo_, 1, 1);
  grid->addWidget(newButton, 1, 2);
  grid->addWidget(removeButton, 1, 3);
  grid->addWidget(newRadio_, 2, 0, 1, 2);
  grid->addWidget(serverLabel, 3, 0);
  grid->addWidget(serverCombo_, 3, 1);
  grid->addWidget(mailboxLabel, 4, 0);
  grid->addWidget(mailboxCombo_, 4, 1);
  grid->addWidget(hostedCheck_, 5, 1);
  grid->setRowStretch(6, 1);
  profileGroup_ = {profileLabel, profileCombo_, newButton, removeButton};
  mailboxGroup_ = {serverLabel, mailboxLabel, serverCombo_, mailboxCombo_, hostedCheck_};
  // The starting enabled state is fixed and does not depend on which radio was checked above.
  EnableControls(false, true);
}

void CExportMultipleMailboxInLiveProfilePage::EnableControls(bool profileGroup, bool mailboxGroup) {
  for (QWidget* widget : profileGroup_) widget->setEnabled(profileGroup);
  for (QWidget* widget : mailboxGroup_) widget->setEnabled(mailboxGroup);
}

void CExportMultipleMailboxInLiveProfilePage::OnSetActive() {
  Sheet()->PostWizardButtons(ui::kWizardBack | ui::kWizardNext);
  if (!refresh_) return;
  ReloadProfileCombo(*profileCombo_);
  auto* targetPage = TargetPageOf(*this);
  // The directory pointer is read again each refresh, because the target page may have replaced it
  // since the last visit.
  directory_ = targetPage ? targetPage->ActiveDirectoryAddress() : nullptr;
  serverCombo_->clear();
  if (ExchangeList* directory = Directory()) {
    for (const auto& server : *directory)
      if (server) serverCombo_->addItem(server->name);
  }
  // An empty list leaves no current server, so FillMailboxCombo then clears the mailboxes and
  // stops.
  serverCombo_->setCurrentIndex(serverCombo_->count() ? 0 : -1);
  FillMailboxCombo();
}

// Only the first server with that exact name fills the list. An unknown or empty name leaves it
// empty.
void CExportMultipleMailboxInLiveProfilePage::FillMailboxCombo() {
  mailboxCombo_->clear();
  const QString serverName = serverCombo_->currentText();
  ExchangeList* directory = Directory();
  if (!directory || serverName.isEmpty()) return;
  for (const auto& server : *directory) {
    if (!server || server->name != serverName) continue;
    if (server->mailboxes) {
      for (const auto& mailbox : *server->mailboxes)
        if (mailbox) mailboxCombo_->addItem(mailbox->field[ST_MAILBOX_DETAIL::kDisplayName]);
    }
    break;
  }
  mailboxCombo_->setCurrentIndex(mailboxCombo_->count() ? 0 : -1);
}

int CExportMultipleMailboxInLiveProfilePage::OnWizardBack() {
  refresh_ = true;
  return 0;
}

int CExportMultipleMailboxInLiveProfilePage::OnWizardNext() {
  logonChoice_ = existingRadio_->isChecked() ? kExistingProfile : kNewProfile;
  profileName_ = profileCombo_->currentText();
  serverName_ = serverCombo_->currentText();
  mailboxName_ = mailboxCombo_->currentText();
  QString message;
  // When both are empty the mailbox message wins, since it is assigned last.
  if (logonChoice_ == kNewProfile) {
    if (serverName_.isEmpty()) message = QStringLiteral("Please Select a Exchange Name");
    if (mailboxName_.isEmpty()) message = QStringLiteral("Please Select a Mailbox Name");
  } else if (profileName_.isEmpty()) {
    message = QStringLiteral("Please Select a profile");
  }
  if (!message.isEmpty()) {
    ShowMessage(this, message);
    return ui::kWizardStay;
  }
  // Logon failures show their own message, so the page just stays.
  const bool loggedOn = logonChoice_ == kNewProfile ? LogonWithMailbox() : LogonWithProfile();
  if (!loggedOn) return ui::kWizardStay;
  refresh_ = false;
  return 0;
}

bool CExportMultipleMailboxInLiveProfilePage::LogonWithProfile() {
  auto* targetPage = TargetPageOf(*this);
  if (profileName_.isEmpty() || !targetPage) return false;
  // ReplaceTargetSession's result is dereferenced without a check.
  return LogonOnlineProfile(*targetPage->ReplaceTargetSession(), profileName_, *this);
}

bool CExportMultipleMailboxInLiveProfilePage::LogonWithMailbox() {
  auto* targetPage = TargetPageOf(*this);
  if (profileName_.isEmpty() || serverName_.isEmpty() || mailboxName_.isEmpty() || !targetPage) return false;
  CLiveExchangeSession* session = targetPage->ReplaceTargetSession();
  QString errorText;
  // An empty error text from the session falls back to a generic message.
  const bool loggedOn = session->LogonMailbox(serverName_, mailboxName_, errorText, winId());
  if (!loggedOn) ShowMessage(this, errorText.isEmpty() ? QStringLiteral("Can not logon selected mailbox.") : errorText);
  return loggedOn;
}

void CExportMultipleMailboxInLiveProfilePage::OnNewProfile() { NewProfileInCombo(*profileCombo_, *this); }

void CExportMultipleMailboxInLiveProfilePage::OnRemoveProfile() { RemoveProfileInCombo(*profileCombo_, *this); }
