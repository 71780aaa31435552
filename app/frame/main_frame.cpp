/*
 * Builds and runs the main window. The constructor makes one QAction for each command in
 * kAllCommands, and the menus and the toolbar reuse those same actions, so enabling an action once
 * updates every place that shows it. UpdateCommandStates recomputes each action's state from a
 * snapshot of the panes whenever the tree's or the grid's selection or rows change. Triggered
 * actions go through RunCommand, which passes folder-tree commands to the tree and handles the
 * rest itself. Start-up creates the reader bridge and the scratch PST session; closing asks for
 * confirmation, shuts the reader down and saves the layout.
 */
#include "app/frame/main_frame.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "model/helpers/folder_paths.h"
#include "model/helpers/folders.h"
#include "app/application/tidemark_app.h"
#include "app/bridge/reader_bridge.h"
#include "app/binding/mail_dll_loader.h"
#include "app/frame/about_dialog.h"
#include "app/frame/command_ids.h"
#include "app/frame/link_opener.h"
#include "app/preview/item_preview.h"
#include "app/views/folder_view.h"
#include "app/views/item_view.h"
#include "app/views/preview_view.h"
#include "app/application/app_message_box.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/window_placement.h"

namespace {

// Each number here gets exactly one action in the constructor. A number left out has no action, so
// action() returns null for it and SendCommand ignores it.
constexpr int kAllCommands[] = {
    cmd::kAddGroupWise,         cmd::kRefresh,         cmd::kSaveFolderItems,
    cmd::kSaveFolderAttachments, cmd::kSaveListItems,  cmd::kSaveListAttachments,
    cmd::kExportToPst,          cmd::kExportToLiveMailbox, cmd::kExportToPublicFolder,
    cmd::kExportToArchive,      cmd::kExportMultipleMailboxes, cmd::kSelectAll, cmd::kSaveItem,
    cmd::kExit,                 cmd::kAbout,           cmd::kHelpFile,
    cmd::kHomePage,             cmd::kStatusBar};

// The text used by menus and shared actions. The toolbar's Save Item, Export and Help buttons set
// their own text instead.
QString CommandText(int command) {
  switch (command) {
    case cmd::kAddGroupWise: return QStringLiteral("Add GroupWise");
    case cmd::kRefresh: return QStringLiteral("Refresh");
    case cmd::kSaveFolderItems: return QStringLiteral("Folder Items");
    case cmd::kSaveListItems: return QStringLiteral("List Items");
    case cmd::kSaveFolderAttachments: return QStringLiteral("Folder Attachments");
    case cmd::kSaveListAttachments: return QStringLiteral("List Attachments");
    case cmd::kExportToLiveMailbox: return QStringLiteral("Export Item in Live Exchange Mailbox");
    case cmd::kExportToPublicFolder: return QStringLiteral("Export Item in Live Exchange Public Folder");
    case cmd::kExportToArchive: return QStringLiteral("Export Item in Live Exchange Archive Mailbox");
    case cmd::kExportMultipleMailboxes: return QStringLiteral("Export Multiple Mailbox in Live Exchange");
    case cmd::kExportToPst: return QStringLiteral("Export in Outlook PST ");
    case cmd::kExit: return QStringLiteral("Exit");
    case cmd::kStatusBar: return QStringLiteral("&Status Bar");
    case cmd::kSelectAll: return QStringLiteral("Select All Item");
    case cmd::kAbout: return QStringLiteral("About");
    case cmd::kHelpFile: return QStringLiteral("Help CHM");
    case cmd::kHomePage: return QStringLiteral("Home Page");
    case cmd::kSaveItem: return QStringLiteral("Save Item");
  }
  return {};  // commands that no menu or button shows
}

// This is the QSettings organization name; the application name is given at each use, and the
// layout values live under kLayoutGroup.
constexpr char kSettingsKey[] = "Tidemark2";
// Used when no layout was saved, and shrunk per dimension to the screen's available size: for
// example, an available area of 1280x720 gives 1100x720.
constexpr QSize kDefaultSize(1100, 750);
constexpr char kLayoutGroup[] = "Settings2";

// A local file URL to the readme in the program folder, so OpenLink words a failure as a file that
// no program opens.
QString HomePage() { return QUrl::fromLocalFile(GetProgramFolder() + "/README.md").toString(); }


}  // namespace

