// The export wizard's page that chooses where the items go: one existing PST file, or new PST
// files (one per mailbox) in a chosen folder, with password, Unicode format and a size limit.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/ui/wizard_sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CExportTargetPage : public ui::WizardPage {
  Q_OBJECT

 public:
  explicit CExportTargetPage(QWidget* parent = nullptr);

  // What the run page reads when it becomes active.
  int NewPst() const { return newPst_; }
  const QString& CheckedPstPath() const { return checkedPstPath_; }
  const QString& PstFolder() const { return pstFolder_; }
  const QString& Password() const { return password_; }
  int PasswordOption() const { return passwordOption_; }
  int Unicode() const { return unicode_; }
  int Split() const { return split_; }
  std::int64_t SplitLimit() const { return splitLimit_; }
  int AddToProfile() const { return addToProfile_; }
  const QString& ProfileName() const { return profileName_; }

  void OnInitDialog() override;
  int OnWizardNext() override;
  // Members from the controls.
  void DoDataExchange();

  void EnableModeControls(bool newFiles);
  void OnExistingPst();
  void OnNewPst();
  void OnBrowsePstFile();
  void OnBrowseFolder();
  void OnPasswordOption();
  void OnSplitOption();
  void OnAddToProfile();

 private:
  // Shows the path members in their edits.
  void ShowPaths();

  QString existingPstPath_;
  QString pstFolder_;
  QString checkedPstPath_;
  int newPst_ = 1;
  QString password_;
  QComboBox* sizeUnitBox_;
  int splitSize_ = 0;
  int split_ = 0;
  int addToProfile_ = 0;
  QString profileName_;
  int passwordOption_ = 0;
  std::int64_t splitLimit_ = 0;
  int unicode_ = 1;
  QComboBox* profileBox_;

  QRadioButton* existingRadio_;
  QRadioButton* newRadio_;
  QLineEdit* existingPathEdit_;
  QPushButton* browseFileButton_;
  QLabel* folderLabel_;
  QLineEdit* folderEdit_;
  QPushButton* browseFolderButton_;
  QCheckBox* unicodeCheck_;
  QCheckBox* passwordCheck_;
  QLineEdit* passwordEdit_;
  QCheckBox* splitCheck_;
  QLineEdit* splitSizeEdit_;
  QCheckBox* profileCheck_;
};
