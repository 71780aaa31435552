// The multiple-mailbox wizard's profile page, on the directory-service path only: the logon
// through which the target mailboxes are opened, by an existing Outlook profile or as a mailbox
// of a listed server.
#pragma once

#include <QList>
#include <QString>

#include "platform/ui/wizard_sheet.h"
#include "targets/mailbox_directory.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

class CExportMultipleMailboxInLiveProfilePage : public ui::WizardPage {
  Q_OBJECT

 public:
  enum LogonChoice { kExistingProfile = 0, kNewProfile = 1 };

  explicit CExportMultipleMailboxInLiveProfilePage(QWidget* parent = nullptr);

  void OnInitDialog() override;
  void OnSetActive() override;
  int OnWizardBack() override;
  int OnWizardNext() override;

  void EnableControls(bool profileGroup, bool mailboxGroup);
  void OnExistingProfileChoice() { EnableControls(true, false); }
  void OnNewProfileChoice() { EnableControls(false, true); }
  // The selected server's mailboxes; also when the server selection changes.
  void FillMailboxCombo();
  bool LogonWithProfile();
  // "New" and "Remove" on the profile list.
  void OnNewProfile();
  void OnRemoveProfile();
  bool LogonWithMailbox();

  QRadioButton* ExistingProfileRadio() const { return existingRadio_; }
  QRadioButton* NewProfileRadio() const { return newRadio_; }
  QComboBox* ProfileCombo() const { return profileCombo_; }
  QComboBox* ServerCombo() const { return serverCombo_; }
  QComboBox* MailboxCombo() const { return mailboxCombo_; }

 private:
  ExchangeList* Directory() const { return directory_ ? *directory_ : nullptr; }

  int logonChoice_ = kNewProfile;
  bool refresh_ = true;
  ExchangeList** directory_ = nullptr;
  QString profileName_;
  QString serverName_;
  QString mailboxName_;

  QRadioButton* existingRadio_ = nullptr;
  QRadioButton* newRadio_ = nullptr;
  QComboBox* profileCombo_ = nullptr;
  QComboBox* serverCombo_ = nullptr;
  QComboBox* mailboxCombo_ = nullptr;
  QCheckBox* hostedCheck_ = nullptr;
  QList<QWidget*> profileGroup_;
  QList<QWidget*> mailboxGroup_;
};
