// Wellhead's one GroupWise session: the objects that stay open between requests, the run
// state that stops long walks, the diagnostic log and the windows that show progress.
//
// The user-interface thread and the worker of an open progress dialog share it. One request at
// a time uses the GroupWise objects: whoever works with them holds the GroupWise lock, which
// is recursive because item requests are served inside a folder transfer on the same thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>

#include "model/helpers/folder_positions.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/exceptions.h"
#include "platform/win/window.h"
#include "reader/session/proxy_entries.h"
#include "reader/session/item_preparation.h"
#include "reader/session/listing_output.h"
#include "reader/session/log_file.h"
#include "reader/session/login_modes.h"
#include "reader/session/reader_messages.h"
#include "reader/session/notification_sink.h"
#include "reader/session/progress_windows.h"
#include "reader/session/unread_items.h"

struct ST_GW_ITEM_INFO;
class CQvGWItem;

namespace reader {

// Run states, as Tidemark sends them and the progress dialogs set them.
constexpr int kRunStateRun = 0;
constexpr int kRunStateStop = 1;
constexpr int kRunStatePaused = 2;

// The text a login reports when the GroupWise session object cannot be created.
QString GetGroupWiseCreateErrorText(const com::OleException& reason);

// The image of a folder in Tidemark's tree from its GroupWise folder type; -1 for types without one.
int MapGWFolderType(int folderType);
// The item kind of a message from its class name and mail flag (17 for address-book entries).
int MapGWItemClass(QString className, int mailFlag);

class CQvGWSession {
 public:
  explicit CQvGWSession(const QString& logFolder = ProgramFolder());
  virtual ~CQvGWSession();
  CQvGWSession(const CQvGWSession&) = delete;
  CQvGWSession& operator=(const CQvGWSession&) = delete;

  // Releases every GroupWise object the session holds; the numbering, login mode, run state and
  // windows keep their values.
  void ReleaseAllPointers();

  void WriteLog(const QString& text);
  // A fixed line becomes text only when the log is on: the walks write many per item.
  void WriteLog(const char* text);
  void WriteLog2(const QString& text);
  bool logOn() const { return logOn_; }

  // The GroupWise lock, taken without waiting: the user-interface thread must never block on
  // a worker (the worker's progress messages need that thread), nor a worker on a request.
  std::unique_lock<std::recursive_mutex> TryLockGroupWise() {
    return std::unique_lock<std::recursive_mutex>(groupWiseLock_, std::try_to_lock);
  }

  int stopFlag() const { return stopFlag_.load(); }
  void setStopFlag(int runState) { stopFlag_.store(runState); }
  // The loops end only on a stop; a paused run goes on.
  bool StopRequested() const;
  // The stop test of a listing's walk: a stop it ends on makes the listing a stopped one.
  bool ListingStopRequested();
  // The last listing ended on a stop before the folder's end.
  bool listingStopped() const { return listingStopped_; }

  // The extraction ahead that the running folder transfer feeds; none outside transfers.
  ItemPreparation* itemPreparation() const { return itemPreparation_; }
  void setItemPreparation(ItemPreparation* preparation) { itemPreparation_ = preparation; }
  // Set on the thread that extracts ahead, for the extraction it runs: its keep-alives and stop
  // checks are traced instead of sent, and its files land in the trace's folder.
  static void SetThreadAheadTrace(AheadTrace* trace);
  static AheadTrace* ThreadAheadTrace();
  // Whether an extraction saves every attachment or only those a preview shows; an extraction
  // ahead always serves the full request.
  bool SavesAllAttachments() const;

  QString guiWindowTitle() const;
  void setGuiWindowTitle(const QString& title);

  // Tidemark's bridge window, looked up by the GUI window title; remembered as the GUI window.
  win::WindowHandle FindGuiWindow();
  // The window the notifications go to until a send to it fails or the title changes.
  win::WindowHandle guiWindow() const;
  // Sends one notification to the remembered bridge window, or to the one found anew when there
  // is none or it has gone; dropped when no window has the title. With a sink set, the sink takes
  // every notification instead (tests capture them there).
  void SendNotification(int code, const QByteArray& payload);
  void setNotificationSink(NotificationSink* sink) { notificationSink_.store(sink); }
  // The keep-alive of every long loop: RDN_PING, except while an item dialog is attached (its own
  // loop shows Wellhead alive, and Tidemark waits in the listing). During a listing it also hands
  // on the rows and progress that have waited long enough.
  void PingGui();
  void SendItemCount(int count);
  // The number of items a listing is about to walk: RDN_ITEMCOUNT, and to the item dialog too
  // while one is attached.
  void AnnounceItemCount(int count);
  // Tells the bridge that a requested folder path names no folder, so that it does not take the
  // silence for an empty folder.
  void SendFolderNotFound();
  void SendItemInfo(const ST_GW_ITEM_INFO& record);
  // Every string of every notification goes through here into its slot.
  void StringToCHAR(TextSlot& slot, const QString& text);

