/*
 * The mapping page's grid keeps one row per top-level source folder item. Hidden columns carry raw
 * pointers through Qt::UserRole: the source item, its own UserRole data, and the mapped
 * ST_MAILBOX_DETAIL. OnSetActive rebuilds the rows only while refresh_ is set, then maps each row
 * by its source name. Map Mailbox, typing, Validate Target and Next all go through MapRowByName
 * and FindMailboxNamed against targetServer_. The stored mailbox pointers stay valid only while
 * the target page's directory lives, hence ForgetTargets.
 */
#include "operations/multi/multi_mapping_page.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/shown_value.h"
#include "operations/source/message_box.h"
#include "operations/multi/dlg_map_mailboxes.h"
#include "operations/multi/mailbox_lookups.h"
#include "operations/multi/multi_profile_page.h"
#include "operations/multi/multi_sheet.h"
#include "operations/multi/multi_target_page.h"
#include "operations/source/source_folder_page.h"
#include "platform/ui/report_columns.h"

namespace {

// One role for all hidden pointer columns; each column holds a different pointer type.
constexpr int kReferenceRole = Qt::UserRole;

// The pointer is read back as the integer SetReference stored. A null row or an unset cell yields
// null.
template <typename Pointer>
Pointer Reference(const QTreeWidgetItem* row, int column) {
  return row ? reinterpret_cast<Pointer>(row->data(column, kReferenceRole).value<qintptr>()) : nullptr;
}

void SetReference(QTreeWidgetItem* row, int column, const void* pointer) {
  row->setData(column, kReferenceRole, QVariant::fromValue(reinterpret_cast<qintptr>(pointer)));
}

// Why Next keeps the page: no row has a target, or the typed name of a mailbox the run would take
// names none; and what to do about it.
QString WhyNextStaysText(const QString& unknownName) {
  // A non-empty name takes precedence; the generic text covers the case where no row is mapped at
  // all.
  if (!unknownName.isEmpty())
    return QStringLiteral("The target server has no mailbox named \"%1\". Select its row and pick a target mailbox "
                          "with Map Mailbox, or type the name of one of the server's mailboxes.")
        .arg(ShownValue(unknownName));
  return QStringLiteral("No source mailbox has a target mailbox yet. Select a row and pick its target mailbox with "
                        "Map Mailbox, or type the target's name in the row's \"Target Mailbox Name\".");
}

}  // namespace

CExportMultipleMailboxInLiveMappingPage::CExportMultipleMailboxInLiveMappingPage(QWidget* parent)
    : ui::WizardPage(parent) {}

void CExportMultipleMailboxInLiveMappingPage::OnInitDialog() {
  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  auto* validate = new QPushButton(QStringLiteral("Validate Target"), this);
  validate->setObjectName(QStringLiteral("ctl1195"));
  auto* map = new QPushButton(QStringLiteral("Map Mailbox"), this);
  map->setObjectName(QStringLiteral("ctl1196"));
  connect(validate, &QPushButton::clicked, this, &CExportMultipleMailboxInLiveMappingPage::OnValidateTarget);
  connect(map, &QPushButton::clicked, this, &CExportMultipleMailboxInLiveMappingPage::OnMapMailbox);
  buttons->addStretch(1);
  buttons->addWidget(map);
  buttons->addWidget(validate);
  grid_ = new QTreeWidget(this);
  grid_->setObjectName(QStringLiteral("ctl1"));
  grid_->setRootIsDecorated(false);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setHeaderLabels({QStringLiteral("Source Mailbox Name"), QStringLiteral("Target Mailbox Name"),
                          QStringLiteral("Target Validation"), QStringLiteral("Main hTreeItem"),
                          QStringLiteral("Current hTreeItem"), QStringLiteral("Target Mailbox Pointer")});
  ui::SetDesignColumnWidths(*grid_, {120, 120, 40, 0, 0, 0});
  // These columns exist only to hold pointers, so they are hidden and given zero design width.
  for (int column : {kMainTreeItemColumn, kCurrentTreeItemColumn, kTargetPointerColumn}) grid_->setColumnHidden(column, true);
  // Only the target name is typed in.
  connect(grid_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row, int column) {
    if (column == kTargetMailboxColumn) grid_->editItem(row, column);
  });
  // What was known of the name before does not hold for a new one.
  connect(grid_, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* row, int column) {
    if (column != kTargetMailboxColumn) return;
    SetTargetMailbox(row, nullptr);
    row->setText(kValidationColumn, QString());
    row->setToolTip(kValidationColumn, QString());
  });
  layout->addLayout(buttons);
  layout->addWidget(grid_, 1);
}

