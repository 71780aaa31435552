/*
 * Builds a checkable copy of the main window's folder tree and answers questions about each copied
 * item by going back to the main-tree item it copies: its display kind, its reader path level and
 * its default message class. Each copy stores the address of its main-tree item in a user role, so
 * every such lookup goes through MainItemOf and needs the main tree given to SetMainTree to still
 * hold that item. FillFromSelectedRoot copies the whole top-level branch holding the main
 * selection, checks the copy of the selected folder and queues a propagation of that check to its
 * descendants. Left mouse releases and space presses queue the same propagation; noPropagation_
 * gates it, starts set and is cleared only at the end of a fill. A folder mapping, kept as two
 * parallel name lists, turns source names into target names.
 */
#include "operations/source/source_folder_tree.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "operations/source/folder_mapping_file.h"
#include "operations/source/main_window_links.h"
#include "reader/protocol/folder_kind.h"

namespace {

// Each copy keeps the main-tree item it copies; what the copy knows of its record it asks that
// item.
constexpr int kMainItemRole = Qt::UserRole;

// Reads back the address CopyItem stored; an item without a stored value converts to 0, which
// callers treat as having no main item.
const QTreeWidgetItem* MainItemOf(const QTreeWidgetItem* copy) {
  return reinterpret_cast<const QTreeWidgetItem*>(copy->data(0, kMainItemRole).value<quintptr>());
}

// Lookup key for the mapping: surrounding blanks dropped and lowercased, so " Sent ITEMS " and
// "sent items" match.
QString Comparable(const QString& name) { return name.trimmed().toLower(); }

// A level called "." or ".." would climb out of the target once the path names folders on disk;
// it becomes "_", as file-name cleaning makes it.
QString SafeTargetLevel(const QString& name) {
  // Only the trimmed name is compared, but any other name comes back untouched, blanks included: "
  // .. " becomes "_", while " a " stays " a ".
  const QString trimmed = name.trimmed();
  return trimmed == u"." || trimmed == u".." ? QStringLiteral("_") : name;
}

// Siblings stay sorted by text, as the main tree keeps them.
int SortedIndex(const QTreeWidgetItem* parent, const QString& text) {
  // Walks back from the end while the earlier sibling sorts after the text, ignoring case:
  // inserting "b" among "A", "C" gives index 1. An equal name goes after the one already there.
  int index = parent->childCount();
  while (index > 0 && QString::compare(parent->child(index - 1)->text(0), text, Qt::CaseInsensitive) > 0) --index;
  return index;
}

}  // namespace

// One column with a hidden header holds each folder name and its check box.
CSourceFolderTree::CSourceFolderTree(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("ctl1112"));
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// Copies text and icon, stores the main item's address and makes the copy checkable and unchecked.
// A child is inserted at its sorted place and opens its parent; a null parent makes a top-level
// item. The copy of the main item selected at fill time becomes selectedItem_.
QTreeWidgetItem* CSourceFolderTree::CopyItem(const QTreeWidgetItem* mainItem, QTreeWidgetItem* parentCopy) {
  auto* copy = new QTreeWidgetItem;
  copy->setText(0, mainItem->text(0));
  copy->setIcon(0, mainItem->icon(0));
  copy->setData(0, kMainItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(mainItem)));
  copy->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
  copy->setCheckState(0, Qt::Unchecked);
  if (parentCopy) {
    parentCopy->insertChild(SortedIndex(parentCopy, copy->text(0)), copy);
    parentCopy->setExpanded(true);
  } else {
    addTopLevelItem(copy);
  }
  if (mainItem == mainSelectedItem_) selectedItem_ = copy;
  return copy;
}

// Depth first: each child is copied under its parent's copy before its own children, so a parent
// copy always exists when its children are added.
void CSourceFolderTree::CopyTreeItems(const QTreeWidgetItem* mainItem, QTreeWidgetItem* copy) {
  for (int i = 0; i < mainItem->childCount(); ++i) {
    const QTreeWidgetItem* child = mainItem->child(i);
    CopyTreeItems(child, CopyItem(child, copy));
  }
}