CMainFrame::CMainFrame(CTidemarkApp& app) : app_(app), captionWindow_(app.GetTitle()) {
  setObjectName(QStringLiteral("mainFrame"));
  setWindowTitle(app_.GetTitle());
  // The actions must exist before CreateMenus and CreateToolBar, which look them up by number and
  // would get null otherwise.
  for (int command : kAllCommands) AddCommand(command, CommandText(command));
  // The panes come before anything that runs UpdateCommandStates, because CurrentSelection
  // dereferences the folder and item views. A selection signal that fires before CreateToolBar is
  // harmless, since saveItemButton_ is checked for null.
  CreatePanes();
  CreateMenus();
  CreateToolBar();
  statusBar()->setObjectName(QStringLiteral("statusBar"));
  // The size the window opens at, as far as the screen has room for it.
  const QSize room = screen() ? screen()->availableGeometry().size() : QSize();
  resize(room.isEmpty() ? kDefaultSize : kDefaultSize.boundedTo(room));
  // A single worker thread, so preview bodies are built one at a time in the order they were
  // queued.
  previewWork_.setMaxThreadCount(1);
  // Its frame as well, which a window manager draws only once the window shows.
  ui::KeepOnScreen(*this);
  // A restored layout overrides the default size set above, and showEvent then skips its default
  // placement and splitter sizing.
  layoutRestored_ = RestoreLayout();
  // Actions start enabled; this brings them in line with the empty panes before the window first
  // shows.
  UpdateCommandStates();
  ui::SetMainWindow(this);
}

CMainFrame::~CMainFrame() {
  // No preview is built any more once the builder's session closes and its files go.
  previewWork_.clear();
  // clear() only drops builds still in the queue; waitForDone() still waits for one that is
  // already running.
  previewWork_.waitForDone();
  app_.builder().CloseGWSession();
  bridge_.reset();
  // Once no fetch can write there any more.
  RemovePreviewFiles();
}