void CExportMultipleMailboxInLiveMappingPage::OnSetActive() {
  Sheet()->PostWizardButtons(ui::kWizardBack | ui::kWizardNext);
  // Without refresh_, coming back keeps the rows, typed names and mappings as they were.
  if (!refresh_) return;
  grid_->clear();
  auto* targetPage = TargetPageOf(*this);
  targetServer_ = targetPage ? targetPage->FindTargetServer() : nullptr;
  auto* folderPage = FolderPageOf(*this);
  QTreeWidgetItem* root = folderPage ? folderPage->Tree().GetRootItem() : nullptr;
  for (int index = 0; root && index < root->childCount(); ++index) {
    QTreeWidgetItem* source = root->child(index);
    auto* row = new QTreeWidgetItem(grid_);
    ui::ShowWholeCellText(*row, kSourceMailboxColumn, source->text(0));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    // The source item's own UserRole value is copied over as is. Column 4 keeps the item pointer
    // itself, which OnWizardNext reads back through SourceTreeItem.
    row->setData(kMainTreeItemColumn, kReferenceRole, source->data(0, Qt::UserRole));
    SetReference(row, kCurrentTreeItemColumn, source);
    SetReference(row, kTargetPointerColumn, nullptr);
  }
  // Rows whose source name matches no mailbox keep an empty target cell.
  AutoMapRows();
}

void CExportMultipleMailboxInLiveMappingPage::ForgetTargets() {
  targetServer_ = nullptr;
  if (grid_) {
    for (int index = 0; index < grid_->topLevelItemCount(); ++index)
      SetTargetMailbox(grid_->topLevelItem(index), nullptr);
  }
  refresh_ = true;
}

bool CExportMultipleMailboxInLiveMappingPage::MapRowByName(const QString& name, QTreeWidgetItem* row) {
  if (!targetServer_ || !row) return false;
  ST_MAILBOX_DETAIL* mailbox = FindMailboxNamed(targetServer_, name);
  if (!mailbox) return false;
  // The cell text is written before the pointer. If that write raises itemChanged, the handler's
  // unmapping happens first and the pointer set next survives.
  ui::ShowWholeCellText(*row, kTargetMailboxColumn, mailbox->field[ST_MAILBOX_DETAIL::kDisplayName]);
  SetTargetMailbox(row, mailbox);
  return true;
}

// A name that no longer matches also drops a pointer left over from an earlier mapping.
bool CExportMultipleMailboxInLiveMappingPage::MapRowAsItReads(QTreeWidgetItem* row) {
  if (MapRowByName(TargetMailboxName(row), row)) return true;
  SetTargetMailbox(row, nullptr);
  return false;
}

void CExportMultipleMailboxInLiveMappingPage::AutoMapRows() {
  for (int index = 0; index < grid_->topLevelItemCount(); ++index) {
    QTreeWidgetItem* row = grid_->topLevelItem(index);
    MapRowByName(row->text(kSourceMailboxColumn), row);
  }
}

// Only the first selected row is mapped, with the picked display name matched again by
// FindMailboxNamed. A cancelled dialog or an empty name changes nothing.
void CExportMultipleMailboxInLiveMappingPage::OnMapMailbox() {
  const QList<QTreeWidgetItem*> selected = grid_->selectedItems();
  if (selected.isEmpty()) {
    ShowMessage(this, QStringLiteral("Please select at lease one mailboxe"));
    return;
  }
  CDlgMapMailboxes dialog(targetServer_, this);
  if (dialog.exec() == QDialog::Accepted && !dialog.ChosenName().isEmpty())
    MapRowByName(dialog.ChosenName(), selected.first());
}

