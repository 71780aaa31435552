#include "app/views/folder_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <ranges>

#include "app/bridge/reader_bridge.h"
#include "app/frame/command_ids.h"
#include "app/frame/command_rules.h"
#include "app/frame/main_frame.h"
#include "app/views/caption_band.h"
#include "app/views/operation_registry.h"
#include "app/views/image_strips.h"
#include "app/views/view_roles.h"
#include "model/helpers/folder_paths.h"
#include "reader/protocol/folder_kind.h"

namespace {

// The strip below the tree: white, with the product's name and a rule above and below.
class CDlgBaner : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    p.drawLine(r.left(), r.top() + 3, r.right(), r.top() + 3);
    p.drawLine(r.left(), r.bottom() - 3, r.right(), r.bottom() - 3);
    QFont font = p.font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    p.setFont(font);
    p.setPen(QColor(0, 128, 192));
    p.drawText(QRect(0, 0, 245, r.height()), Qt::AlignCenter, QStringLiteral("Kelvara Tidemark"));
  }
};

// The level of a reader path that names the tree item: the trash by a level of its own, a folder
// by its name and which of its siblings of that name it is.
QString ReaderLevelOf(const QTreeWidgetItem& item) {
  return ReaderPathLevel(item.text(0), NameOccurrenceOf(item), FolderKindOf(item) == folder_kind::kTrash);
}

}  // namespace

CQvFoldersTree::CQvFoldersTree(CMainFrame& frame, QWidget* parent)
    : QTreeWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("folderTree"));
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  contextMenu_.setObjectName(QStringLiteral("treeMenu"));
  contextMenu_.setTitle(QStringLiteral("Tree Menu"));
  const struct {
    int id;
    const char* text;
  } entries[] = {{cmd::kAddGroupWise, "Add"},
                 {cmd::kRefresh, "Refresh"},
                 {0, nullptr},
                 {cmd::kSaveFolderItems, "Save Item"},
                 {cmd::kSaveFolderAttachments, "Save Attachments"},
                 {cmd::kExportToPst, "Export in Outlook PST"},
                 {cmd::kExportToLiveMailbox, "Export Item in Live Exchange Mailbox"},
                 {cmd::kExportToPublicFolder, "Export Item in Live Exchange Public Folder"},
                 {cmd::kExportToArchive, "Export Item in Live Exchange Archive Mailbox"},
                 {cmd::kExportMultipleMailboxes, "Export Multiple Mailbox in Live Exchange"}};
  for (const auto& entry : entries) {
    if (!entry.text) {
      contextMenu_.addSeparator();
      continue;
    }
    QAction* action = contextMenu_.addAction(QString::fromLatin1(entry.text));
    action->setData(entry.id);
  }
  connect(this, &QTreeWidget::itemSelectionChanged, this, &CQvFoldersTree::OnSelectFolder);
}

QTreeWidgetItem* CQvFoldersTree::selectedItem() const {
  const QList<QTreeWidgetItem*> items = selectedItems();
  return items.isEmpty() ? nullptr : items.first();
}

void CQvFoldersTree::OnSelectFolder() {
  if (QTreeWidgetItem* item = selectedItem()) frame_.SelectFolder(item);
  frame_.SetFocusFlag(0);
}

QString CQvFoldersTree::GetItemPath(QTreeWidgetItem* item) const {
  if (!item) item = contextItem_;
  if (!item) return {};
  QString path = ReaderLevelOf(*item);
  for (QTreeWidgetItem* up = item->parent(); up && up->parent(); up = up->parent())
    path = ReaderLevelOf(*up) + kFolderPathSeparator + path;
  return path;
}

