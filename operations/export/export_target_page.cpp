/*
 * Builds and validates the export target page. A radio pair picks one existing PST file or new
 * files in a folder, and the checkboxes turn the password, split and profile options on and off.
 * OnWizardNext copies the controls into the int and string members, refuses choices that are
 * incomplete or out of range, and works out the split limit in bytes. The run page reads those
 * members, so DoDataExchange must have run before they hold the controls' text.
 */
#include "operations/export/export_target_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "operations/source/message_box.h"
#include "platform/ui/dialog_service.h"

namespace {

// Gives each control the object name "ctl" followed by its id, for example ctl1158 for the size
// unit box.
QString ControlName(int id) { return QStringLiteral("ctl%1").arg(id); }

template <typename Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(ControlName(id));
  return widget;
}

// The allowed split size in one unit, the bytes one unit stands for, and the message shown when
// the typed size falls outside the range.
struct SplitUnit {
  int minimum;
  int maximum;
  std::int64_t bytes;
  const char* outside;
};

// Indexed by the size unit box: "MB", "GB".
constexpr SplitUnit kSplitUnits[] = {
    {100, 51200, 0x100000, "PST file size should be between \"100 MB\" to \"51200 MB\"."},
    {1, 50, 0x40000000, "PST file size should be between \"1 GB\" to \"50 GB\"."},
};

constexpr int kShownPathCharacters = 60;

}  // namespace

CExportTargetPage::CExportTargetPage(QWidget* parent)
    : ui::WizardPage(parent),
      sizeUnitBox_(Named(new QComboBox(this), 1158)),
      profileBox_(Named(new QComboBox(this), 1159)),
      existingRadio_(Named(new QRadioButton(QStringLiteral("Export on Existing PST"), this), 1144)),
      newRadio_(Named(new QRadioButton(QStringLiteral("Export and create new  PST"), this), 1149)),
      existingPathEdit_(Named(new QLineEdit(this), 1161)),
      browseFileButton_(Named(new QPushButton(QStringLiteral("Browse..."), this), 1162)),
      folderLabel_(Named(new QLabel(QStringLiteral("Folder"), this), 1151)),
      folderEdit_(Named(new QLineEdit(this), 1125)),
      browseFolderButton_(Named(new QPushButton(QStringLiteral("Browse..."), this), 1126)),
      unicodeCheck_(Named(new QCheckBox(QStringLiteral("Create Unicode PST"), this), 260)),
      passwordCheck_(Named(new QCheckBox(QStringLiteral("Is PST File Password"), this), 1150)),
      passwordEdit_(Named(new QLineEdit(this), 1046)),
      splitCheck_(Named(new QCheckBox(QStringLiteral("Split PST File Size After"), this), 1156)),
      splitSizeEdit_(Named(new QLineEdit(this), 1160)),
      profileCheck_(Named(new QCheckBox(QStringLiteral("Add PST File in Profile"), this), 1167)) {
  passwordEdit_->setEchoMode(QLineEdit::Password);
  // Allows only digits, at most nine, so toInt in DoDataExchange stays within int range; an empty
  // edit reads as 0.
  splitSizeEdit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), splitSizeEdit_));
  // Starts checked, which matches unicode_ starting at 1.
  unicodeCheck_->setChecked(true);
  // Room for a path of a few folders, so the sheet is sized for one rather than for the
  // controls' default width.
  for (QLineEdit* path : {existingPathEdit_, folderEdit_})
    path->setMinimumWidth(path->fontMetrics().averageCharWidth() * kShownPathCharacters);
  // The profile controls are hidden, so addToProfile_ can only change if OnAddToProfile is called
  // from code.
  profileCheck_->hide();
  profileBox_->hide();

  auto* existingBox = new QGroupBox(QStringLiteral("Select PST File"), this);
  auto* existing = new QHBoxLayout(existingBox);
  existing->addWidget(existingPathEdit_, 1);
  existing->addWidget(browseFileButton_);

  auto* newBox = new QGroupBox(QStringLiteral("Create New PST"), this);
  auto* created = new QGridLayout(newBox);
  created->addWidget(folderLabel_, 0, 0);
  created->addWidget(folderEdit_, 0, 1);
  created->addWidget(browseFolderButton_, 0, 2);
  created->addWidget(unicodeCheck_, 1, 0, 1, 3);
  created->addWidget(passwordCheck_, 2, 0);
  created->addWidget(passwordEdit_, 2, 1, 1, 2);

  auto* splitRow = new QHBoxLayout;
  splitRow->addWidget(splitCheck_);
  splitRow->addWidget(splitSizeEdit_);
  splitRow->addWidget(sizeUnitBox_);
  splitRow->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(existingRadio_);
  layout->addWidget(existingBox);
  layout->addWidget(newRadio_);
  layout->addWidget(newBox);
  layout->addLayout(splitRow);
  layout->addWidget(profileCheck_);
  layout->addWidget(profileBox_);
  layout->addStretch();

  // These handlers use clicked rather than toggled, so the setChecked calls inside them do not
  // fire them again.
  connect(existingRadio_, &QRadioButton::clicked, this, &CExportTargetPage::OnExistingPst);
  connect(newRadio_, &QRadioButton::clicked, this, &CExportTargetPage::OnNewPst);
  connect(browseFileButton_, &QPushButton::clicked, this, &CExportTargetPage::OnBrowsePstFile);
  connect(browseFolderButton_, &QPushButton::clicked, this, &CExportTargetPage::OnBrowseFolder);
  connect(passwordCheck_, &QCheckBox::clicked, this, &CExportTargetPage::OnPasswordOption);
  connect(splitCheck_, &QCheckBox::clicked, this, &CExportTargetPage::OnSplitOption);
  connect(profileCheck_, &QCheckBox::clicked, this, &CExportTargetPage::OnAddToProfile);
  // Uses toggled so unicode_ follows the box even when the box is changed by setChecked.
  connect(unicodeCheck_, &QCheckBox::toggled, this, [this](bool on) { unicode_ = on ? 1 : 0; });
}

