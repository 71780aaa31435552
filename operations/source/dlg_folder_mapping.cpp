/*
 * Dialog that edits one source-to-target folder name pair: the source is an editable combo box
 * filled from the first child of the main tree's root, and the target is a line edit. DoModal
 * fills the combo before running, and accept trims and checks both names, closing only when both
 * are non-empty and differ. The caller then reads SourceFolder and TargetFolder.
 */
#include "operations/source/dlg_folder_mapping.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "operations/source/main_window_links.h"
#include "operations/source/message_box.h"

CDlgFolderMapping::CDlgFolderMapping(const MainFolderTree* mainTree, QWidget* parent, const QString& sourceFolder,
                                     const QString& targetFolder)
    : QDialog(parent),
      mainTree_(mainTree),
      sourceFolder_(sourceFolder),
      targetFolder_(targetFolder),
      sourceBox_(new QComboBox(this)),
      targetEdit_(new QLineEdit(targetFolder, this)) {
  setWindowTitle(QStringLiteral("Folder Mapping"));
  sourceBox_->setObjectName(QStringLiteral("ctl1179"));
  sourceBox_->setEditable(true);
  // Typed text is not added to the list, but currentText still returns it, so a folder missing
  // from the tree can still be entered.
  sourceBox_->setInsertPolicy(QComboBox::NoInsert);
  targetEdit_->setObjectName(QStringLiteral("ctl1177"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl2"));
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Source Folder"), sourceBox_);
  fields->addRow(QStringLiteral("Target Folder"), targetEdit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgFolderMapping::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgFolderMapping::reject);
}

int CDlgFolderMapping::DoModal() {
  // Fills the combo on each call, appending to whatever it already holds.
  OnInitDialog();
  return exec();
}

void CDlgFolderMapping::OnInitDialog() {
  const QTreeWidgetItem* root = mainTree_ ? mainTree_->GetRootItem() : nullptr;
  const QTreeWidgetItem* mailbox = root && root->childCount() > 0 ? root->child(0) : nullptr;
  for (int i = 0; mailbox && i < mailbox->childCount(); ++i) sourceBox_->addItem(mailbox->child(i)->text(0));
  // With no source name given, the first listed folder is preselected; otherwise the given name is
  // shown as text even when it is not among the listed folders.
  if (sourceFolder_.isEmpty() && sourceBox_->count() > 0)
    sourceBox_->setCurrentIndex(0);
  else
    sourceBox_->setEditText(sourceFolder_);
}

void CDlgFolderMapping::accept() {
  // The trimmed values are stored before validation, so after a refused OK the members already
  // hold the trimmed text.
  sourceFolder_ = sourceBox_->currentText().trimmed();
  targetFolder_ = targetEdit_->text().trimmed();
  // Writes the trimmed text back so the fields show exactly what was checked.
  sourceBox_->setEditText(sourceFolder_);
  targetEdit_->setText(targetFolder_);
  // The comparison is exact and case-sensitive: "Inbox" and "inbox" count as different names and
  // pass.
  if (sourceFolder_.isEmpty())
    ShowMessage(this, QStringLiteral("Please enter Source folder name"));
  else if (targetFolder_.isEmpty())
    ShowMessage(this, QStringLiteral("Please enter Target folder name"));
  else if (sourceFolder_ == targetFolder_)
    ShowMessage(this, QStringLiteral("Source and Target folder name is not same"));
  else
    QDialog::accept();
}
