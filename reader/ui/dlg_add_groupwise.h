// The login dialog: the user picks how Wellhead logs into GroupWise and enters what that way
// needs. It only collects and checks; the folder progress dialog's worker logs in.
#pragma once

#include <QDialog>
#include <QString>

#include "reader/ui/login_request.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace reader {

class CDlgAddGroupWise : public QDialog {
  Q_OBJECT

 public:
  explicit CDlgAddGroupWise(QWidget* owner = nullptr);

  // IDOK when OK passed the checks, IDCANCEL on Cancel, Escape or the close box.
  int DoModal();

  // What the caller reads after IDOK, trimmed as OK left it.
  int mode = kModeDefault;
  int includeProxy = 0;
  QString cachingMailboxPath;
  QString remoteMailboxPath;
  QString filePath;
  QString userId;
  QString password;
  QString serverAddress;
  QString port;

  // The login as OK left it. The password moves into the request and the field lets go of its
  // copy, so that the request holds the only one and the login can wipe it.
  LoginRequest TakeRequest(int sendTree);

  // Controls <-> members, in either direction.
  void UpdateData(bool saveAndValidate);
  void UpdateModeControls();

 public slots:
  void accept() override;  // OK: the checks

 private:
  void OnDefault();
  void OnOnline();
  void OnCachingMailboxPath();
  void OnRemoteMailboxPath();
  void OnOnlineMultiple();
  void OnBrowseCachingPath();
  void OnBrowseRemotePath();
  void OnBrowseFilePath();
  void SetMode(int newMode);
  void BrowseInto(QString& member);
  // The text of the first empty field that the mode needs, or nothing.
  QString FirstMissingField() const;

  QRadioButton* defaultRadio_;
  QRadioButton* onlineRadio_;
  QRadioButton* cachingRadio_;
  QRadioButton* remoteRadio_;
  QRadioButton* onlineMultipleRadio_;
  QCheckBox* includeProxyBox_;
  QLineEdit* cachingPathEdit_;
  QLineEdit* remotePathEdit_;
  QLineEdit* filePathEdit_;
  QLineEdit* userIdEdit_;
  QLineEdit* passwordEdit_;
  QLineEdit* addressEdit_;
  QLineEdit* portEdit_;
  QList<QWidget*> modeControls_;  // 1072 to 1078 and 1061 to 1068
};

}  // namespace reader
