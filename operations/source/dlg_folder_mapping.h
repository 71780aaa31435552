// Edits one folder-mapping pair: a GroupWise folder (picked from the first mailbox's folders or
// typed) and the Outlook folder name it becomes.
#pragma once

#include <QDialog>
#include <QString>

class MainFolderTree;
class QComboBox;
class QLineEdit;

class CDlgFolderMapping : public QDialog {
  Q_OBJECT

 public:
  // The GroupWise folders are picked from mainTree's first mailbox; none lists none.
  explicit CDlgFolderMapping(const MainFolderTree* mainTree, QWidget* parent = nullptr,
                             const QString& sourceFolder = {}, const QString& targetFolder = {});

  // Lists the first mailbox's folders, then runs the dialog; QDialog::Accepted on OK.
  int DoModal();

  QString SourceFolder() const { return sourceFolder_; }
  QString TargetFolder() const { return targetFolder_; }

  void accept() override;

 private:
  void OnInitDialog();

  const MainFolderTree* mainTree_;
  QString sourceFolder_;
  QString targetFolder_;
  QComboBox* sourceBox_;
  QLineEdit* targetEdit_;
};
