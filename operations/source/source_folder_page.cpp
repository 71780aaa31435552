/*
 * Wizard page showing a checkable copy of the main window's folder tree, with a checkbox that
 * decides whether checking a folder also checks its subfolders. SetMainWindow gives the tree its
 * source and keeps the reader bridge. OnInitDialog queues the fill so it runs later from the event
 * loop. OnWizardNext moves on only when HasCheckedProcessableFolder finds a checked folder under
 * the root.
 */
#include "operations/source/source_folder_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "operations/source/message_box.h"

CSourceFolderPage::CSourceFolderPage(QWidget* parent)
    : ui::WizardPage(parent),
      tree_(new CSourceFolderTree(this)),
      subFolderCheck_(new QCheckBox(tr("Is Select Sub Folders"), this)) {
  subFolderCheck_->setObjectName(QStringLiteral("ctl1111"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Please select the folder from the folder list "), this));
  layout->addWidget(subFolderCheck_);
  layout->addWidget(tree_, 1);
  connect(subFolderCheck_, &QCheckBox::clicked, this, &CSourceFolderPage::OnSelectSubFolders);
}

void CSourceFolderPage::OnInitDialog() {
  subFolderCheck_->setChecked(true);
  // Queued, so the tree is filled only after OnInitDialog has returned and the event loop runs.
  QMetaObject::invokeMethod(this, &CSourceFolderPage::OnFillFolderTree, Qt::QueuedConnection);
}

void CSourceFolderPage::SetMainWindow(const MainWindowLinks& links) {
  bridge_ = links.bridge;
  tree_->SetMainTree(links.folderTree);
}

void CSourceFolderPage::OnFillFolderTree() {
  tree_->SetNoPropagation(!selectSubFolders_);
  tree_->FillFromSelectedRoot();
}

void CSourceFolderPage::OnSetActive() { Sheet()->PostWizardButtons(ui::kWizardNext); }

int CSourceFolderPage::OnWizardNext() {
  const QTreeWidgetItem* root = tree_->GetRootItem();
  // A null root, before any fill, counts as nothing checked.
  if (root && HasCheckedProcessableFolder(root, *tree_)) {
    Sheet()->PostWizardButtons(ui::kWizardBack | ui::kWizardNext);
    return 0;
  }
  // The store-name message appears when something is checked but no checked item passes
  // HasCheckedProcessableFolder.
  ShowMessage(this, root && tree_->HasCheckedItem(root)
                        ? QStringLiteral("Please select at least one folder from folder list. you are selecting Store Name")
                        : QStringLiteral("Please select at least one folder from folder list."));
  return ui::kWizardStay;
}

void CSourceFolderPage::OnSelectSubFolders() {
  // Flips the member and then sets the box from it, so the two stay in step.
  selectSubFolders_ = !selectSubFolders_;
  tree_->SetNoPropagation(!selectSubFolders_);
  subFolderCheck_->setChecked(selectSubFolders_);
}