// The units are filled here, so index 0 (MB) is the default; the page always opens in new-file
// mode.
void CExportTargetPage::OnInitDialog() {
  sizeUnitBox_->addItems({QStringLiteral("MB"), QStringLiteral("GB")});
  sizeUnitBox_->setCurrentIndex(0);
  passwordEdit_->setEnabled(passwordOption_ != 0);
  splitSizeEdit_->setEnabled(split_ != 0);
  sizeUnitBox_->setEnabled(split_ != 0);
  profileBox_->setEnabled(addToProfile_ != 0);
  newPst_ = 1;
  EnableModeControls(true);
  newRadio_->setChecked(true);
}

void CExportTargetPage::DoDataExchange() {
  existingPstPath_ = existingPathEdit_->text();
  pstFolder_ = folderEdit_->text();
  password_ = passwordEdit_->text();
  splitSize_ = splitSizeEdit_->text().toInt();
  unicode_ = unicodeCheck_->isChecked() ? 1 : 0;
}

void CExportTargetPage::ShowPaths() {
  existingPathEdit_->setText(existingPstPath_);
  folderEdit_->setText(pstFolder_);
}

// Enables the group for one mode and disables the other group; the password edit also needs the
// password option to be on.
void CExportTargetPage::EnableModeControls(bool newFiles) {
  existingPathEdit_->setEnabled(!newFiles);
  browseFileButton_->setEnabled(!newFiles);
  for (QWidget* control : {static_cast<QWidget*>(folderLabel_), static_cast<QWidget*>(folderEdit_),
                           static_cast<QWidget*>(browseFolderButton_), static_cast<QWidget*>(unicodeCheck_),
                           static_cast<QWidget*>(passwordCheck_)})
    control->setEnabled(newFiles);
  passwordEdit_->setEnabled(newFiles && passwordOption_ != 0);
}