  StatusLabel* statusLabel() const { return statusLabel_.load(); }
  void setStatusLabel(StatusLabel* label) { statusLabel_.store(label); }
  ItemDialogWindow* itemDialogWindow() const { return itemDialogWindow_.load(); }
  void setItemDialogWindow(ItemDialogWindow* window) { itemDialogWindow_.store(window); }

  // The logins. Each returns true when the login call itself succeeded, and otherwise leaves
  // its reason in the error text. The send-tree flag is non-zero when Tidemark wants the
  // folder trees.
  virtual bool DefaultLogin(QString& errorText, int sendTree);
  virtual bool MainLogin(const QString& userId, const QString& address, int port, const QString& password,
                         QString& errorText, int sendTree);
  virtual bool ProxyLogin(const QString& userId, const QString& address, int port, const QString& password,
                          QString& errorText, int sendTree);
  virtual bool OfflineLogin(const QString& userId, const QString& password, const QString& cachingPath,
                            QString& errorText, int sendTree);
  virtual bool RemoteLogin(const QString& password, const QString& remotePath, QString& errorText, int sendTree);

  // The proxy walk: every account that the system address book opens as a proxy mailbox.
  bool MultiLogin(com::DispatchDriver& account, int sendTree, QString& errorText);

  // The folder tree walk: the account's root, its folders depth first, then its trash.
  // A proxy account is named by ProxyAccountName of the entry that opened it.
  bool FillAllAccountFolder(com::DispatchDriver& account, int sendTree, QString& errorText,
                            const ProxyEntry* entry = nullptr);
  // shownPath: the folder as the user finds it in the tree, levels joined with "\".
  bool FillAllChildFolders(com::DispatchDriver& folder, int parentId, const QString& shownPath);
  // Folders the walks could not read and left out with everything below them, one note each:
  // the folder's path, what of it was lost and, when there is one, the reason. Taken by whoever
  // tells the user, which empties the list.
  void NoteUnreadFolder(const QString& shownPath, const QString& what, const QString& reason);
  QStringList TakeUnreadFolders();
  // GroupWise's notes on damage it found in the account's post office and read around, each
  // logged and kept once until whoever tells the user takes them.
  void NotePostOfficeDamage(com::DispatchDriver& account);
  QStringList TakePostOfficeDamage();

  // Folder paths: the account's level and the folders' levels (ReaderPathLevel), joined with
  // kFolderPathSeparator. The resolved folder is left in the current folder.
  bool GetFolderHandle(const QString& folderPath, QString& errorText);
  bool GetSingleLoginFolderHandle(const QString& folderPath, QString& errorText);
  bool GetAddressBookInfo(const QString& folderPath, QString& errorText);
  // The child named so in the collection reached by collectionPath (the path up to the name)
  // becomes the current folder; false, with none, when there is no such child.
  bool GetFoldersHandle(const ReaderLevel& level, com::DispatchDriver& folders, const QString& collectionPath);
  void GetChildFolders(com::DispatchDriver& folders);
  // A read on the way down a folder path failed: the first such failure is why the path's folder
  // was not reached, if it was not.
  void NoteLookUpFailure(const QString& failure);
  bool GetRootFolders(com::DispatchDriver& account, com::DispatchDriver& root, QString& errorText);

  // The listing of one folder as rows, and the folder transfer as item summaries. True when the
  // path named a folder (or the trash) and every item was read; false with the error text empty
  // when it named none (told to Tidemark apart), and false with what could not be read. The walk
  // goes on past what it cannot read. Every row has reached the bridge when the listing returns.
  virtual bool FillAllItems(const QString& folderPath, QString& errorText);
  virtual bool GetAllItemFromFolder(const QString& folderPath, QString& errorText);

