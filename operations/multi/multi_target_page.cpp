/*
 * Lists the target mailboxes either by logging on an Outlook profile or by querying the directory
 * service with a domain, a user and a password. OnInitDialog builds two control groups, which the
 * radio buttons enable one at a time. OnWizardNext copies the controls into fields and checks
 * them, then fills the matching directory and moves the sheet itself: to the profile page on the
 * directory path, or to the mapping page on the profile path. Before either directory is refilled,
 * the mapping page is told to forget its targets. The session, both directories and the library
 * helper belong to the page and are released in the destructor.
 */
#include "operations/multi/multi_target_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "operations/source/message_box.h"
#include "operations/multi/mailbox_lookups.h"
#include "operations/multi/multi_mapping_page.h"
#include "operations/multi/multi_profile_page.h"
#include "operations/multi/multi_sheet.h"
#include "operations/live/profile_list.h"
#include "platform/ui/dialog_service.h"
#include "operations/multi/profile_logon.h"

namespace {

// Sets the object name and returns the same widget, so a label can be created and named in one
// expression.
QWidget* Named(QWidget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

CExportMultipleMailboxInLiveTargetPage::CExportMultipleMailboxInLiveTargetPage(const QString& adsiLibraryPath,
                                                                               QWidget* parent)
    : ui::WizardPage(parent),
      session_(std::make_unique<CLiveExchangeSession>()),
      adsi_(adsiLibraryPath.isEmpty() ? CAdsiHelper() : CAdsiHelper(adsiLibraryPath)) {
  adsi_.ReleasePointer(&libraryDirectory_);
}

// The session is reset first, before the library directory is released and the profile directory
// deleted; the stored password is then passed to WipeSecret.
CExportMultipleMailboxInLiveTargetPage::~CExportMultipleMailboxInLiveTargetPage() {
  session_.reset();
  adsi_.ReleasePointer(&libraryDirectory_);
  DeleteExchangeList(&profileDirectory_);
  ui::WipeSecret(password_);
}

void CExportMultipleMailboxInLiveTargetPage::OnInitDialog() {
  auto* layout = new QVBoxLayout(this);
  profileRadio_ = new QRadioButton(QStringLiteral("Get Live Mailboxes Using Profile"), this);
  directoryRadio_ = new QRadioButton(QStringLiteral("Get All Mailbox From AD"), this);
  profileRadio_->setObjectName(QStringLiteral("ctl1168"));
  directoryRadio_->setObjectName(QStringLiteral("ctl1184"));
  (sourceChoice_ == kFromDirectory ? directoryRadio_ : profileRadio_)->setChecked(true);
  connect(profileRadio_, &QRadioButton::clicked, this, &CExportMultipleMailboxInLiveTargetPage::OnProfileChoice);
  connect(directoryRadio_, &QRadioButton::clicked, this, &CExportMultipleMailboxInLiveTargetPage::OnDirectoryChoice);

  auto* profileBox = new QGroupBox(this);
  auto* profileGrid = new QGridLayout(profileBox);
  auto* profileLabel = Named(new QLabel(QStringLiteral("Select Profile"), profileBox), "ctl1181");
  profileCombo_ = new QComboBox(profileBox);
  profileCombo_->setObjectName(QStringLiteral("ctl1159"));
  auto* listingLabel = Named(new QLabel(QStringLiteral("Get Mailboxes"), profileBox), "ctl1197");
  listingCombo_ = new QComboBox(profileBox);
  listingCombo_->setObjectName(QStringLiteral("ctl1185"));
  // The entries' order must match ListingChoice, because ReadValues stores currentIndex as
  // listingChoice_: 0 is the address book, 1 the server listing, 2 the stores listing.
  listingCombo_->addItems({QStringLiteral("Get GAL Mailboxes"), QStringLiteral("Get Mailbox Table"),
                           QStringLiteral("Get Delegate Mailboxes")});
  listingCombo_->setCurrentIndex(kAddressBookListing);
  refreshButton_ = new QPushButton(QStringLiteral("Refresh"), profileBox);
  refreshButton_->setObjectName(QStringLiteral("ctl1191"));
  connect(refreshButton_, &QPushButton::clicked, this, &CExportMultipleMailboxInLiveTargetPage::OnRefresh);
  profileGrid->addWidget(profileLabel, 0, 0);
  profileGrid->addWidget(profileCombo_, 0, 1);
  profileGrid->addWidget(refreshButton_, 0, 2);
  profileGrid->addWidget(listingLabel, 1, 0);
  profileGrid->addWidget(listingCombo_, 1, 1);
  // These widget lists are what EnableSourceControls switches on and off together.
  profileGroup_ = {profileLabel, profileCombo_, listingLabel, listingCombo_, refreshButton_};

  auto* directoryBox = new QGroupBox(this);
  auto* directoryGrid = new QGridLayout(directoryBox);
  auto* domainLabel = Named(new QLabel(QStringLiteral("Domain Name"), directoryBox), "ctl1186");
  domainEdit_ = new QLineEdit(directoryBox);
  domainEdit_->setObjectName(QStringLiteral("ctl1187"));
  auto* userLabel = Named(new QLabel(QStringLiteral("User Name"), directoryBox), "ctl1188");
  userNameEdit_ = new QLineEdit(directoryBox);
  userNameEdit_->setObjectName(QStringLiteral("ctl1189"));
  auto* passwordLabel = Named(new QLabel(QStringLiteral("Password"), directoryBox), "ctl1190");
  passwordEdit_ = new QLineEdit(directoryBox);
  passwordEdit_->setObjectName(QStringLiteral("ctl1066"));
  passwordEdit_->setEchoMode(QLineEdit::Password);
  directoryGrid->addWidget(domainLabel, 0, 0);
  directoryGrid->addWidget(domainEdit_, 0, 1);
  directoryGrid->addWidget(userLabel, 1, 0);
  directoryGrid->addWidget(userNameEdit_, 1, 1);
  directoryGrid->addWidget(passwordLabel, 2, 0);
  directoryGrid->addWidget(passwordEdit_, 2, 1);
  directoryGroup_ = {domainLabel, domainEdit_, userLabel, userNameEdit_, passwordLabel, passwordEdit_};

  layout->addWidget(profileRadio_);
  layout->addWidget(profileBox);
  layout->addWidget(directoryRadio_);
  layout->addWidget(directoryBox);
  layout->addStretch(1);
  // The profile group starts enabled and the directory group disabled, whichever radio is checked.
  EnableSourceControls(true, false);
}

void CExportMultipleMailboxInLiveTargetPage::EnableSourceControls(bool profileGroup, bool directoryGroup) {
  for (QWidget* widget : profileGroup_) widget->setEnabled(profileGroup);
  for (QWidget* widget : directoryGroup_) widget->setEnabled(directoryGroup);
}

void CExportMultipleMailboxInLiveTargetPage::OnSetActive() {
  // The profile list is reloaded on the first activation and after Back. After a successful Next
  // sets refreshProfiles_ to false, returning to the page keeps the current list.
  if (refreshProfiles_) ReloadProfileCombo(*profileCombo_);
  Sheet()->PostWizardButtons(ui::kWizardBack | ui::kWizardNext);
}

void CExportMultipleMailboxInLiveTargetPage::OnRefresh() { ReloadProfileCombo(*profileCombo_); }

int CExportMultipleMailboxInLiveTargetPage::OnWizardBack() {
  refreshProfiles_ = true;
  return 0;
}

void CExportMultipleMailboxInLiveTargetPage::ReadValues() {
  sourceChoice_ = directoryRadio_->isChecked() ? kFromDirectory : kFromProfile;
  profileName_ = profileCombo_->currentText();
  listingChoice_ = listingCombo_->currentIndex();
  domain_ = domainEdit_->text();
  userName_ = userNameEdit_->text();
  // The previous password goes through WipeSecret before the field's new text replaces it.
  ui::WipeSecret(password_);
  password_ = passwordEdit_->text();
}

int CExportMultipleMailboxInLiveTargetPage::OnWizardNext() {
  ReadValues();
  QString message;
  // On the directory path the domain, the user and the password are checked in that order, and
  // only the first empty one is reported. The profile path needs only a profile name.
  if (sourceChoice_ == kFromDirectory) {
    if (domain_.isEmpty())
      message = QStringLiteral("Please Enter Domain Name");
    else if (userName_.isEmpty())
      message = QStringLiteral("Please enter user logon name.(for examlple: administrator@example.com)");
    else if (password_.isEmpty())
      message = QStringLiteral("Please Enter Password");
  } else if (profileName_.isEmpty()) {
    message = QStringLiteral("Please Select a profile");
  }
  if (!message.isEmpty()) {
    ShowMessage(this, message);
    return ui::kWizardStay;
  }
  bool listed = false;
  if (sourceChoice_ == kFromDirectory) {
    listed = LoadMailboxesFromDirectory();
  } else {
    // The mapping page drops its records before the profile directory is deleted and created anew,
    // so it holds nothing from the freed list.
    ForgetMappedTargets();
    DeleteExchangeList(&profileDirectory_);
    NewExchangeList(&profileDirectory_);
    listed = LoadMailboxesFromProfile();
  }
  // The password has served its listing.
  ui::WipeSecret(password_);
  // A failed listing keeps the page, and refreshProfiles_ stays as it was.
  if (!listed) return ui::kWizardStay;
  refreshProfiles_ = false;
  // After a successful listing, the mapping page is told to refresh.
  if (auto* mapping = MappingPageOf(*this))
    mapping->SetRefresh(true);
  // The page moves the sheet itself and returns kWizardStay, so the sheet does not also advance on
  // its own.
  if (sourceChoice_ == kFromDirectory)
    Sheet()->SetActivePage(ProfilePageOf(*this));
  else
    Sheet()->SetActivePage(MappingPageOf(*this));
  return ui::kWizardStay;
}

CLiveExchangeSession* CExportMultipleMailboxInLiveTargetPage::ReplaceTargetSession() {
  // Assigning a new unique_ptr deletes the old session; a pointer taken earlier from Session() no
  // longer points to a live session.
  session_ = std::make_unique<CLiveExchangeSession>();
  return session_.get();
}

void CExportMultipleMailboxInLiveTargetPage::ForgetMappedTargets() {
  if (!Sheet()) return;
  if (auto* mapping = MappingPageOf(*this))
    mapping->ForgetTargets();
}

bool CExportMultipleMailboxInLiveTargetPage::LoadMailboxesFromProfile() {
  if (profileName_.isEmpty()) return false;
  CLiveExchangeSession* session = ReplaceTargetSession();
  // LogonOnlineProfile has already shown its message when it fails, so nothing more is shown here.
  if (!LogonOnlineProfile(*session, profileName_, *this)) return false;
  QString errorText;
  bool listed = false;
  // listingChoice_ is the combo index. A value outside the three cases leaves listed false and
  // errorText empty, so no message appears.
  switch (listingChoice_) {
    case kAddressBookListing: listed = session->ListMailboxesFromAddressBook(errorText, &profileDirectory_); break;
    case kServerListing: listed = session->ListMailboxesFromServer(&profileDirectory_, errorText); break;
    case kStoresListing: listed = session->ListMailboxesFromStores(&profileDirectory_, errorText); break;
  }
  // A failed listing with an empty error text fails without any message.
  if (!listed && !errorText.isEmpty()) ShowMessage(this, errorText);
  return listed;
}

bool CExportMultipleMailboxInLiveTargetPage::LoadMailboxesFromDirectory() {
  QString errorText;
  bool result = true;
  ForgetMappedTargets();
  // Any previous library directory is released before GetExchangeName fills libraryDirectory_
  // again.
  adsi_.ReleasePointer(&libraryDirectory_);
  int status = adsi_.GetExchangeName(errorText, domain_, userName_, password_, &libraryDirectory_);
  // Each non-null server record gets its mailbox names filled through the library. If the library
  // is not loaded, its load error replaces errorText and status is set to 1.
  if (libraryDirectory_) {
    for (const auto& server : *libraryDirectory_) {
      if (!server) continue;
      if (adsi_.IsLoaded()) {
        status = adsi_.FillExchangeMailboxsName(errorText, server.get());
      } else {
        errorText = adsi_.LoadError();
        status = 1;
      }
    }
  }
  // A nonzero status shows errorText and fails the listing; the connection is closed in both
  // cases.
  if (status != 0) {
    ShowMessage(this, errorText);
    result = false;
  }
  adsi_.CloseConnection();
  return result;
}

ST_EXCHANGE* CExportMultipleMailboxInLiveTargetPage::FindTargetServer() {
  // The server name is looked up in whichever directory ActiveDirectory picks, so the result
  // follows sourceChoice_ as of the last ReadValues.
  if (!session_) return nullptr;
  return FindExchangeByName(ActiveDirectory(), session_->GetExchangeServerName());
}