void CExportTargetPage::OnExistingPst() {
  newPst_ = 0;
  EnableModeControls(false);
}

void CExportTargetPage::OnNewPst() {
  newPst_ = 1;
  EnableModeControls(true);
}

// The member is flipped and the box is then set from it, so the member is the value that counts;
// the box only matches it while the two started in step.
void CExportTargetPage::OnPasswordOption() {
  passwordOption_ = passwordOption_ ? 0 : 1;
  passwordCheck_->setChecked(passwordOption_ != 0);
  passwordEdit_->setEnabled(passwordOption_ != 0);
}

void CExportTargetPage::OnSplitOption() {
  split_ = split_ ? 0 : 1;
  splitCheck_->setChecked(split_ != 0);
  splitSizeEdit_->setEnabled(split_ != 0);
  sizeUnitBox_->setEnabled(split_ != 0);
}

void CExportTargetPage::OnAddToProfile() {
  addToProfile_ = addToProfile_ ? 0 : 1;
  profileCheck_->setChecked(addToProfile_ != 0);
  profileBox_->setEnabled(addToProfile_ != 0);
}

void CExportTargetPage::OnBrowsePstFile() {
  ui::FileRequest request;
  request.owner = this;
  request.mode = ui::FileMode::Open;
  request.filter = QStringLiteral("PST Files (*.PST *.pst)");
  const std::optional<QString> chosen = ui::Dialogs().ChooseFile(request);
  if (!chosen) return;
  // ShowPaths rewrites both path edits from the members, so the text in both edits is read first;
  // otherwise the other edit would lose what was typed into it.
  DoDataExchange();
  existingPstPath_ = *chosen;
  ShowPaths();
}

void CExportTargetPage::OnBrowseFolder() {
  DoDataExchange();
  const std::optional<QString> chosen =
      ui::Dialogs().BrowseForFolder({this, QStringLiteral("Select The Target Folder"), false});
  // An empty choice is treated the same as a cancel, and the folder is left unchanged.
  if (!chosen || chosen->isEmpty()) return;
  pstFolder_ = *chosen;
  ShowPaths();
}

// Returns 0 to move on, or kWizardStay after showing why the page cannot be left.
int CExportTargetPage::OnWizardNext() {
  // An empty size edit now shows 0; if split is on, 0 then fails the range check in either unit.
  if (splitSizeEdit_->text().isEmpty()) splitSizeEdit_->setText(QStringLiteral("0"));
  DoDataExchange();
  const auto refuse = [this](const char* text) {
    ShowMessage(this, QString::fromUtf8(text));
    return ui::kWizardStay;
  };
  if (newPst_) {
    if (pstFolder_.isEmpty()) return refuse("Please select the folder path to save file.");
    if (passwordOption_ && password_.isEmpty()) return refuse("Please enter the password to protect the PST file.");
  } else {
    if (existingPstPath_.isEmpty()) return refuse("Please select the PST file for further process.");
    // Set only in existing-file mode, so it keeps its last value when new files are chosen.
    checkedPstPath_ = existingPstPath_;
  }
  if (split_) {
    // Any index other than 1 falls back to MB.
    const int unitIndex = sizeUnitBox_->currentIndex() == 1 ? 1 : 0;
    const SplitUnit& unit = kSplitUnits[unitIndex];
    // For example, 20 is accepted with GB but refused with MB, where the minimum is 100.
    if (splitSize_ < unit.minimum || splitSize_ > unit.maximum) return refuse(unit.outside);
    // The cast comes before the multiply: 200 MB gives 200 × 0x100000 = 209,715,200 bytes, and 50
    // GB gives 53,687,091,200 bytes, which would overflow an int.
    splitLimit_ = static_cast<std::int64_t>(splitSize_) * unit.bytes;
  }
  // Read in both modes; with no items added to the box, this is empty.
  profileName_ = profileBox_->currentText();
  return 0;
}
