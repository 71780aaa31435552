/*
 * Builds the lower right preview pane. CQvPreviewView paints the caption band and places a white
 * default page and a CPriviewtab over the same area beneath it, and ShowPages makes one of the two
 * visible. CPriviewtab holds the body page at tab 0 and three report grids that sort on a header
 * click, which FillItemTabs refills. The body page keeps the texts SetHeader gives it and puts
 * them on screen only when ShowBody gets a non-empty path, so a caller sets the header before it
 * shows the body.
 */
#include "app/views/preview_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>

#include "app/views/caption_band.h"
#include "app/views/item_view.h"
#include "app/views/preview_fill.h"
#include "platform/ui/mail_document_view.h"
#include "platform/ui/report_columns.h"

namespace {

struct GridColumn {
  const char* header;
  int width;
};

// A grid whose columns move by dragging their headers and sort by a header click.
QTreeWidget* NewReportGrid(const QString& name, std::initializer_list<GridColumn> columns) {
  auto* grid = new QTreeWidget;
  grid->setObjectName(name);
  grid->setRootIsDecorated(false);
  grid->setColumnCount(static_cast<int>(columns.size()));
  QStringList headers;
  for (const GridColumn& column : columns) headers << QString::fromLatin1(column.header);
  grid->setHeaderLabels(headers);
  QList<int> widths;
  for (const GridColumn& column : columns) widths << column.width;
  grid->header()->setSectionsMovable(true);
  grid->header()->setSortIndicatorShown(true);
  grid->header()->setSectionsClickable(true);
  // No arrow until a header click sorts the rows: they come in the order of the item.
  grid->header()->setSortIndicator(-1, Qt::AscendingOrder);
  // After the header options: the sort indicator takes room beside the header text.
  ui::SetDesignColumnWidths(*grid, widths);
  // The lambda does the sorting itself: a click on the column whose indicator already shows
  // ascending sorts that column descending, and any other click sorts the clicked column
  // ascending.
  QObject::connect(grid->header(), &QHeaderView::sectionClicked, grid, [grid](int column) {
    const QHeaderView* h = grid->header();
    const bool flip = h->sortIndicatorSection() == column && h->sortIndicatorOrder() == Qt::AscendingOrder;
    grid->sortItems(column, flip ? Qt::DescendingOrder : Qt::AscendingOrder);
  });
  return grid;
}

// A white page around one grid, with a 10-pixel margin.
QWidget* GridPage(QTreeWidget* grid) {
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, Qt::white);
  page->setPalette(palette);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(grid);
  return page;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

CDlgItemPriview::CDlgItemPriview(QWidget* parent)
    : QWidget(parent),
      subject_(NewLabel(this, QStringLiteral("ctl1080"))),
      sentLabel_(NewLabel(this, QStringLiteral("ctl1081"), QStringLiteral("Sent:"))),
      sender_(NewLabel(this, QStringLiteral("ctl1082"))),
      dateLabel_(NewLabel(this, QStringLiteral("ctl1083"), QStringLiteral("Date:"))),
      date_(NewLabel(this, QStringLiteral("ctl1084"))),
      body_(new ui::MailDocumentView(this)) {
  setObjectName(QStringLiteral("bodyPage"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  QFont subjectFont(QStringLiteral("Arial"));
  subjectFont.setPixelSize(20);
  subjectFont.setBold(true);
  subject_->setFont(subjectFont);
  // The "Sent:" and "Date:" captions stay hidden until SetHeader runs, so a page with no item
  // shows no bare labels.
  for (QLabel* label : {sentLabel_, dateLabel_}) {
    label->setStyleSheet(QStringLiteral("color: rgb(0,0,255)"));
    label->hide();
  }
}

void CDlgItemPriview::SetHeader(const QString& subject, const QString& sender, const QString& date) {
  // Nothing changes on screen here except the two captions; the three texts wait in members until
  // ShowBody.
  subjectText_ = subject;
  senderText_ = sender;
  dateText_ = date;
  sentLabel_->show();
  dateLabel_->show();
}

void CDlgItemPriview::ShowBody(const QString& path) {
  // Returning before the texts are copied keeps the header and the body of the previous call in
  // place.
  if (path.isEmpty()) return;
  subject_->setText(subjectText_);
  sender_->setText(senderText_);
  date_->setText(dateText_);
  shownPath_ = path;
  body_->ShowFile(path);
}

void CDlgItemPriview::resizeEvent(QResizeEvent*) {
  // The header lines sit where the dialog units of the original page put them.
  const int cx = width();
  // At a width of 900 the subject is 600 wide, the sender is 450 wide from x 80, and the date
  // caption and date start at 640 and 685, so the date ends 5 pixels from the edge; std::max keeps
  // a narrow page from producing negative positions or sizes.
  subject_->setGeometry(10, 8, std::max(0, cx * 2 / 3), 24);
  sentLabel_->setGeometry(25, 32, 45, 16);
  sender_->setGeometry(80, 32, std::max(0, cx / 2), 16);
  dateLabel_->setGeometry(std::max(0, cx - 260), 12, 40, 16);
  date_->setGeometry(std::max(0, cx - 215), 12, 210, 16);
  // The body takes the rest of the page, 20 pixels in from each side, 50 from the top and 10 from
  // the bottom: at 900 by 500 it is 860 by 440.
  body_->setGeometry(20, 50, std::max(0, cx - 40), std::max(0, height() - 60));
}

CPriviewtab::CPriviewtab(QWidget* parent)
    : QTabWidget(parent),
      body_(new CDlgItemPriview),
      properties_(NewReportGrid(QStringLiteral("propertyGrid"),
                                {{"Name", 200}, {"Type", 80}, {"Value", 300}})),
      recipients_(NewReportGrid(QStringLiteral("recipientGrid"),
                                {{"Name", 100}, {"Address Type", 80}, {"Email Address", 150}, {"Type", 70}})),
      attachments_(NewReportGrid(QStringLiteral("attachmentGrid"),
                                 {{"", 20}, {"Name", 100}, {"Type", 80}, {"Size", 80}})) {
  setObjectName(QStringLiteral("previewTabs"));
  // The body page must stay the first tab, because ShowBodyTab brings it forward by selecting
  // index 0.
  addTab(body_, QStringLiteral("Item Body"));
  addTab(GridPage(properties_), QStringLiteral("Item Property"));
  addTab(GridPage(recipients_), QStringLiteral("Recipient"));
  addTab(GridPage(attachments_), QStringLiteral("Attachment"));
}

void CPriviewtab::ShowBodyTab(const QString& path) {
  body_->ShowBody(path);
  // The body tab comes to the front even when an empty path has left the page unchanged.
  setCurrentIndex(0);
}

void CPriviewtab::FillItemTabs(const CQvGWItem* item) {
  // Each fill clears its grid first, so a null item leaves all three grids empty.
  FillProperties(*properties_, item);
  FillAttachments(*attachments_, item);
  FillRecipients(*recipients_, item);
  // The new rows are in the item's order, whatever an earlier header click sorted.
  for (QTreeWidget* grid : {properties_, attachments_, recipients_}) grid->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

CQvPreviewView::CQvPreviewView(QWidget* parent)
    : QWidget(parent), defaultPage_(new QWidget(this)), tabs_(new CPriviewtab(this)) {
  setObjectName(QStringLiteral("previewView"));
  defaultPage_->setObjectName(QStringLiteral("defaultPreview"));
  defaultPage_->setAutoFillBackground(true);
  QPalette palette = defaultPage_->palette();
  palette.setColor(QPalette::Window, Qt::white);
  defaultPage_->setPalette(palette);
  // The pane starts on the default page and stays there until an item or body is shown.
  ShowPages(false);
}

void CQvPreviewView::ShowPages(bool item) {
  showingDefault_ = !item;
  tabs_->setVisible(item);
  defaultPage_->setVisible(!item);
}

void CQvPreviewView::ShowDefaultPreview() { ShowPages(false); }

void CQvPreviewView::ShowItem(const CQvGWItem* item) {
  tabs_->FillItemTabs(item);
  // The grids are filled, and so emptied, even for a null item; after that the default page takes
  // over.
  ShowPages(item != nullptr);
}

void CQvPreviewView::SetItemHeader(const QString& subject, const QString& sender, const QString& date) {
  tabs_->bodyPage().SetHeader(subject, sender, date);
}

void CQvPreviewView::ShowItemBody(const QString& path) {
  // The tabs replace the default page even when the path is empty and the body stays as it was.
  ShowPages(true);
  tabs_->ShowBodyTab(path);
}

void CQvPreviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintCaptionBand(painter, rect(), QStringLiteral("Item Preview"));
}

void CQvPreviewView::resizeEvent(QResizeEvent*) {
  // Both pages share the area below the caption band, inset by 2 pixels; ShowPages keeps only one
  // of them visible, so their overlap never shows.
  const QRect area(2, kCaptionBandHeight + 2, width() - 2, std::max(0, height() - kCaptionBandHeight - 2));
  tabs_->setGeometry(area);
  defaultPage_->setGeometry(area);
}
