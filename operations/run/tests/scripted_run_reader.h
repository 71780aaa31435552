// A reader for run-page tests: plays the reader's side of a folder transfer on the worker's
// thread, as Wellhead does through the bridge.
#pragma once

#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "model/item/item_info.h"
#include "operations/run/run_messages.h"
#include "operations/run/run_reader.h"
#include "platform/win/messages.h"

// Plays the reader's side of a folder transfer: the item count (-1 for a folder it does not
// know), then a ping and an announcement per item, sent to the notify window and ending when the
// run state reads stop, as Wellhead's loop does. In the folder goneIn names it ends after the
// first announcement, as a reader that dies does; a folder in failures fails after its items
// with the reader's text, as one it cannot read whole does.
class ScriptedRunReader : public RunReader {
 public:
  std::map<QString, QStringList> folders;
  bool reachable = true;
  QString goneIn;
  std::map<QString, QString> failures;
  // The folders the login left out.
  QList<reader::LeftOutFolder> leftOut;
  // Runs on the worker while the reader looks the folder up, before it tells the count; a stop
  // mirrored meanwhile ends the look-up where it stands, with nothing announced, as Wellhead's does.
  std::map<QString, std::function<void()>> duringLookUp;
  // Before each announcement, every code that only asks for a pump, carrying the item's record.
  bool pumpNoticesWithRecord = false;
  // The announcement of an item; by default a mail message.
  std::function<ST_GW_ITEM_INFO(const QString& id)> describe;
  // Fills the record of the item announced now; by default it succeeds and leaves it empty.
  std::function<bool(const QString& id, bool contact, CQvGWItem* item, QString& errorText)> fetch;

  // The fetch of the item id runs stop (a stop the user confirms while the reader reads it), then
  // fails as the reader fails an item a stop cuts short; the other items are fetched as before.
  void CutShortByStop(const QString& id, std::function<void()> stop) {
    fetch = [id, stop = std::move(stop), before = fetch](const QString& current, bool contact, CQvGWItem* item,
                                                          QString& errorText) {
      if (current != id) return before ? before(current, contact, item, errorText) : true;
      stop();
      errorText = QStringLiteral("The item was not read completely because the run was stopped.");
      return false;
    };
  }

  void SetNotifyWindow(const win::WindowHandle& window) override {
    std::lock_guard lock(mutex_);
    window_ = window;
  }
  void SendRunState(int runState) override { state_ = runState; }
  TransferResult StartFolderTransfer(const QString& folderPath, QString& errorText) override {
    const TransferResult result = Transfer(folderPath, errorText);
    ++transfersEnded_;
    return result;
  }
  bool FetchExportItem(CQvGWItem* item, QString& errorText) override { return Fetch(item, errorText, false); }
  bool FetchExportContact(CQvGWItem* item, QString& errorText) override { return Fetch(item, errorText, true); }
  QList<reader::LeftOutFolder> LeftOutFolders() const override { return leftOut; }

  QStringList transfers() const {
    std::lock_guard lock(mutex_);
    return transfers_;
  }
  // Transfers that returned; read on any thread.
  int transfersEnded() const { return transfersEnded_.load(); }

 private:
  TransferResult Transfer(const QString& folderPath, QString& errorText) {
    win::WindowHandle window;
    {
      std::lock_guard lock(mutex_);
      window = window_;
      transfers_ << folderPath;
    }
    if (!reachable) {
      errorText = QStringLiteral("no reader");
      return TransferResult::ReaderGone;
    }
    if (const auto lookUp = duringLookUp.find(folderPath); lookUp != duringLookUp.end()) {
      lookUp->second();
      if (state_ == RUN_STATE_STOP) return TransferResult::Transferred;
    }
    const auto folder = folders.find(folderPath);
    if (folder == folders.end()) {
      win::SendMessage(window, UM_RUNCOUNTER, RUN_ITEM_COUNT, kRunFolderNotFound);
      return TransferResult::Transferred;
    }
    win::SendMessage(window, UM_RUNCOUNTER, RUN_ITEM_COUNT, folder->second.size());
    for (const QString& id : folder->second) {
      if (state_ == RUN_STATE_STOP) break;
      win::SendMessage(window, UM_READERNOTIFY, RNC_PING, 0);
      ST_GW_ITEM_INFO info = describe ? describe(id) : ST_GW_ITEM_INFO{};
      info.itemId = id;
      current_ = id;
      if (pumpNoticesWithRecord)
        for (quintptr code : {RNC_PING, RNC_UNUSED_423, RNC_UNUSED_425})
          win::SendMessage(window, UM_READERNOTIFY, code, reinterpret_cast<qintptr>(&info));
      win::SendMessage(window, UM_READERNOTIFY, RNC_ITEMINFO, reinterpret_cast<qintptr>(&info));
      if (folderPath == goneIn) {
        reachable = false;
        errorText = QStringLiteral("reader gone");
        return TransferResult::ReaderGone;
      }
    }
    current_.clear();
    if (const auto failure = failures.find(folderPath); failure != failures.end()) {
      errorText = failure->second;
      return TransferResult::FolderFailed;
    }
    return TransferResult::Transferred;
  }
  bool Fetch(CQvGWItem* item, QString& errorText, bool contact) {
    fetches_ << current_;
    return fetch ? fetch(current_, contact, item, errorText) : true;
  }

 public:
  // Items fetched, in order; read on the user-interface thread.
  QStringList fetches() const { return fetches_; }

 private:
  mutable std::mutex mutex_;
  QString current_;
  QStringList fetches_;
  win::WindowHandle window_;
  QStringList transfers_;
  std::atomic<int> state_{RUN_STATE_RUN};
  std::atomic<int> transfersEnded_{0};
};
