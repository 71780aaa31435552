// The multiple-mailbox wizard's target page: where the target mailboxes are listed from, through
// an Outlook profile (the global address list, the server's mailbox table or the profile's
// stores) or from the directory service through its library. The page owns the live session
// the later pages use and both mailbox directories.
#pragma once

#include <QString>
#include <memory>

#include "platform/ui/wizard_sheet.h"
#include "targets/adsi_helper.h"
#include "targets/live_exchange_session.h"
#include "targets/mailbox_directory.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CExportMultipleMailboxInLiveTargetPage : public ui::WizardPage {
  Q_OBJECT

 public:
  enum SourceChoice { kFromProfile = 0, kFromDirectory = 1 };
  enum ListingChoice { kAddressBookListing = 0, kServerListing = 1, kStoresListing = 2 };

  // Loads the directory-service library from the program folder, or from the path given.
  explicit CExportMultipleMailboxInLiveTargetPage(const QString& adsiLibraryPath = QString(), QWidget* parent = nullptr);
  ~CExportMultipleMailboxInLiveTargetPage() override;

  void OnInitDialog() override;
  void OnSetActive() override;
  int OnWizardBack() override;
  // Always stays: on success the page moves the sheet on itself.
  int OnWizardNext() override;

  void EnableSourceControls(bool profileGroup, bool directoryGroup);
  void OnProfileChoice() { EnableSourceControls(true, false); }
  void OnDirectoryChoice() { EnableSourceControls(false, true); }
  void OnRefresh();

  bool LoadMailboxesFromProfile();
  bool LoadMailboxesFromDirectory();

  int GetSourceChoice() const { return sourceChoice_; }
  CLiveExchangeSession* Session() const { return session_.get(); }
  // Deletes the session and puts a new one in its place.
  CLiveExchangeSession* ReplaceTargetSession();
  // The library directory on the directory path, the profile directory otherwise.
  ExchangeList* ActiveDirectory() const { return sourceChoice_ == kFromDirectory ? libraryDirectory_ : profileDirectory_; }
  ExchangeList** ActiveDirectoryAddress() {
    return sourceChoice_ == kFromDirectory ? &libraryDirectory_ : &profileDirectory_;
  }
  // The record of the session's Exchange server in the active directory.
  ST_EXCHANGE* FindTargetServer();

  QRadioButton* ProfileRadio() const { return profileRadio_; }
  QRadioButton* DirectoryRadio() const { return directoryRadio_; }
  QComboBox* ProfileCombo() const { return profileCombo_; }
  QComboBox* ListingCombo() const { return listingCombo_; }
  QLineEdit* DomainEdit() const { return domainEdit_; }
  QLineEdit* UserNameEdit() const { return userNameEdit_; }
  QLineEdit* PasswordEdit() const { return passwordEdit_; }

 private:
  void ReadValues();
  // The mapping page lets go of every record it holds before a directory is freed.
  void ForgetMappedTargets();

  int sourceChoice_ = kFromProfile;
  QString profileName_;
  int listingChoice_ = kAddressBookListing;
  QString domain_;
  QString userName_;
  QString password_;
  bool refreshProfiles_ = true;
  std::unique_ptr<CLiveExchangeSession> session_;
  ExchangeList* libraryDirectory_ = nullptr;
  ExchangeList* profileDirectory_ = nullptr;
  CAdsiHelper adsi_;

  QRadioButton* profileRadio_ = nullptr;
  QRadioButton* directoryRadio_ = nullptr;
  QComboBox* profileCombo_ = nullptr;
  QComboBox* listingCombo_ = nullptr;
  QPushButton* refreshButton_ = nullptr;
  QLineEdit* domainEdit_ = nullptr;
  QLineEdit* userNameEdit_ = nullptr;
  QLineEdit* passwordEdit_ = nullptr;
  QList<QWidget*> profileGroup_;
  QList<QWidget*> directoryGroup_;
};