void CSourceFolderTree::FillFromSelectedRoot() {
  if (!mainTree_) return;
  // The selection is read at fill time; with none, the main tree's root is copied and no copy
  // matches it, so nothing gets checked on a first fill.
  mainSelectedItem_ = mainTree_->GetSelectedItem();
  const QTreeWidgetItem* top = mainSelectedItem_;
  while (top && top->parent()) top = top->parent();
  if (!top) top = mainTree_->GetRootItem();
  if (!top) return;
  QTreeWidgetItem* root = CopyItem(top, nullptr);
  CopyTreeItems(top, root);
  root->setExpanded(true);
  // Checking the item does not touch its descendants; the queued propagation does that once the
  // event loop runs.
  if (selectedItem_) {
    selectedItem_->setCheckState(0, Qt::Checked);
    PostPropagateCheck(selectedItem_);
  }
  // Cleared only after the propagation was posted and before it runs, so the queued call is not
  // blocked; clicks and keys propagate only after a fill.
  noPropagation_ = false;
  scrollToItem(root);
}

// 0 comes back both without a main tree or stored item and when the main item's data is 0, so
// callers can't tell these apart.
int CSourceFolderTree::GetItemKind(const QTreeWidgetItem* item) const {
  const QTreeWidgetItem* mainItem = MainItemOf(item);
  if (!mainTree_ || !mainItem) return 0;
  return static_cast<int>(mainTree_->GetItemData(mainItem));
}

// Recursive and depth first, stopping at the first checked descendant; the item's own check is
// never read.
bool CSourceFolderTree::HasCheckedItem(const QTreeWidgetItem* item) const {
  for (int i = 0; i < item->childCount(); ++i) {
    const QTreeWidgetItem* child = item->child(i);
    if (IsChecked(child) || HasCheckedItem(child)) return true;
  }
  return false;
}

// Kind is tested only for direct children; deeper items count whenever checked, because
// HasCheckedItem ignores kind. A checked child of another kind with nothing checked below it gives
// false.
bool HasCheckedProcessableFolder(const QTreeWidgetItem* item, const CSourceFolderTree& tree) {
  for (int i = 0; i < item->childCount(); ++i) {
    const QTreeWidgetItem* child = item->child(i);
    const int kind = tree.GetItemKind(child);
    const bool processable = folder_display::IsProcessableFolder(kind);
    if ((processable && CSourceFolderTree::IsChecked(child)) || tree.HasCheckedItem(child)) return true;
  }
  return false;
}

// Without a main tree or stored item the level comes from the text alone; otherwise the main tree
// also supplies which occurrence of the name among its siblings this is, and whether the folder is
// of the trash kind.
QString CSourceFolderTree::GetReaderLevel(const QTreeWidgetItem* item) const {
  const QTreeWidgetItem* mainItem = MainItemOf(item);
  if (!mainTree_ || !mainItem) return ReaderPathLevel(item->text(0));
  return ReaderPathLevel(item->text(0), mainTree_->GetNameOccurrence(mainItem),
                         mainTree_->GetFolderKind(mainItem) == folder_kind::kTrash);
}

// Each listed kind picks an "IPF." class and any other kind gives "IPF.NOTE"; the closing replace
// turns the prefix into "IPM.", so kCalendar gives "IPM.Appointment". Each name keeps its letter
// case as written.
QString GetDefaultMessageClass(int folderKind) {
  QString folderClass;
  switch (folderKind) {
    case folder_kind::kCalendar:
      folderClass = QStringLiteral("IPF.Appointment");
      break;
    case folder_kind::kJournal:
      folderClass = QStringLiteral("IPF.Journal");
      break;
    case folder_kind::kStickyNotes:
      folderClass = QStringLiteral("IPF.StickyNote");
      break;
    case folder_kind::kChecklist:
      folderClass = QStringLiteral("IPF.TASK");
      break;
    case folder_kind::kContacts:
      folderClass = QStringLiteral("IPF.CONTACT");
      break;
    default:
      folderClass = QStringLiteral("IPF.NOTE");
      break;
  }
  return folderClass.replace(QStringLiteral("IPF."), QStringLiteral("IPM."));
}

