// Tidemark's only link to Wellhead: finds or starts it, sends every request, receives every
// notification and turns them into the folder tree, item rows and item summaries.
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "app/bridge/folder_tree_records.h"
#include "app/bridge/reader_payloads.h"
#include "app/bridge/reader_wait.h"
#include "platform/win/window.h"

class CMainFrame;
class CQvFoldersTree;
class CQvItemList;
class CQvGWItem;

class CDlgGroupWiseData {
 public:
  // readerProgram: the Wellhead executable to start when none runs.
  CDlgGroupWiseData(CMainFrame& frame, QString readerProgram);
  // Waits for the worker threads; notifications still on their way are dropped.
  ~CDlgGroupWiseData();
  CDlgGroupWiseData(const CDlgGroupWiseData&) = delete;
  CDlgGroupWiseData& operator=(const CDlgGroupWiseData&) = delete;

  // Requests that Wellhead leaves unanswered (it ended, or the user gave up waiting for it) fail
  // with ReaderGoneText. Those that take readerGone set it when they failed for want of Wellhead
  // (not running, or no answer) rather than for the request itself.

  // Add GroupWise: finds or starts Wellhead and asks it for a login on the connect thread. A
  // login that Wellhead leaves unanswered is reported in a message box when it ends.
  bool Connect(CQvFoldersTree* tree, QString& errorText);
  // Lists a folder into the grid on the listing thread. A folder Wellhead does not find, and a
  // listing it leaves unanswered, are reported in a message box when the listing ends.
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
  // false with the error text when Wellhead is not running, leaves the request unanswered or
  // the path names no folder.
  bool StartFolderTransfer(const QString& path, QString& errorText, bool* readerGone = nullptr);
  void SendRunState(int runState);
  // The window that receives item announcements and pings; a null handle stops them.
  void SetNotifyWindows(const win::WindowHandle& statusWindow);
  // Tells Wellhead to quit.
  void OnShutdownReader();

  // How long Wellhead may be silent while the user-interface thread waits for it before the
  // user is asked whether to wait on.
  void SetReaderSilenceLimit(std::chrono::milliseconds silence) { readerWait_.SetQuestionAfter(silence); }
  static QString ReaderGoneText();

  // A login, listing or folder transfer waits for Wellhead.
  bool IsRequestInFlight() const { return requestsInFlight_.load() > 0; }
  win::WindowHandle handle() const { return window_.handle(); }
  QString ownTitle() const;
  QString readerTitle() const;
  const ST_GW_ACCOUNT_LIST& accounts() const { return records_.accounts(); }

 private:
  win::WindowHandle FindReaderWindow(QString* errorText);
  win::WindowHandle StartReader(bool startAllowed, QString* errorText);
  void JoinWorkers();
  void ConnectWorker();
  void ListWorker(QString path);
  // False when Wellhead left the request unanswered.
  template <typename Payload>
  bool SendToReader(const win::WindowHandle& reader, int code, const Payload& payload);
  bool FetchItem(int request, const QString& key, CQvGWItem* item, QString& errorText, bool* readerGone);
  bool FetchCurrent(int request, CQvGWItem* item, QString& errorText);
  void PostRequestDone();
  void DisablePanes();
  qintptr OnCopyData(const win::CopyDataStruct& data);
  qintptr OnMessage(quint32 message);
  void OnRequestDone();
  void OnTreeReset();
  void OnListRow(const ST_GW_LIST_ROW& row);
  void OnItemInfo(const ST_GW_ITEM_INFO_MSG& info);

  CMainFrame& frame_;
  const QString readerProgram_;
  win::Window window_;
  ReaderWait readerWait_;
  CFolderTreeRecords records_;
  CQvFoldersTree* folderTree_ = nullptr;
  CQvItemList* itemGrid_ = nullptr;
  bool listingFlag_ = false;
  QString listedPath_;

  // Shared with the worker threads.
  mutable std::mutex mutex_;
  QString readerTitle_;
  QString captionText_;
  win::WindowHandle statusWindow_;
  std::atomic<int> requestsInFlight_{0};
  // Wellhead answered the running listing or transfer with "no such folder".
  std::atomic<bool> folderNotFound_{false};
  // The running login or listing ended without Wellhead's answer.
  std::atomic<bool> requestCutShort_{false};

  std::thread connectThread_;
  std::thread listThread_;
};