void CExportMultipleMailboxInLiveMappingPage::OnValidateTarget() {
  auto* targetPage = TargetPageOf(*this);
  CLiveExchangeSession* session = targetPage ? targetPage->Session() : nullptr;
  // Without a live session, no row gets a validation text.
  if (!session) return;
  for (int index = 0; index < grid_->topLevelItemCount(); ++index) {
    QTreeWidgetItem* row = grid_->topLevelItem(index);
    QString text;
    const QString typed = TargetMailboxName(row);
    // This branch runs only when the target name is typed and a server is known. Otherwise the
    // row's existing pointer decides, and a row without one reads "Invalid".
    if (!typed.isEmpty() && targetServer_ && !MapRowAsItReads(row)) {
      ui::ShowWholeCellText(*row, kValidationColumn,
                            QStringLiteral("Invalid: no target mailbox is named \"%1\".")
                                .arg(ShownValue(typed.trimmed())));
      continue;
    }
    ST_MAILBOX_DETAIL* mailbox = TargetMailbox(row);
    // The session may fill text with its error, and that text is shown as it is. "Invalid" is used
    // only when the session gave no reason.
    if (mailbox && session->OpenTargetMailbox(mailbox, text))
      text = QStringLiteral("Valid");
    else if (text.isEmpty())
      text = QStringLiteral("Invalid");
    ui::ShowWholeCellText(*row, kValidationColumn, text);
  }
}

int CExportMultipleMailboxInLiveMappingPage::OnWizardNext() {
  // Every row is mapped as it now reads, so that the run exports each row into the mailbox it
  // names. A checked source whose typed name matches no mailbox keeps the page: the run would
  // have nowhere to put it.
  auto* folderPage = FolderPageOf(*this);
  // A source counts as taken when it is checked itself or has a checked item under it.
  const auto checked = [folderPage](const QTreeWidgetItem* source) {
    return folderPage && source &&
           (CSourceFolderTree::IsChecked(source) || folderPage->Tree().HasCheckedItem(source));
  };
  bool mapped = false;
  QString unknown, unknownChecked;
  for (int index = 0; index < grid_->topLevelItemCount(); ++index) {
    QTreeWidgetItem* row = grid_->topLevelItem(index);
    const QString typed = TargetMailboxName(row);
    if (typed.isEmpty()) continue;
    if (MapRowAsItReads(row)) {
      mapped = true;
      continue;
    }
    if (unknown.isEmpty()) unknown = typed.trimmed();
    if (unknownChecked.isEmpty() && checked(SourceTreeItem(row))) unknownChecked = typed.trimmed();
  }
  // Example: row A is typed "X", matches nothing and is unchecked, and row B maps, so Next goes
  // on. If A were checked, the page stays naming "X". If no row maps at all, it stays with the
  // first unknown name, or the generic text when every name is blank.
  if (!unknownChecked.isEmpty() || !mapped) {
    ShowMessage(this, WhyNextStaysText(unknownChecked.isEmpty() ? unknown : unknownChecked));
    return ui::kWizardStay;
  }
  // Leaving keeps the rows for a return via Back, until the target page sets refresh again.
  refresh_ = false;
  return 0;
}

int CExportMultipleMailboxInLiveMappingPage::OnWizardBack() {
  auto* targetPage = TargetPageOf(*this);
  const bool directoryPath =
      targetPage && targetPage->GetSourceChoice() == CExportMultipleMailboxInLiveTargetPage::kFromDirectory;
  // The page switches itself on both paths, so it returns stay to stop the sheet's own Back step.
  if (directoryPath)
    Sheet()->SetActivePage(ProfilePageOf(*this));
  else
    Sheet()->SetActivePage(TargetPageOf(*this));
  return ui::kWizardStay;
}

ST_MAILBOX_DETAIL* CExportMultipleMailboxInLiveMappingPage::TargetMailbox(const QTreeWidgetItem* row) {
  return Reference<ST_MAILBOX_DETAIL*>(row, kTargetPointerColumn);
}

QTreeWidgetItem* CExportMultipleMailboxInLiveMappingPage::SourceTreeItem(const QTreeWidgetItem* row) {
  return Reference<QTreeWidgetItem*>(row, kCurrentTreeItemColumn);
}

QString CExportMultipleMailboxInLiveMappingPage::TargetMailboxName(const QTreeWidgetItem* row) {
  return row ? row->text(kTargetMailboxColumn) : QString();
}

void CExportMultipleMailboxInLiveMappingPage::SetTargetMailbox(QTreeWidgetItem* row, ST_MAILBOX_DETAIL* mailbox) {
  SetReference(row, kTargetPointerColumn, mailbox);
}