// Registers the action under its number and on the window. The status-bar action is a checkable
// toggle that shows or hides the bar directly and never reaches RunCommand; every other action
// calls RunCommand with its number when triggered.
QAction* CMainFrame::AddCommand(int command, const QString& text) {
  auto* action = new QAction(text, this);
  action->setObjectName(QStringLiteral("cmd%1").arg(command));
  actions_.insert(command, action);
  addAction(action);  // reachable by its number even where no menu shows it
  if (command == cmd::kStatusBar) {
    action->setCheckable(true);
    action->setChecked(true);
    connect(action, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
  } else {
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
  }
  return action;
}

// The menus hold the shared actions from actions_, so their enabled state follows
// UpdateCommandStates with no extra wiring.
void CMainFrame::CreateMenus() {
  menuBar()->setObjectName(QStringLiteral("menuBar"));
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->addAction(action(cmd::kAddGroupWise));
  file->addAction(action(cmd::kRefresh));
  file->addSeparator();
  QMenu* saveItem = file->addMenu(QStringLiteral("Save Item"));
  saveItem->setObjectName(QStringLiteral("saveItemMenu"));
  saveItem->addAction(action(cmd::kSaveFolderItems));
  saveItem->addAction(action(cmd::kSaveListItems));
  QMenu* saveAttachments = file->addMenu(QStringLiteral("Save Attachments"));
  saveAttachments->setObjectName(QStringLiteral("saveAttachmentsMenu"));
  saveAttachments->addAction(action(cmd::kSaveFolderAttachments));
  saveAttachments->addAction(action(cmd::kSaveListAttachments));
  file->addAction(action(cmd::kExportToPst));
  file->addSeparator();
  for (int command : {cmd::kExportToLiveMailbox, cmd::kExportToPublicFolder, cmd::kExportToArchive,
                      cmd::kExportMultipleMailboxes})
    file->addAction(action(command));
  file->addSeparator();
  file->addAction(action(cmd::kExit));
  QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
  view->addAction(action(cmd::kStatusBar));
  view->addAction(action(cmd::kSelectAll));
  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  help->addAction(action(cmd::kAbout));
  help->addAction(action(cmd::kHelpFile));
  help->addAction(action(cmd::kHomePage));
}

void CMainFrame::CreateToolBar() {
  toolBar_ = addToolBar(QStringLiteral("Standard"));
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setIconSize(QSize(32, 32));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  QStyle* s = style();
  action(cmd::kAddGroupWise)->setIcon(s->standardIcon(QStyle::SP_DriveNetIcon));
  action(cmd::kSaveFolderItems)->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
  action(cmd::kExportToPst)->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
  action(cmd::kAbout)->setIcon(s->standardIcon(QStyle::SP_MessageBoxInformation));
  action(cmd::kHelpFile)->setIcon(s->standardIcon(QStyle::SP_DialogHelpButton));

  toolBar_->addAction(action(cmd::kAddGroupWise));
  toolBar_->addSeparator();
  // "Save Item" runs Folder Items and drops down Folder Items and List Items.
  saveItemButton_ = new QToolButton(toolBar_);
  saveItemButton_->setObjectName(QStringLiteral("toolbarSaveItem"));
  saveItemButton_->setText(QStringLiteral("Save Item"));
  saveItemButton_->setIcon(action(cmd::kSaveFolderItems)->icon());
  saveItemButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  saveItemButton_->setPopupMode(QToolButton::MenuButtonPopup);
  auto* dropDown = new QMenu(saveItemButton_);
  dropDown->addAction(action(cmd::kSaveFolderItems));
  dropDown->addAction(action(cmd::kSaveListItems));
  saveItemButton_->setMenu(dropDown);
  // A click on the button's main part goes through SendCommand, which checks the rule again; the
  // drop-down entries are the shared actions.
  connect(saveItemButton_, &QToolButton::clicked, this, [this] { SendCommand(cmd::kSaveFolderItems); });
  toolBar_->addWidget(saveItemButton_);
  // The Export and Help buttons are separate actions with their own text. Export copies every
  // enabled change from the shared action. Help has no such link; its command is always enabled.
  QAction* exportButton = toolBar_->addAction(action(cmd::kExportToPst)->icon(),
                                              QStringLiteral("Export in Outlook PST"));
  exportButton->setObjectName(QStringLiteral("toolbarExportToPst"));
  connect(exportButton, &QAction::triggered, this, [this] { SendCommand(cmd::kExportToPst); });
  connect(action(cmd::kExportToPst), &QAction::enabledChanged, exportButton, &QAction::setEnabled);
  toolBar_->addSeparator();
  toolBar_->addAction(action(cmd::kAbout));
  QAction* helpButton = toolBar_->addAction(action(cmd::kHelpFile)->icon(), QStringLiteral("Help"));
  helpButton->setObjectName(QStringLiteral("toolbarHelp"));
  connect(helpButton, &QAction::triggered, this, [this] { SendCommand(cmd::kHelpFile); });
}

// The item list and the preview share the right splitter. Only the main splitter's right side
// stretches, so the tree keeps its width when the window grows.
void CMainFrame::CreatePanes() {
  mainSplitter_ = new QSplitter(Qt::Horizontal, this);
  mainSplitter_->setObjectName(QStringLiteral("mainSplitter"));
  mainSplitter_->setChildrenCollapsible(false);
  folderView_ = new CQvFolderView(*this, mainSplitter_);
  rightSplitter_ = new QSplitter(Qt::Vertical, mainSplitter_);
  rightSplitter_->setObjectName(QStringLiteral("rightSplitter"));
  rightSplitter_->setChildrenCollapsible(false);
  itemView_ = new CQvItemView(*this, rightSplitter_);
  previewView_ = new CQvPreviewView(rightSplitter_);
  mainSplitter_->setStretchFactor(1, 1);
  setCentralWidget(mainSplitter_);

  CQvItemList& grid = itemView_->grid();
  // Selection changes in either pane, and rows added to or removed from the grid, all rerun the
  // rules, so Select All and the save commands follow the panes.
  connect(&folderView_->tree(), &QTreeWidget::itemSelectionChanged, this, &CMainFrame::UpdateCommandStates);
  connect(&grid, &QTreeWidget::itemSelectionChanged, this, &CMainFrame::UpdateCommandStates);
  connect(grid.model(), &QAbstractItemModel::rowsInserted, this, &CMainFrame::UpdateCommandStates);
  connect(grid.model(), &QAbstractItemModel::rowsRemoved, this, &CMainFrame::UpdateCommandStates);
}

// A snapshot of four things: whether a tree node is selected, whether the grid has a selected row,
// whether the grid has any top-level rows, and the last focus flag.
FrameSelection CMainFrame::CurrentSelection() const {
  const CQvItemList& grid = itemView_->grid();
  return {folderView_->tree().selectedItem() != nullptr, GetFirstSelectedGridRow(grid) != nullptr,
          grid.topLevelItemCount() > 0, focusFlag_};
}

// Every registered action is evaluated again. The toolbar's Save Item button follows the Folder
// Items rule, because its click runs that command.
void CMainFrame::UpdateCommandStates() {
  const FrameSelection selection = CurrentSelection();
  for (auto it = actions_.cbegin(); it != actions_.cend(); ++it)
    it.value()->setEnabled(IsCommandEnabled(it.key(), selection));
  if (saveItemButton_) saveItemButton_->setEnabled(IsCommandEnabled(cmd::kSaveFolderItems, selection));
}

// The states are recomputed at once, because the Save Item rule depends on the flag.
void CMainFrame::SetFocusFlag(int flag) {
  focusFlag_ = flag;
  UpdateCommandStates();
}

// The states are refreshed first, so an out-of-date enabled state cannot run a command that the
// current panes forbid. A number with no action, or a disabled one, does nothing.
void CMainFrame::SendCommand(int command) {
  UpdateCommandStates();
  QAction* a = action(command);
  if (a && a->isEnabled()) a->trigger();
}

// Folder-tree commands are caught before the switch and go to the tree's context handler. A
// command matched by neither, such as the status-bar toggle, does nothing here.
void CMainFrame::RunCommand(int command) {
  CQvFoldersTree& tree = folderView_->tree();
  CQvItemList& grid = itemView_->grid();
  if (IsFolderTreeCommand(command)) {
    tree.OnContextCommand(command);
    return;
  }
  switch (command) {
    case cmd::kAddGroupWise: OnAddGroupWise(); return;
    case cmd::kRefresh: tree.OnSelectFolder(); return;
    case cmd::kSaveListItems: grid.SaveSelectedItems(); return;
    case cmd::kSaveListAttachments: grid.SaveSelectedAttachments(); return;
    case cmd::kSelectAll: OnSelectAll(); return;
    case cmd::kSaveItem: OnSaveItem(); return;
    case cmd::kExit: close(); return;
    case cmd::kAbout: OnAbout(); return;
    case cmd::kHelpFile: OnHelpFile(); return;
    case cmd::kHomePage: OnHomePage(); return;
  }
}

// Uses the same focus-flag split as the Save Item rule: flag 0 saves the selected folder's items
// through the tree, flag 1 saves the selected rows, and otherwise nothing happens.
void CMainFrame::OnSaveItem() {
  const FrameSelection s = CurrentSelection();
  if (s.focusFlag == 0 && s.treeItemSelected)
    folderView_->tree().OnContextCommand(cmd::kSaveFolderItems);
  else if (s.focusFlag == 1 && s.listRowSelected)
    itemView_->grid().SaveSelectedItems();
}

void CMainFrame::OnSelectAll() { itemView_->grid().SelectAllRows(); }

// The dialog lives on the stack and exec() runs its own event loop, so this returns only after the
// box is closed.
void CMainFrame::OnAbout() {
  CDlgAbout about(app_.GetTitle(), HomePage(), this);
  about.exec();
}

// The help file in the program folder is checked first, so a missing file gives a reinstall
// message instead of OpenLink's no-program message.
void CMainFrame::OnHelpFile() {
  const QString path = GetProgramFolder() + "/Tidemark.chm";
  if (!QFileInfo::exists(path)) {
    ShowAppMessage(QStringLiteral("Help file not found please reinstall the software."));
    return;
  }
  OpenLink(QUrl::fromLocalFile(path));
}

void CMainFrame::OnHomePage() { OpenLink(QUrl(HomePage())); }

// Turning the panes on also enables the window itself, but only when no modal operation is
// counted. Turning them off leaves the window's own state unchanged.
void CMainFrame::EnablePanes(bool enable) {
  if (enable && modalOperations_ == 0) setEnabled(true);
  for (QWidget* pane : std::initializer_list<QWidget*>{folderView_, itemView_, previewView_,
                                                       menuBar(), toolBar_})
    pane->setEnabled(enable);
}

// Counted, so nested operations keep the window disabled until the last one ends: two begins and
// one end, for example, still leave it disabled.
void CMainFrame::BeginModalOperation() {
  ++modalOperations_;
  setEnabled(false);
}

void CMainFrame::EndModalOperation() {
  // An end with no matching begin is ignored, so the count never goes negative.
  if (modalOperations_ > 0 && --modalOperations_ == 0) setEnabled(true);
}

// There is no bridge before OnStartup, so the command does nothing then. A failure with empty
// error text shows no message.
void CMainFrame::OnAddGroupWise() {
  if (!bridge_) return;
  QString errorText;
  if (!bridge_->Connect(&folderView_->tree(), errorText) && !errorText.isEmpty()) ShowAppMessage(errorText);
}

void CMainFrame::SelectFolder(QTreeWidgetItem* item) {
  PreviewItem(nullptr);
  itemView_->DrawCaption(QStringLiteral("Item List"));
  itemView_->grid().RemoveAllRows();
  const QString path = folderView_->tree().GetItemPath(item);
  // The root and the accounts hold no items.
  if (!item || !item->parent() || !item->parent()->parent() || !bridge_) return;
  // Kept for UpdateItemCountCaption, which shows the folder once the listing ends and then clears
  // this path. Only nodes at depth two or more get here.
  listedFolderPath_ = path;
  QString errorText;
  if (!bridge_->ListFolderItems(path, errorText, &itemView_->grid()) && !errorText.isEmpty())
    ShowAppMessage(errorText);
}

QTreeWidgetItem* CMainFrame::ResetFolderTree() {
  PreviewItem(nullptr);
  itemView_->DrawCaption(QStringLiteral("Item List"));
  CQvFoldersTree& tree = folderView_->tree();
  tree.clear();
  itemView_->grid().RemoveAllRows();
  // Returns the new root. The preview and the item list are emptied first, then clear() deletes
  // every tree item.
  return tree.InsertSorted(nullptr, QStringLiteral("GroupWise Mailbox"), 0, 19);
}

// Does nothing unless a listing set listedFolderPath_, and clears it afterwards, so a second call
// for the same listing changes nothing. For example, 40 rows of a 100-item folder, stopped, give
// "<path>: <Item Count = 40 of 100, listing stopped>"; with folderItems -1 the count is "40,
// listing stopped".
void CMainFrame::UpdateItemCountCaption(bool stopped, int folderItems) {
  if (listedFolderPath_.isEmpty()) return;
  const QString path = ShownFolderPath(listedFolderPath_);
  QString count = QString::number(itemView_->grid().topLevelItemCount());
  if (stopped) {
    if (folderItems >= 0) count += " of " + QString::number(folderItems);
    count += ", listing stopped";
  }
  itemView_->DrawCaption(path + ": <Item Count = " + count + ">");
  listedFolderPath_.clear();
}

QString CMainFrame::GetSelectedFolderPath() const {
  CQvFoldersTree& tree = folderView_->tree();
  return tree.GetItemPath(tree.selectedItem());
}

// The bridge is made on the first call only, and later calls reuse it. An open failure with empty
// text gets a fixed message, and Add GroupWise runs either way.
void CMainFrame::OnStartup() {
  if (!bridge_) {
    bridge_ = std::make_unique<CDlgGroupWiseData>(*this, app_.readerProgram());
    if (const auto limit = app_.readerStartLimit()) bridge_->SetReaderStartLimit(*limit);
  }
  PreviewItem(nullptr);
  setWindowTitle(app_.GetTitle());
  QString errorText;
  if (!app_.builder().OpenPSTSession(errorText)) {
    if (errorText.isEmpty()) errorText = QStringLiteral("Can Not Logon Temp PST File.");
    ShowAppMessage(errorText);
  }
  OnAddGroupWise();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Also while Wellhead works on a login or listing: Yes tells it to quit and ends the request,
  // so that the bridge's threads are not left waiting.
  const int answer = ui::Dialogs().MessageBox({this,
                                               QStringLiteral("Are you sure you want to close the application?"),
                                               QStringLiteral("Confirmation"), ui::MessageButtons::YesNo});
  // Any answer but Yes ignores the event, so the window stays open and nothing is shut down or
  // saved.
  if (answer != ui::IDYES) {
    event->ignore();
    return;
  }
  PrepareToEnd();
  event->accept();
}

// Shuts the reader down first, then writes the layout.
void CMainFrame::PrepareToEnd() {
  if (bridge_) bridge_->OnShutdownReader();
  SaveLayout();
}

bool CMainFrame::event(QEvent* event) {
  // The native window is made when the window first shows and made anew under another id when
  // the first web page in the preview needs another kind of surface: Wellhead must find the
  // current one.
  if (event->type() == QEvent::WinIdChange) captionWindow_.setNativeWindowId(internalWinId());
  return QMainWindow::event(event);
}

// The setup below runs only on the first show, and only when no saved layout was restored. For
// example, a 1000x700 main splitter gives the tree 300 and the right side 700; the item list gets
// 700/2-30 = 320 and the preview 380.
void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!firstShow_) return;
  firstShow_ = false;
  if (layoutRestored_) return;
  // The default size's frame, now that it has one, within the screen as well.
  ui::MoveWithinScreen(*this);
  const int width = mainSplitter_->width();
  const int height = mainSplitter_->height();
  mainSplitter_->setSizes({300, std::max(0, width - 300)});
  const int itemHeight = height / 2 - 30;
  rightSplitter_->setSizes({itemHeight, std::max(0, height - itemHeight)});
}

