// Tidemark's only link to Wellhead, as the main window sees it: the reader client's requests on
// the threads they run on, the main panes off while Wellhead works, the folder tree and the item
// rows built from Wellhead's notifications, and the messages that tell the user what failed.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "app/bridge/folder_tree_records.h"
#include "app/bridge/reader_client.h"
#include "app/bridge/reader_wait.h"
#include "app/views/batched_feed.h"
#include "platform/win/window.h"

class CMainFrame;
class CQvFoldersTree;
class CQvItemList;
class CQvGWItem;

class CDlgGroupWiseData : private ReaderClient::Listener {
 public:
  // readerProgram: the Wellhead executable to start when none runs.
  CDlgGroupWiseData(CMainFrame& frame, QString readerProgram);
  // Waits for the worker threads; notifications still on their way are dropped.
  ~CDlgGroupWiseData() override;
  CDlgGroupWiseData(const CDlgGroupWiseData&) = delete;
  CDlgGroupWiseData& operator=(const CDlgGroupWiseData&) = delete;

  // Requests that Wellhead leaves unanswered (it ended, or the user gave up waiting for it) fail
  // with ReaderGoneText, those it is too busy to serve with the client's ReaderBusyText. Those that take readerGone set it when they failed for want of Wellhead
  // (not running, or no answer) rather than for the request itself.

  // Add GroupWise: finds or starts Wellhead and asks it for a login on the connect thread. A
  // login that Wellhead leaves unanswered is reported in a message box when it ends.
  bool Connect(CQvFoldersTree* tree, QString& errorText);
  // Lists a folder into the grid on the listing thread. A folder Wellhead does not find, a listing
  // it leaves unanswered and one that could not read every item are reported in a message box
  // when the listing ends.
  bool ListFolderItems(const QString& path, QString& errorText, CQvItemList* grid);
  // One item into a transfer file and back into item; for previews and list saves.
  bool FetchPreviewItem(const QString& itemId, CQvGWItem* item, QString& errorText);
  bool FetchPreviewContact(const QString& entryIndex, CQvGWItem* item, QString& errorText);
  bool FetchListItem(const QString& itemId, CQvGWItem* item, QString& errorText, bool* readerGone = nullptr);
  bool FetchListContact(const QString& entryIndex, CQvGWItem* item, QString& errorText, bool* readerGone = nullptr);
  // The item Wellhead announced last, while it waits inside its announcement.
  bool FetchExportItem(CQvGWItem* item, QString& errorText);
  bool FetchExportContact(CQvGWItem* item, QString& errorText);
  // Returns once Wellhead has announced the folder's last item (from a run's worker thread);
  // false with the error text when Wellhead is not running, leaves the request unanswered, the
  // path names no folder or not all of its items could be read.
  bool StartFolderTransfer(const QString& path, QString& errorText, bool* readerGone = nullptr);
  void SendRunState(int runState);
  // The window that receives item announcements and pings; a null handle stops them.
  void SetNotifyWindows(const win::WindowHandle& statusWindow) { client_.SetStatusWindow(statusWindow); }
  // Tells Wellhead to quit, as the window closes: a login or listing still under way ends
  // unanswered without a word, and so does every later request.
  void OnShutdownReader();

  // How long Wellhead may be silent while a thread waits for it before the user is asked
  // whether to wait on.
  void SetReaderSilenceLimit(std::chrono::milliseconds silence) { readerWait_.SetQuestionAfter(silence); }
  // How long a Wellhead that Add GroupWise started has to show its window.
  void SetReaderStartLimit(std::chrono::milliseconds limit) { client_.SetStartLimit(limit); }
  static QString ReaderGoneText() { return ReaderClient::ReaderGoneText(); }

  // A login, listing or folder transfer waits for Wellhead, or what a login or listing brought
  // is not in the panes yet.
  bool IsRequestInFlight() const { return requestsInFlight_.load() > 0; }
  // The window Wellhead's notifications go to.
  win::WindowHandle handle() const { return client_.handle(); }
  QString ownTitle() const { return client_.ownTitle(); }
  QString readerTitle() const { return client_.readerTitle(); }
  const ST_GW_ACCOUNT_LIST& accounts() const { return records_.accounts(); }
  // The folders the last login left out of the tree; its runs count them as failed.
  const QList<reader::LeftOutFolder>& leftOutFolders() const { return leftOutFolders_; }

 private:
  void JoinWorkers();
  // Runs the request on a thread of its own, counted in flight; the panes come back when it ends.
  void StartWorker(std::thread& thread, std::function<void()> request);
  bool FetchItem(int request, const QString& key, CQvGWItem* item, QString& errorText, bool* readerGone);
  void PostRequestDone();
  void DisablePanes();
  qintptr OnMessage(quint32 message, quintptr wParam);
  // workerRequest: the serial of the login or listing whose thread ended, which then stops
  // counting in flight; 0 for the end of a fetch, transfer or run state.
  void OnRequestDone(quintptr workerRequest);
  void OnTreeReset() override;
  void OnAddFolder(const reader::ST_GW_FOLDER_MSG& record) override;
  void OnListRow(const reader::ListRowRecord& row) override;
  void OnLeftOutFolder(const reader::LeftOutFolder& folder) override;

  CMainFrame& frame_;
  ReaderWait readerWait_;
  ReaderClient client_;
  // The bridge's own messages: the panes off and back on.
  win::Window window_;
  CFolderTreeRecords records_;
  QList<reader::LeftOutFolder> leftOutFolders_;
  // The login's folder records go into the tree in batches.
  CBatchedFeed<reader::ST_GW_FOLDER_MSG> arrivedFolders_;
  CQvFoldersTree* folderTree_ = nullptr;
  CQvItemList* itemGrid_ = nullptr;
  bool listingFlag_ = false;
  // The login or listing under way on a worker thread, by serial; 0 for none.
  quintptr runningWorkerRequest_ = 0;
  quintptr lastWorkerRequest_ = 0;
  QString listedPath_;
  bool shutDown_ = false;

  // Shared with the worker threads.
  std::atomic<int> requestsInFlight_{0};
  // How the running login or listing ended.
  std::atomic<ReaderClient::Outcome> requestEnd_{ReaderClient::Outcome::Answered};

  std::thread connectThread_;
  std::thread listThread_;
};
