#include "app/views/item_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <atomic>

#include "app/frame/command_ids.h"
#include "app/frame/main_frame.h"
#include "app/views/caption_band.h"
#include "app/views/image_strips.h"
#include "app/views/item_row_order.h"
#include "app/views/operation_registry.h"
#include "app/views/view_roles.h"
#include "app/application/app_message_box.h"
#include "platform/ui/report_columns.h"

namespace {

struct Column {
  const char* header;
  int width;
  int headerImage;  // -1 none
};

constexpr Column kColumns[itemgrid::kColumnCount] = {
    {"Importance", 20, 1}, {"Icon", 20, 0},       {"Attachment", 20, 2}, {"From", 200, -1},
    {"Subject", 200, -1},  {"Date/Time", 200, -1}, {"Icon", 0, -1},       {"Icon", 0, -1}};

// A row of the list, which a header click orders by the date's moment or by the text's place in
// the user's locale. The moment is read off the date text at the first sort that needs it.
class CItemListRow final : public QTreeWidgetItem {
 public:
  bool operator<(const QTreeWidgetItem& other) const override {
    const QTreeWidget* list = treeWidget();
    const int column = list ? list->sortColumn() : 0;
    if (column == itemgrid::kDate) {
      const std::optional<qint64> mine = DateMoment(), theirs = MomentOf(other);
      // Rows without a date go before those with one.
      if (mine && theirs) return *mine < *theirs;
      if (mine || theirs) return theirs.has_value();
    }
    return TextBefore(text(column), other.text(column));
  }

  void setData(int column, int role, const QVariant& value) override {
    if (column == itemgrid::kDate) dateMoment_.reset();
    QTreeWidgetItem::setData(column, role, value);
  }

 private:
  static std::optional<qint64> MomentOf(const QTreeWidgetItem& row) {
    if (const auto* listRow = dynamic_cast<const CItemListRow*>(&row)) return listRow->DateMoment();
    return ListDateMoment(row.text(itemgrid::kDate));
  }

  std::optional<qint64> DateMoment() const {
    if (!dateMoment_) dateMoment_ = ListDateMoment(text(itemgrid::kDate));
    return *dateMoment_;
  }

  mutable std::optional<std::optional<qint64>> dateMoment_;  // unset: not read yet
};

}  // namespace

QTreeWidgetItem* GetFirstSelectedGridRow(const QTreeWidget& grid) {
  // Read off the selection's ranges: asking every row would cost as much as the list is long,
  // at each change of the selection or of the rows.
  int first = -1;
  for (const QItemSelectionRange& range : grid.selectionModel()->selection())
    if (!range.parent().isValid() && range.left() == 0 && (first < 0 || range.top() < first)) first = range.top();
  return first < 0 ? nullptr : grid.topLevelItem(first);
}

CQvItemList::CQvItemList(CMainFrame& frame, QWidget* parent)
    : QTreeWidget(parent), frame_(frame), appendedRows_([this](std::vector<std::unique_ptr<QTreeWidgetItem>>& batch) {
        QList<QTreeWidgetItem*> rows;
        rows.reserve(static_cast<qsizetype>(batch.size()));
        for (std::unique_ptr<QTreeWidgetItem>& row : batch) rows.append(row.release());
        addTopLevelItems(rows);
        executeDelayedItemsLayout();
      }) {
  setObjectName(QStringLiteral("itemGrid"));
  setColumnCount(itemgrid::kColumnCount);
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformRowHeights(true);
  auto* headerItem = new QTreeWidgetItem;
  for (int c = 0; c < itemgrid::kColumnCount; ++c) {
    const Column& column = kColumns[c];
    if (column.headerImage >= 0) {
      headerItem->setIcon(c, HeaderIcon(column.headerImage));
      headerItem->setToolTip(c, QString::fromLatin1(column.header));
    } else {
      headerItem->setText(c, QString::fromLatin1(column.header));
    }
  }
  setHeaderItem(headerItem);
  QHeaderView* h = header();
  h->setStretchLastSection(false);
  h->setSectionsMovable(true);
  h->setSectionsClickable(true);
  h->setSortIndicatorShown(true);
  h->setSortIndicator(-1, Qt::AscendingOrder);
  QList<int> widths;
  for (const Column& column : kColumns) widths << column.width;
  ui::SetDesignColumnWidths(*this, widths);
  for (int c = 0; c < itemgrid::kColumnCount; ++c)
    if (kColumns[c].width <= 20) h->setSectionResizeMode(c, QHeaderView::Fixed);
  setColumnHidden(itemgrid::kItemId, true);
  setColumnHidden(itemgrid::kItemType, true);
  // A header click sorts; rows otherwise stay in the order the listing sent them. The header has
  // turned its own indicator before it tells of the click, so the list keeps its order itself.
  connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
    sortOrder_ =
        column == sortedColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortedColumn_ = column;
    sortItems(column, sortOrder_);
  });

  contextMenu_.setObjectName(QStringLiteral("listMenu"));
  contextMenu_.setTitle(QStringLiteral("List Menu"));
  contextMenu_.addAction(QStringLiteral("Save Item"))->setData(cmd::kSaveListItems);
  contextMenu_.addAction(QStringLiteral("Save Attachments"))->setData(cmd::kSaveListAttachments);
  contextMenu_.addAction(QStringLiteral("Select All"))->setData(cmd::kSelectAll);
}

