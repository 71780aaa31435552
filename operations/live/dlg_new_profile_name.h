// Asks for the name of a new Outlook profile: not empty once blanks are trimmed, and no existing
// profile's name whatever its letter case.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class CDlgNewProfileName : public QDialog {
  Q_OBJECT

 public:
  // Object name of the name's edit.
  static constexpr char kNameEditName[] = "ctl1042";

  explicit CDlgNewProfileName(QWidget* parent = nullptr);

  // The trimmed name, once the dialog ended with OK.
  const QString& ProfileName() const { return profileName_; }

  // OK: keeps the dialog open with a message when the name is refused.
  void accept() override;

 private:
  QString profileName_;
  QLineEdit* nameEdit_;
};
