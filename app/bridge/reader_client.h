// Tidemark's side of the reader messages, without widgets: finds or starts Wellhead, sends each
// request and tells Wellhead's answer from a busy Wellhead and from one that ended or was given
// up, and receives Wellhead's notifications on a window of its own. Folder records and list rows
// go to its listener; item announcements, pings and item counts to the status window of the
// running wizard page.
//
// Threads: the client belongs to the thread that makes it (the user-interface thread): the
// notifications and the listener run there. Requests come from any thread, and each waits for
// Wellhead as the wait given at construction says.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "app/bridge/reader_payloads.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "reader/protocol/payload_codecs.h"

class CQvGWItem;

class ReaderClient {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    // A login was confirmed: the folder records of a new tree follow.
    virtual void OnTreeReset() = 0;
    virtual void OnAddFolder(const reader::ST_GW_FOLDER_MSG& record) = 0;
    virtual void OnListRow(const reader::ListRowRecord& row) = 0;
    // A folder the login left out of the new tree, after its reset.
    virtual void OnLeftOutFolder(const reader::LeftOutFolder& folder) = 0;
  };

  // The watch of one send to Wellhead's window, on any thread; it sets *givenUp when the user
  // gave that Wellhead up, and the client then ends it and never sends it anything again.
  using Wait = std::function<win::SendWaitWatch(const win::WindowHandle& reader, bool* givenUp)>;

  // How a request that needs Wellhead's answer ended.
  enum class Outcome {
    Answered,
    NotRunning,  // no Wellhead to send it to
    Unanswered,  // Wellhead ended, or was given up, before it answered
    Busy,        // Wellhead answered that other work kept it from serving the request
    Failed,      // Wellhead found the folder but could not read all of its items
  };

  // How long Wellhead has to show its window after it was started.
  static constexpr std::chrono::milliseconds kDefaultStartLimit{2000};

  // readerProgram: the Wellhead executable to start when none runs; wait: none lets every send
  // block until Wellhead answers or ends.
  ReaderClient(QString readerProgram, Listener& listener, Wait wait = {});
  ReaderClient(const ReaderClient&) = delete;
  ReaderClient& operator=(const ReaderClient&) = delete;

  void SetStartLimit(std::chrono::milliseconds limit);

  // The window Wellhead sends its notifications to, titled with the own title.
  win::WindowHandle handle() const { return window_.handle(); }
  QString ownTitle() const { return window_.title(); }
  QString readerTitle() const;

  // Wellhead's window by the reader title, or by the start title before the first login; none,
  // with the "is not running" text, when there is none or it is one that was given up.
  win::WindowHandle FindReaderWindow(QString* errorText);
  // As FindReaderWindow; when there is none and starting is allowed, starts Wellhead and looks
  // for its window until the start limit has passed (none then, with the "Can not find" text).
  win::WindowHandle StartReader(bool startAllowed, QString* errorText);

  // The login request, to Wellhead found or started: it takes the reader title (a new one when
  // there is none) and the own title, shows its login dialog and sends the tree.
  Outcome Login(const QString& caption);
  // Wellhead lists the folder into rows; a path that names no folder is told by
  // TakeFolderNotFound, a listing that could not read all items (or a path too long to send,
  // which is not listed) by TakeListingFailure, one the user stopped by TakeListingEnd.
  Outcome ListFolder(const QString& path);
  // One item (preview or list-save request) into a transfer file and back into item.
  // *readerGone: the fetch failed for want of Wellhead, not for the item.
  bool FetchItem(int request, const QString& key, CQvGWItem* item, QString& errorText, bool* readerGone);
  // The item Wellhead announced last, while it waits inside its announcement.
  bool FetchCurrent(int request, CQvGWItem* item, QString& errorText);
  // Returns once Wellhead has announced the folder's last item; false with the reason in the
  // error text when Wellhead is not running, leaves the request unanswered, is busy, finds no
  // folder or cannot read all of its items, or when the path is too long for the request.
  bool TransferFolder(const QString& path, QString& errorText, bool* readerGone);
  void SendRunState(int runState);
  void Quit();
  // Every request waiting for Wellhead now ends soon, unanswered, and every later one at once:
  // Tidemark is closing and waits for nobody.
  void EndRequests() { ended_ = true; }

  // The window that receives item announcements, pings and item counts; a null handle stops them.
  void SetStatusWindow(const win::WindowHandle& statusWindow);
  // Wellhead answered the last listing or transfer with "no such folder"; cleared by taking it.
  bool TakeFolderNotFound() { return folderNotFound_.exchange(false); }
  // What the last listing could not read of the folder's items, in Wellhead's words; empty when
  // it read them all. Cleared by taking it.
  QString TakeListingFailure();
  struct ListingEnd {
    bool stopped = false;  // the user stopped it in Wellhead before the folder's end
    int folderItems = -1;  // the folder's item count as Wellhead announced it; -1 none
  };
  // How the last listing ended; cleared by taking it.
  ListingEnd TakeListingEnd();

  static QString ReaderGoneText();
  static QString ReaderBusyText();
  static QString FolderNotFoundText(const QString& path);
  static QString FolderPathTooLongText(const QString& path);
  // The same for a path known by how ShownValue shows it and by its length as a request writes it.
  static QString FolderPathTooLongText(const QString& shownPath, qsizetype length);
  // TRUE when a request can carry the path whole.
  static bool FolderPathFits(qsizetype length);
  static QString FolderNotReadText(const QString& path);

 private:
  // Answered, Unanswered or Busy.
  // *answer: the handler's result, when Wellhead answered.
  template <typename Payload>
  Outcome Send(const win::WindowHandle& reader, int code, const Payload& payload, qintptr* answer = nullptr);
  // The user gave this Wellhead up: its requests end, and so does it.
  void GiveUp(const win::WindowHandle& reader);
  // After a listing or transfer answered Failed: why, as Wellhead hands it on with the next
  // request for the current item.
  QString FetchFolderFailure(const QString& path);
  win::WindowHandle StatusWindow() const;
  qintptr OnCopyData(const win::CopyDataStruct& data);
  void OnItemInfo(const reader::ST_GW_ITEM_INFO_MSG& payload);

  const QString readerProgram_;
  Listener& listener_;
  const Wait wait_;
  win::Window window_;
  std::atomic<bool> folderNotFound_{false};
  std::atomic<bool> ended_{false};
  // While a listing waits for Wellhead, the item count it announces is the listed folder's.
  std::atomic<bool> listing_{false};
  std::atomic<int> listedFolderItems_{-1};
  std::atomic<bool> listingStopped_{false};

  mutable std::mutex mutex_;  // guards the members below
  QString readerTitle_;
  QString listingFailure_;
  qint64 givenUpReader_ = 0;  // the process of the Wellhead given up last
  win::WindowHandle statusWindow_;
  std::chrono::milliseconds startLimit_ = kDefaultStartLimit;
};