  // The trash rule shared by both routes: route 0 lists the trash, route 1 announces it.
  static constexpr int kTrashRouteRows = 0;
  static constexpr int kTrashRouteSummaries = 1;
  bool FillTrashItems(const QString& folderPath, QString& errorText, int route);
  bool FillAllItemsFolder(com::DispatchDriver& folder, QString& errorText);
  bool FillTrashFolder(com::DispatchDriver& trash, QString& errorText);
  void FillMessageInList(com::DispatchDriver& message, bool excludeTestOff);
  bool FillAllContactsOfFolder(com::DispatchDriver& folder, QString& errorText);
  int IsMessageAttachment(com::DispatchDriver& message);
  QString GetMessageSubject(com::DispatchDriver& message);

  bool SendAllItemsOfFolder2(com::DispatchDriver& folder, QString& errorText);
  bool SendMessageToGUI(com::DispatchDriver& message, int folderType, QString& errorText);
  // Hands the positions of the messages after queuedUpTo up to lastIndex (1-based) to the
  // extraction ahead.
  void QueueAhead(int lastIndex, int& queuedUpTo);
  bool SendAllContactsOfFolder(com::DispatchDriver& folder, QString& errorText);
  bool SendTrashItemsOfFolder(com::DispatchDriver& trash, QString& errorText);
  // The end of one folder's walk: with items it could not read, the folder failed; false then,
  // with the error text saying what was not read. The walk's own result otherwise.
  bool EndFolderWalk(const UnreadItems& unread, int count, bool result, QString& errorText);

  // The item requests: each fills the item and releases the message or entry it used.
  virtual bool FillPreviewMessageProperty(const QString& itemId, CQvGWItem* item, QString& errorText);
  virtual bool FillPreviewContactProperty(const QString& index, CQvGWItem* item, QString& errorText);
  virtual bool FillMessageProperty2(const QString& itemId, CQvGWItem* item, QString& errorText);
  virtual bool FillContactProperty2(const QString& index, CQvGWItem* item, QString& errorText);
  virtual bool FillMessageProperty3(CQvGWItem* item, QString& errorText);
  virtual bool FillCurrentContactProperty(CQvGWItem* item, QString& errorText);

  // Saves one attachment of the current message; the saved file's path.
  virtual QString SaveSelectedAttachment(const QString& name, int position, const QString& folder,
                                         QString& errorText);

  // Shared by the routines of the walk, the listings and the item extraction.
  int accountId = 0;
  int folderIdCounter = 0;
  bool saveAllAttachments = true;
  int loginMode = login_mode::kOnline;
  com::DispatchDriver groupWiseSession;
  com::DispatchDriver account;
  com::DispatchDriver rootFolder;
  com::DispatchDriver currentFolder;
  com::DispatchDriver proxyAccount;
  QString proxyAccountName;
  com::DispatchDriver currentMessage;
  com::DispatchDriver currentAddressBookEntry;
  // The folder that the last listing as rows showed: the entry requests by index read it, so a
  // folder transfer in between (which replaces the current folder) cannot redirect them.
  com::DispatchDriver listedFolder;

 private:
  void ForgetGuiWindow();
  // FillAllItems inside the listing's output.
  bool ListFolderRows(const QString& folderPath, QString& errorText);
  // One row of the running listing.
  void ListRow(const ST_GW_LIST_ROW& row);
  // The results of the two listing routes.
  bool FolderNotFound(QString& errorText);
  // The path's folder was not reached: as not found, or failed with why a read on the way failed.
  bool FolderNotReached(QString& errorText);
  bool FolderRead(QString& errorText) const;

  CQvLogFile log_;
  bool logOn_ = false;
  QStringList unreadFolders_;  // the walk's thread only
  QStringList postOfficeDamage_;  // the walk's thread only
  // What the running listing or transfer could not read; empty while it read everything.
  QString folderReadFailure_;
  // Why the last folder path was not followed to its end; empty when nothing failed on the way.
  QString lookUpFailure_;
  mutable std::mutex titleMutex_;
  QString guiWindowTitle_;
  win::WindowHandle guiWindow_;
  std::atomic<StatusLabel*> statusLabel_{nullptr};
  std::atomic<ItemDialogWindow*> itemDialogWindow_{nullptr};
  std::atomic<NotificationSink*> notificationSink_{nullptr};
  std::atomic<int> stopFlag_{kRunStateRun};
  // The running listing's rows and progress; the walking thread's, and only while it lists.
  std::optional<ListingOutput> listing_;
  bool listingStopped_ = false;
  // Of the root folder's tree; they go with it.
  FolderPositions folderPositions_;
  ItemPreparation* itemPreparation_ = nullptr;  // the user-interface thread's
  std::recursive_mutex groupWiseLock_;
};

}  // namespace reader
