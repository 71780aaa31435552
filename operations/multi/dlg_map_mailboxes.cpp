/*
 * A modal pick list of one server's mailboxes. The constructor fills a single-column-selection
 * grid with each mailbox's display name and shown address. OK hands the first selected row's name
 * out through ChosenName and accepts; Cancel rejects.
 */
#include "operations/multi/dlg_map_mailboxes.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "operations/source/message_box.h"
#include "platform/ui/report_columns.h"

// A null server, or one without a mailbox list, leaves the grid empty. Null mailbox entries are
// skipped, so row order follows the non-null records only.
CDlgMapMailboxes::CDlgMapMailboxes(ST_EXCHANGE* server, QWidget* parent)
    : QDialog(parent), server_(server), grid_(new QTreeWidget(this)) {
  setWindowTitle(QStringLiteral("Map Mailboxes"));
  grid_->setObjectName(QStringLiteral("ctl1"));
  grid_->setRootIsDecorated(false);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setHeaderLabels({QStringLiteral("Mailbox Name"), QStringLiteral("E-Mail Address")});
  ui::SetDesignColumnWidths(*grid_, {120, 100});
  if (server_ && server_->mailboxes) {
    for (const auto& mailbox : *server_->mailboxes) {
      if (!mailbox) continue;
      auto* row = new QTreeWidgetItem(grid_);
      ui::ShowWholeCellText(*row, 0, mailbox->field[ST_MAILBOX_DETAIL::kDisplayName]);
      ui::ShowWholeCellText(*row, 1, mailbox->field[ST_MAILBOX_DETAIL::kShownAddress]);
    }
  }
  // The dialog widens to show every name and address whole.
  ui::KeepColumnsInView(*grid_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctlOk"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgMapMailboxes::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addWidget(buttons);
}

// Without a selection the dialog stays open, and chosenName_ keeps its earlier value.
void CDlgMapMailboxes::OnOK() {
  const QList<QTreeWidgetItem*> selected = grid_->selectedItems();
  if (selected.isEmpty()) {
    ShowMessage(this, QStringLiteral("Please select at least one mailbox."));
    return;
  }
  // Single selection means at most one row is selected. Column 0 is the display name, which
  // callers match by name again rather than by record.
  chosenName_ = selected.first()->text(0);
  accept();
}