QString CSourceFolderTree::GetItemMessageClass(const QTreeWidgetItem* item) const {
  const QTreeWidgetItem* mainItem = MainItemOf(item);
  // With no main tree or stored item, kind 0 is passed.
  return GetDefaultMessageClass(mainTree_ && mainItem ? mainTree_->GetFolderKind(mainItem) : 0);
}

QString CSourceFolderTree::GetTargetLevel(const QTreeWidgetItem* item) const {
  return SafeTargetLevel(GetMappedItemText(item));
}

// An empty mapped name falls back to the item's own text, so a pair mapping a name to "" leaves
// that folder's name as it is.
QString CSourceFolderTree::GetMappedItemText(const QTreeWidgetItem* item) const {
  const QString mapped = FindMappedFolder(item->text(0));
  return mapped.isEmpty() ? item->text(0) : mapped;
}

// Linear search bounded by the shorter list; the first match wins, so a duplicated source resolves
// to its earliest pair. The Outlook name is returned untrimmed.
QString CSourceFolderTree::FindMappedFolder(const QString& name) const {
  const QString wanted = Comparable(name);
  for (qsizetype i = 0; i < groupWiseFolders_.size() && i < outlookFolders_.size(); ++i)
    if (Comparable(groupWiseFolders_[i]) == wanted) return outlookFolders_[i];
  return {};
}

void CSourceFolderTree::LoadFolderMapping() { LoadFolderMapping(FolderMappingFilePath()); }

// Appends without clearing, so loading twice doubles the pairs; lookups then still return the
// first match. Call ClearFolderMapping first to replace the mapping.
void CSourceFolderTree::LoadFolderMapping(const QString& mappingFile) {
  for (const FolderMappingPair& pair : ReadFolderMappingFile(mappingFile)) {
    groupWiseFolders_.append(pair.groupWiseName);
    outlookFolders_.append(pair.outlookName);
  }
}

void CSourceFolderTree::ClearFolderMapping() {
  groupWiseFolders_.clear();
  outlookFolders_.clear();
}

// Only descendants change; the item keeps its own state.
void CSourceFolderTree::SetCheckRecursive(QTreeWidgetItem* item, Qt::CheckState state) {
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* child = item->child(i);
    child->setCheckState(0, state);
    SetCheckRecursive(child, state);
  }
}

// The flag both keeps the writes from re-entering and skips propagation whenever a caller has set
// it; a null item, such as a click on empty space, does nothing.
void CSourceFolderTree::PropagateCheck(QTreeWidgetItem* item) {
  if (!item || noPropagation_) return;
  noPropagation_ = true;
  SetCheckRecursive(item, item->checkState(0));
  noPropagation_ = false;
}

void CSourceFolderTree::PostPropagateCheck(QTreeWidgetItem* item) {
  // Queued so it runs after the tree's own handling has toggled the box. The item is captured as a
  // raw pointer and used when the call runs.
  QMetaObject::invokeMethod(this, [this, item] { PropagateCheck(item); }, Qt::QueuedConnection);
}

void CSourceFolderTree::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  // The base handler runs first. Any left release over an item queues a propagation, even one that
  // only selects the row, and then rewrites the descendants with the item's unchanged state.
  if (!noPropagation_ && event->button() == Qt::LeftButton) PostPropagateCheck(itemAt(event->position().toPoint()));
}

void CSourceFolderTree::keyPressEvent(QKeyEvent* event) {
  // Posted before the base handler toggles the box; since it runs later, it still reads the new
  // state. The current item is captured now.
  if (!noPropagation_ && event->key() == Qt::Key_Space) PostPropagateCheck(currentItem());
  QTreeWidget::keyPressEvent(event);
}
