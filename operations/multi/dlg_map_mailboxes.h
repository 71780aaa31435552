// The mapping page's pick list: the mailboxes of the target server, one of which the user picks.
#pragma once

#include <QDialog>
#include <QString>

#include "targets/mailbox_directory.h"

class QTreeWidget;

class CDlgMapMailboxes : public QDialog {
  Q_OBJECT

 public:
  // The server's mailboxes are listed; none without a server.
  explicit CDlgMapMailboxes(ST_EXCHANGE* server, QWidget* parent = nullptr);

  // The display name of the mailbox picked with OK.
  const QString& ChosenName() const { return chosenName_; }
  QTreeWidget* Grid() const { return grid_; }

  // OK: the first selected row's name; without a selected row a message, and the dialog stays.
  void OnOK();

 private:
  ST_EXCHANGE* server_;
  QString chosenName_;
  QTreeWidget* grid_;
};