QTreeWidgetItem* CQvFoldersTree::InsertSorted(QTreeWidgetItem* parent, const QString& text,
                                              int folderKind, int itemData) {
  auto* node = new QTreeWidgetItem(QStringList(text));
  node->setData(0, kFolderKindRole, folderKind);
  node->setData(0, kItemDataRole, itemData);
  node->setIcon(0, FolderKindIcon(folderKind));
  // Records come in the reader's order: a name already met under the parent makes this a later one.
  // A new top item starts a new tree. Accounts are found by their names alone; the trash is no
  // folder of the tree and has a level of its own.
  if (!parent) siblingNames_.clear();
  if (parent && parent->parent() && folderKind != folder_kind::kTrash)
    node->setData(0, kNameOccurrenceRole, siblingNames_[parent].Next(text));
  // After every sibling that does not sort after the text; the siblings are in that order, so the
  // place is found by halving.
  const int count = parent ? parent->childCount() : topLevelItemCount();
  const auto siblings = std::views::iota(0, count);
  const int position = *std::ranges::partition_point(siblings, [&](int i) {
    const QTreeWidgetItem* sibling = parent ? parent->child(i) : topLevelItem(i);
    return text.compare(sibling->text(0), Qt::CaseInsensitive) >= 0;
  });
  if (parent) {
    parent->insertChild(position, node);
    parent->setExpanded(true);
  } else {
    insertTopLevelItem(position, node);
  }
  return node;
}

void CQvFoldersTree::OnContextCommand(int command) {
  // The second entry into the PST wizard is offered nowhere but still routed here.
  if (IsFolderTreeCommand(command) || command == cmd::kExportAccountToPst) {
    RunFolderWizard(command);
    return;
  }
  switch (command) {
    case cmd::kAddGroupWise:
      frame_.OnAddGroupWise();
      return;
    case cmd::kRefresh:
      OnSelectFolder();
      return;
  }
}

void CQvFoldersTree::RunFolderWizard(int command) {
  if (!selectedItem()) return;
  RunRegisteredOperation(command, frame_);
}

void CQvFoldersTree::OpenContextMenu(const QPoint& viewportPos) {
  contextItem_ = itemAt(viewportPos);
  for (QAction* entry : contextMenu_.actions())
    if (!entry->isSeparator()) entry->setEnabled(frame_.CanRunCommand(entry->data().toInt()));
  QAction* chosen = contextMenu_.exec(viewport()->mapToGlobal(viewportPos));
  const int command = chosen ? chosen->data().toInt() : 0;
  OnContextCommand(command);
  frame_.SetFocusFlag(0);
  contextItem_ = nullptr;
}

void CQvFoldersTree::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  // A right click selects the folder under the pointer, as the commands act on the selected
  // folder. The listing that the selection starts disables the tree, which would drop the
  // context-menu event, and shows Wellhead's progress window, which would close a menu open
  // meanwhile: the menu opens here, once the listing is over.
  if (QTreeWidgetItem* item = itemAt(event->pos())) setCurrentItem(item);
  while (frame_.bridge() && frame_.bridge()->IsRequestInFlight())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  OpenContextMenu(event->pos());
}

void CQvFoldersTree::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) frame_.SetFocusFlag(0);
  QTreeWidget::mouseReleaseEvent(event);
}

void CQvFoldersTree::contextMenuEvent(QContextMenuEvent* event) {
  // The right button's press opens the menu; the menu key and Shift+F10 do nothing here.
  event->accept();
}

CQvFolderView::CQvFolderView(CMainFrame& frame, QWidget* parent)
    : QWidget(parent), tree_(new CQvFoldersTree(frame, this)), banner_(new CDlgBaner(this)) {
  setObjectName(QStringLiteral("folderView"));
  banner_->setObjectName(QStringLiteral("banner"));
}

void CQvFolderView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintCaptionBand(painter, rect(), QStringLiteral("Folder List"));
}

void CQvFolderView::resizeEvent(QResizeEvent*) {
  const int cx = width();
  const int cy = height();
  banner_->setGeometry(10, cy - 90, cx, 80);
  tree_->setGeometry(2, kCaptionBandHeight + 2, cx - 2, std::max(0, cy - kCaptionBandHeight - 102));
}
