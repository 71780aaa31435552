// The live-export wizard's page that chooses the target: the default store of an Outlook profile,
// or a mailbox named on the page (a Live Exchange server and mailbox user, or a hosted user and
// password), and whether the items go into the mailbox, its public folders or its archive. Next
// logs a new session on; the run borrows it, and the page logs it off when it goes.
#pragma once

#include <QString>
#include <memory>

#include "platform/ui/wizard_sheet.h"

class CLiveExchangeSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGridLayout;
class QWidget;

class CExportInLiveExchangeTargetPage : public ui::WizardPage {
  Q_OBJECT

 public:
  // Positions of the exchange type list.
  static constexpr int kLiveExchange = 0;
  static constexpr int kHostedExchange = 1;

  explicit CExportInLiveExchangeTargetPage(QWidget* parent = nullptr);
  ~CExportInLiveExchangeTargetPage() override;

  // The session of the last Next; logged on when that Next succeeded.
  CLiveExchangeSession& Session() const { return *session_; }
  // Logs the session off: the sheet has closed.
  void LogoffSession();

  int LogonChoice() const { return logonChoice_; }
  bool IsHosted() const;

  void OnInitDialog() override;
  void OnSetActive() override;
  int OnWizardBack() override;
  int OnWizardNext() override;
  // Members from the controls.
  void DoDataExchange();

  void UpdateControls(int logonChoice, int notLogonChoice);
  void EnableLogonControls(bool liveEnabled, bool hostedEnabled);
  void ShowLogonControls(bool liveShown, bool hostedShown);
  void LayoutHostedControls();
  void FillLiveExportInChoices(int position);
  void FillHostedExportInChoices(int position);

  void OnProfileStoreChoice();
  void OnSelectedMailboxChoice();
  void OnExchangeTypeChange();
  void OnNewProfile();
  void OnRemoveProfile();

  bool LogonWithProfile();
  bool LogonWithMailbox();
  bool LogonWithHostedMailbox();

 private:
  // The first validation message that the page's values fail; empty when they pass.
  QString ValidationMessage() const;
  // Shows the logon's error text, or the fallback when it has none.
  void ShowLogonFailure(const QString& errorText, const QString& fallback);
  quintptr ParentWindow() const;

  bool refreshProfiles_ = true;
  std::unique_ptr<CLiveExchangeSession> session_;
  int logonChoice_ = 1;
  QString userName_;
  QString password_;
  QString exchangeName_;
  QString mailboxUser_;

  QRadioButton* profileStoreRadio_;
  QRadioButton* selectedMailboxRadio_;
  QLabel* profileLabel_;
  QComboBox* profileBox_;
  QPushButton* newProfileButton_;
  QPushButton* removeProfileButton_;
  QLabel* exchangeTypeLabel_;
  QComboBox* exchangeTypeBox_;
  QLabel* exchangeNameLabel_;
  QLineEdit* exchangeNameEdit_;
  QLabel* mailboxUserLabel_;
  QLineEdit* mailboxUserEdit_;
  QLabel* userNameLabel_;
  QLineEdit* userNameEdit_;
  QLabel* passwordLabel_;
  QLineEdit* passwordEdit_;
  QLabel* exportInLabel_;
  QComboBox* exportInBox_;
  QGridLayout* logonGrid_;
};
