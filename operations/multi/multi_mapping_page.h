// The multiple-mailbox wizard's mapping page: one row per source mailbox (a top-level item of the
// source folder tree) with the target mailbox it goes into, mapped by name when the page is
// filled, by the pick list (Map Mailbox) or by typing the name; Validate Target opens each
// mapped mailbox once to show whether it can be opened.
#pragma once

#include <QString>

#include "platform/ui/wizard_sheet.h"
#include "targets/mailbox_directory.h"

class QTreeWidget;
class QTreeWidgetItem;

class CExportMultipleMailboxInLiveMappingPage : public ui::WizardPage {
  Q_OBJECT

 public:
  enum Column {
    kSourceMailboxColumn = 0,
    kTargetMailboxColumn,
    kValidationColumn,
    kMainTreeItemColumn,
    kCurrentTreeItemColumn,
    kTargetPointerColumn,
  };

  explicit CExportMultipleMailboxInLiveMappingPage(QWidget* parent = nullptr);

  void OnInitDialog() override;
  void OnSetActive() override;
  int OnWizardBack() override;
  int OnWizardNext() override;

  // The target page's successful Next sets it; this page's successful Next clears it.
  void SetRefresh(bool refresh) { refresh_ = refresh; }
  // Before the directory the rows point into is freed: every mapping is dropped and the rows are
  // built anew at the next activation.
  void ForgetTargets();

  // Maps the row to the target server's mailbox that the name names (FindMailboxNamed), when
  // there is one, and says whether there was. Editing a row's target name unmaps the row and
  // clears its validation.
  bool MapRowByName(const QString& name, QTreeWidgetItem* row);
  void AutoMapRows();
  // Button 1196: the pick list for the first selected row.
  void OnMapMailbox();
  // Button 1195: "Valid", "Invalid" (with the reason when the typed name matches no mailbox) or
  // the session's error text in every row.
  void OnValidateTarget();

  QTreeWidget* Grid() const { return grid_; }
  ST_EXCHANGE* TargetServer() const { return targetServer_; }

  // What a row holds, by value; none for references it does not hold.
  static ST_MAILBOX_DETAIL* TargetMailbox(const QTreeWidgetItem* row);
  static QTreeWidgetItem* SourceTreeItem(const QTreeWidgetItem* row);
  static QString TargetMailboxName(const QTreeWidgetItem* row);

 private:
  // Validate Target and Next: the row's target becomes the mailbox its target name names now, or
  // none.
  bool MapRowAsItReads(QTreeWidgetItem* row);
  static void SetTargetMailbox(QTreeWidgetItem* row, ST_MAILBOX_DETAIL* mailbox);

  ST_EXCHANGE* targetServer_ = nullptr;
  QTreeWidget* grid_ = nullptr;
  bool refresh_ = true;
};
