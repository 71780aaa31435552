// The lower right pane: a default page while no item is shown, else four tabs with the item's
// body, properties, recipients and attachments.
#pragma once

#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

// The body tab: subject, sender and date above the rendered body.
class CQvGWItem;
namespace ui {
class MailDocumentView;
}

class CDlgItemPriview : public QWidget {
  Q_OBJECT
 public:
  explicit CDlgItemPriview(QWidget* parent = nullptr);
  // Keeps the texts and shows the "Sent:" and "Date:" labels; the texts show with the body.
  void SetHeader(const QString& subject, const QString& sender, const QString& date);
  // Puts the kept texts in place and shows the body file; an empty path changes nothing.
  void ShowBody(const QString& path);
  QString shownPath() const { return shownPath_; }
  ui::MailDocumentView& bodyView() { return *body_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* subject_;
  QLabel* sentLabel_;
  QLabel* sender_;
  QLabel* dateLabel_;
  QLabel* date_;
  ui::MailDocumentView* body_;
  QString subjectText_, senderText_, dateText_;
  QString shownPath_;
};

// Four tabs, each page shown alone.
class CPriviewtab : public QTabWidget {
  Q_OBJECT
 public:
  explicit CPriviewtab(QWidget* parent = nullptr);
  CDlgItemPriview& bodyPage() { return *body_; }
  QTreeWidget& propertyGrid() { return *properties_; }
  QTreeWidget& recipientGrid() { return *recipients_; }
  QTreeWidget& attachmentGrid() { return *attachments_; }
  void ShowBodyTab(const QString& path);
  // The property, attachment and recipient grids from item; none empties them.
  void FillItemTabs(const CQvGWItem* item);

 private:
  CDlgItemPriview* body_;
  QTreeWidget* properties_;
  QTreeWidget* recipients_;
  QTreeWidget* attachments_;
};

class CQvPreviewView : public QWidget {
  Q_OBJECT
 public:
  explicit CQvPreviewView(QWidget* parent = nullptr);
  CPriviewtab& tabs() { return *tabs_; }
  bool showingDefault() const { return showingDefault_; }

  void ShowDefaultPreview();
  // Fills the grids from item and shows the tabs; none shows the default page.
  void ShowItem(const CQvGWItem* item);
  void SetItemHeader(const QString& subject, const QString& sender, const QString& date);
  void ShowItemBody(const QString& path);
  // True when the attachment tab is active and one of its rows is selected.

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowPages(bool item);

  bool showingDefault_ = true;
  QWidget* defaultPage_;
  CPriviewtab* tabs_;
};
