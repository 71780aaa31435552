// The controls that decide where saved files go, shared by every window that saves items or
// attachments to disk: the target folder (filled only by the folder picker) and the folder
// hierarchy options "By Folder Name" and "By Message Date" with its date formats and a sample,
// completed by the save type ".MSG" / ".EML" (item windows) or "By Subject name" (attachment
// windows). The owner runs OnInitGroup from its own initialisation and reads the members after
// UpdateData(true).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

struct SaveTargetGroupOptions {
  // The window's own completion of the group.
  enum Extra { kSaveType, kBySubjectName };
  Extra extra = kSaveType;
  QString browseText = QStringLiteral("Browse...");
  QString bySubjectText = QStringLiteral("By Subject name");
};

// Save type indexes, in the order of the radio buttons.
constexpr int kSaveTypeMsg = 0;
constexpr int kSaveTypeEml = 1;

class CSaveTargetGroup : public QWidget {
  Q_OBJECT

 public:
  explicit CSaveTargetGroup(const SaveTargetGroupOptions& options, QWidget* parent = nullptr);

  // The date formats the list offers, in its order.
  static const QStringList& DateFormats();

  const QString& TargetFolder() const { return targetFolder_; }
  int ByFolderName() const { return byFolderName_; }
  int ByMessageDate() const { return byMessageDate_; }
  const QString& DateFormat() const { return dateFormat_; }
  int BySubjectName() const { return bySubjectName_; }
  int SaveType() const { return saveType_; }
  // Taken once when the group is initialised.
  const QDateTime& CurrentDateTime() const { return currentDateTime_; }

  // Members to controls, then the date formats, the current date and time and the sample.
  void OnInitGroup();
  // true: controls to members; false: members to controls.
  void UpdateData(bool saveAndValidate);

  void OnBrowse();
  void OnByMessageDate();
  void OnDateFormatChange();

 private:
  QString targetFolder_;
  int byFolderName_ = 1;
  int byMessageDate_ = 0;
  QString dateFormat_;
  int bySubjectName_ = 0;
  int saveType_ = kSaveTypeMsg;
  QDateTime currentDateTime_;

  QLineEdit* targetEdit_;
  QPushButton* browseButton_;
  QCheckBox* byFolderNameCheck_;
  QCheckBox* byMessageDateCheck_;
  QComboBox* dateFormatList_;
  QLineEdit* sampleEdit_;
  QCheckBox* bySubjectNameCheck_ = nullptr;
  QRadioButton* msgRadio_ = nullptr;
  QRadioButton* emlRadio_ = nullptr;
};