// isVisibleTo(this) records the status bar's own setting even while the window is hidden. In this
// file the layout is written only from PrepareToEnd, so a close that was not confirmed keeps the
// earlier layout.
void CMainFrame::SaveLayout() const {
  QSettings settings(QString::fromLatin1(kSettingsKey), QStringLiteral("Tidemark"));
  settings.beginGroup(QString::fromLatin1(kLayoutGroup));
  settings.setValue("geometry", saveGeometry());
  settings.setValue("windowState", saveState());
  settings.setValue("statusBar", statusBar()->isVisibleTo(this));
  settings.setValue("mainSplitter", mainSplitter_->saveState());
  settings.setValue("rightSplitter", rightSplitter_->saveState());
}

// Whether a geometry value exists decides if a layout counts as saved. Any other missing value
// falls back: the status bar is shown, and the window and splitter states are left as they are.
bool CMainFrame::RestoreLayout() {
  QSettings settings(QString::fromLatin1(kSettingsKey), QStringLiteral("Tidemark"));
  settings.beginGroup(QString::fromLatin1(kLayoutGroup));
  if (!settings.contains("geometry")) return false;
  restoreGeometry(settings.value("geometry").toByteArray());
  restoreState(settings.value("windowState").toByteArray());
  action(cmd::kStatusBar)->setChecked(settings.value("statusBar", true).toBool());
  mainSplitter_->restoreState(settings.value("mainSplitter").toByteArray());
  rightSplitter_->restoreState(settings.value("rightSplitter").toByteArray());
  return true;
}
