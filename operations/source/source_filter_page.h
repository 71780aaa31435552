// The page of every save and export wizard that limits what is taken from the checked folders
// (item types and message dates) and, in the export wizards, edits the folder mapping.
#pragma once

#include <QDateTime>
#include <QString>

#include "operations/source/item_filter.h"
#include "platform/ui/wizard_sheet.h"

class MainFolderTree;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

class CSourceFilterPage : public ui::WizardPage {
  Q_OBJECT

 public:
  enum Mode { kSaveMode = 0, kExportMode = 1 };

  explicit CSourceFilterPage(Mode mode, QWidget* parent = nullptr);

  // What the run pages read when they become active.
  const ST_ITEM_FILTER* Filter() const { return &filter_; }
  int UseFolderMapping() const { return useFolderMapping_; }

  // The mapping file the page loads and writes: the program folder's, unless set before the
  // page is first shown.
  void SetFolderMappingFile(const QString& path) { mappingFile_ = path; }
  const QString& FolderMappingFile() const { return mappingFile_; }
  // The main window's tree whose folders the mapping dialog offers.
  void SetMainTree(const MainFolderTree* mainTree) { mainTree_ = mainTree; }

  void OnInitDialog() override;
  int OnWizardNext() override;

  void LoadFolderMapping();
  // False, with the reason, when the file could not be written.
  bool SaveFolderMapping(QString* error);
  void UpdateDateControls();
  bool IsSourceFolderMapped(const QString& name, int rowToSkip) const;

 private:
  QCheckBox* AddTypeCheck(int id, const QString& text);
  void OnFolderMappingCheck();
  void OnAddMapping();
  void OnEditMapping();
  void OnRemoveMapping();
  int SelectedMappingRow() const;
  void UpdateMembers();

  int useFolderMapping_;
  const MainFolderTree* mainTree_ = nullptr;
  ST_ITEM_FILTER filter_;
  QComboBox* dateModeBox_;
  QLabel* fromLabel_;
  QLabel* toLabel_;
  QDateEdit* fromPicker_;
  QDateEdit* toPicker_;
  QDateTime toDate_;
  QDateTime fromDate_;
  int dateModeIndex_ = kDateAll;
  Mode mode_;
  QCheckBox* mailCheck_;
  QCheckBox* calendarCheck_;
  QCheckBox* contactCheck_;
  QCheckBox* taskCheck_;
  QCheckBox* noteCheck_;
  QCheckBox* documentCheck_;
  QCheckBox* mappingCheck_;
  QTreeWidget* mappingList_;
  QPushButton* addButton_;
  QPushButton* editButton_;
  QPushButton* removeButton_;
  QString mappingFile_;
};