QTreeWidgetItem* CQvItemList::NewRow() {
  static std::atomic<qint64> lastSerial{0};
  auto* row = new CItemListRow;
  row->setData(0, kRowSerialRole, ++lastSerial);
  return row;
}

void CQvItemList::AppendRow(QTreeWidgetItem* row) { appendedRows_.Add(std::unique_ptr<QTreeWidgetItem>(row)); }

void CQvItemList::RemoveAllRows() {
  appendedRows_.Drop();
  clear();
  sortedColumn_ = -1;
  header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void CQvItemList::OnSelectionChange() {
  if (selectionGuard_) return;
  selectionGuard_ = true;
  frame_.EnablePanes(false);
  QTreeWidgetItem* row = GetFirstSelectedGridRow(*this);
  const qint64 serial = row ? row->data(0, kRowSerialRole).toLongLong() : 0;
  if (!row || serial != rememberedRow_) frame_.PreviewItem(row);
  rememberedRow_ = serial;
  frame_.SetFocusFlag(1);
  frame_.EnablePanes(true);
  selectionGuard_ = false;
}

void CQvItemList::SaveSelectedItems() {
  if (!GetFirstSelectedGridRow(*this)) {
    ShowAppMessage(QStringLiteral("Please Select at least one Item from List"));
    return;
  }
  RunRegisteredOperation(cmd::kSaveListItems, frame_);
}

void CQvItemList::SaveSelectedAttachments() {
  if (!GetFirstSelectedGridRow(*this)) {
    ShowAppMessage(QStringLiteral("Please select at least one folder from the list."));
    return;
  }
  RunRegisteredOperation(cmd::kSaveListAttachments, frame_);
}

void CQvItemList::SelectAllRows() { selectAll(); }

void CQvItemList::OnContextCommand(int command) {
  switch (command) {
    case cmd::kSaveListItems: SaveSelectedItems(); return;
    case cmd::kSaveListAttachments: SaveSelectedAttachments(); return;
    case cmd::kSelectAll: SelectAllRows(); return;
  }
}

void CQvItemList::OpenContextMenu(const QPoint& viewportPos) {
  for (QAction* entry : contextMenu_.actions()) entry->setEnabled(frame_.CanRunCommand(entry->data().toInt()));
  QAction* chosen = contextMenu_.exec(viewport()->mapToGlobal(viewportPos));
  if (chosen) OnContextCommand(chosen->data().toInt());
  frame_.SetFocusFlag(1);
}

void CQvItemList::keyReleaseEvent(QKeyEvent* event) {
  OnSelectionChange();
  QTreeWidget::keyReleaseEvent(event);
}

void CQvItemList::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) OnSelectionChange();
}

void CQvItemList::mouseDoubleClickEvent(QMouseEvent* event) {
  frame_.SetFocusFlag(1);
  QTreeWidget::mouseDoubleClickEvent(event);
}

void CQvItemList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  // A right click on a row outside the selection selects that row alone; on a selected row it
  // keeps the selection, so the menu acts on every selected row.
  QTreeWidgetItem* row = itemAt(event->pos());
  if (row && !row->isSelected()) {
    setCurrentItem(row);
    OnSelectionChange();
  }
  OpenContextMenu(event->pos());
}

void CQvItemList::contextMenuEvent(QContextMenuEvent* event) {
  // The right button's press opens the menu (after the preview that its selection fetches).
  event->accept();
}

CQvItemView::CQvItemView(CMainFrame& frame, QWidget* parent)
    : QWidget(parent), grid_(new CQvItemList(frame, this)) {
  setObjectName(QStringLiteral("itemView"));
}

void CQvItemView::DrawCaption(const QString& text) {
  if (!text.isEmpty()) caption_ = text;
  update();
}

void CQvItemView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintCaptionBand(painter, rect(), caption_);
}

void CQvItemView::resizeEvent(QResizeEvent*) {
  grid_->setGeometry(2, kCaptionBandHeight + 2, width() - 2,
                     std::max(0, height() - kCaptionBandHeight - 2));
}
