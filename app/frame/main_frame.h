// Tidemark's main window: menu bar, toolbar, status bar and three panes (folder tree, item
// list, preview). It routes every command, asks before it closes and owns the reader bridge.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

#include "app/frame/command_rules.h"
#include "platform/win/window.h"

class CDlgGroupWiseData;
class CTidemarkApp;
class CQvFolderView;
class CQvItemView;
class CQvPreviewView;
class QAction;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit CMainFrame(CTidemarkApp& app);
  ~CMainFrame() override;

  CTidemarkApp& app() { return app_; }
  CQvFolderView& folderView() { return *folderView_; }
  CQvItemView& itemView() { return *itemView_; }
  CQvPreviewView& previewView() { return *previewView_; }
  QToolBar& toolBar() { return *toolBar_; }
  // The bridge to Wellhead; none before start-up.
  CDlgGroupWiseData* bridge() { return bridge_.get(); }
  QSplitter& mainSplitter() { return *mainSplitter_; }
  QSplitter& rightSplitter() { return *rightSplitter_; }

  // The action of a command; none for a number the frame does not route.
  QAction* action(int command) const { return actions_.value(command); }
  // Runs a command as its menu item or button would, when it is enabled.
  void SendCommand(int command);
  // Whether the command's rule lets it run with what the panes hold now; the panes' context
  // menus enable their entries by it.
  bool CanRunCommand(int command) const { return IsCommandEnabled(command, CurrentSelection()); }

  int focusFlag() const { return focusFlag_; }
  void SetFocusFlag(int flag);

  // The panes, the menu bar and the toolbar, off while a request to Wellhead runs; turning
  // them on enables the frame itself too, unless a modal operation runs.
  void EnablePanes(bool enable);
  // The frame stays disabled from the first until the last of these ends, whatever the
  // requests to Wellhead made meanwhile do to its panes.
  void BeginModalOperation();
  void EndModalOperation();

  // Empties the item list and the preview and lists the folder of item.
  void SelectFolder(QTreeWidgetItem* item);
  // Empties the tree, the item list and the preview and gives the tree a new root.
  QTreeWidgetItem* ResetFolderTree();
  // After a listing: the caption shows the listed folder and its row count. A listing stopped
  // before the folder's end says so, with the folder's item count when it is known (>= 0).
  void UpdateItemCountCaption(bool stopped, int folderItems);
  // The path of the selected folder, else of the context menu's folder, else "".
  QString GetSelectedFolderPath() const;
  // Previews a row of the item list; none shows the default page. The item is fetched and its
  // tabs filled at once; its body is built on a thread of its own and shown when ready, unless
  // another preview was asked for meanwhile.
  void PreviewItem(QTreeWidgetItem* row);
  // A preview's body is still being built.
  bool PreviewPending() const { return previewShown_ != previewAsked_; }

  void OnAddGroupWise();
  void UpdateCommandStates();
  // What closing the window does once the user confirmed, short of closing it: Wellhead is told
  // to quit, the requests to it end and the layout is kept.
  void PrepareToEnd();

 public slots:
  // Posted once the window is on screen: scratch PST session, then Add GroupWise.
  void OnStartup();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QAction* AddCommand(int command, const QString& text);
  void CreateMenus();
  void CreateToolBar();
  void CreatePanes();
  FrameSelection CurrentSelection() const;
  void RunCommand(int command);
  void OnSaveItem();
  void OnSelectAll();
  void OnAbout();
  void OnHelpFile();
  void OnHomePage();
  void SaveLayout() const;
  bool RestoreLayout();

  CTidemarkApp& app_;
  // Found by Wellhead under the window's title: its dialogs open over this window.
  win::Window captionWindow_;
  std::unique_ptr<CDlgGroupWiseData> bridge_;
  QSplitter* mainSplitter_ = nullptr;
  QSplitter* rightSplitter_ = nullptr;
  CQvFolderView* folderView_ = nullptr;
  CQvItemView* itemView_ = nullptr;
  CQvPreviewView* previewView_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QToolButton* saveItemButton_ = nullptr;
  QHash<int, QAction*> actions_;
  int focusFlag_ = 0;
  int modalOperations_ = 0;
  QString listedFolderPath_;
  bool layoutRestored_ = false;
  bool firstShow_ = true;
  // Builds the previews' bodies one at a time, in the order asked, off the window's thread.
  QThreadPool previewWork_;
  // The preview asked for last, which the work compares against to drop what was overtaken;
  // and the one last shown.
  std::atomic<int> previewAsked_ = 0;
  int previewShown_ = 0;
};
