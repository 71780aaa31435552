// The upper right pane: the caption band and the grid of the listed folder's items, with the
// item ID and item type kept in two hidden columns for later requests.
#pragma once

#include <QMenu>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

#include "app/views/batched_feed.h"

class CMainFrame;

namespace itemgrid {
constexpr int kImportance = 0;
constexpr int kIcon = 1;
constexpr int kAttachment = 2;
constexpr int kFrom = 3;
constexpr int kSubject = 4;
constexpr int kDate = 5;
constexpr int kItemId = 6;
constexpr int kItemType = 7;
constexpr int kColumnCount = 8;
}  // namespace itemgrid

// The first selected row in row order; none when no row is selected.
QTreeWidgetItem* GetFirstSelectedGridRow(const QTreeWidget& grid);

class CQvItemList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CQvItemList(CMainFrame& frame, QWidget* parent = nullptr);

  // A new row (not yet in the grid) with its identity.
  static QTreeWidgetItem* NewRow();
  // Takes the row and appends it with the rows appended about the same time: it shows at the
  // latest a feed interval later, or at ShowAppendedRows.
  void AppendRow(QTreeWidgetItem* row);
  // Every row appended so far is in the grid.
  void ShowAppendedRows() { appendedRows_.Flush(); }
  // Empties the grid, appended rows included; the next rows come in listing order, so no column
  // shows a sort arrow.
  void RemoveAllRows();
  // Previews the first selected row when it is not the row previewed last.
  void OnSelectionChange();
  void SaveSelectedItems();
  void SaveSelectedAttachments();
  void SelectAllRows();
  void OnContextCommand(int command);
  void OpenContextMenu(const QPoint& viewportPos);
  QMenu& contextMenu() { return contextMenu_; }

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CMainFrame& frame_;
  QMenu contextMenu_;
  CBatchedFeed<std::unique_ptr<QTreeWidgetItem>> appendedRows_;
  qint64 rememberedRow_ = 0;  // serial of the row previewed last; 0 none
  int sortedColumn_ = -1;     // -1: listing order
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool selectionGuard_ = false;
};

class CQvItemView : public QWidget {
  Q_OBJECT
 public:
  explicit CQvItemView(CMainFrame& frame, QWidget* parent = nullptr);
  CQvItemList& grid() { return *grid_; }
  // Stores and shows the caption; an empty text shows the stored one again.
  void DrawCaption(const QString& text);
  QString caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString caption_ = QStringLiteral("Item List");
  CQvItemList* grid_;
};
