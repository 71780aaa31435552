// What a run page asks of the reader process: one folder's items announced to the page, the
// announced item fetched whole, and the run state mirrored. The main window's bridge serves it in
// the program; tests put a scripted reader in its place.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/win/window.h"
#include "reader/protocol/payload_codecs.h"

class CDlgGroupWiseData;
class CQvGWItem;

// How a folder transfer ended.
enum class TransferResult {
  Transferred,   // the folder's items were announced, or the reader stopped as asked
  FolderFailed,  // the reader could not serve this folder
  ReaderGone,    // the reader is not running, ended, or was given up: no folder can follow
};

class RunReader {
 public:
  virtual ~RunReader() = default;
  // The window that receives the item announcements and the item count.
  virtual void SetNotifyWindow(const win::WindowHandle& window) = 0;
  virtual void SendRunState(int runState) = 0;
  // Returns once the folder's items were announced, or the reader stopped; with the reason in
  // the error text when the transfer failed.
  virtual TransferResult StartFolderTransfer(const QString& folderPath, QString& errorText) = 0;
  // The item (or address-book entry) announced last, while the reader waits in its announcement.
  virtual bool FetchExportItem(CQvGWItem* item, QString& errorText) = 0;
  virtual bool FetchExportContact(CQvGWItem* item, QString& errorText) = 0;
  // The folders the login left out of the tree the run walks: none of their items can be exported.
  virtual QList<reader::LeftOutFolder> LeftOutFolders() const = 0;

  // The announced item by the request its kind takes: address-book entries have their own.
  bool FetchAnnouncedItem(int32_t itemType, CQvGWItem* item, QString& errorText);
};

// The reader behind the main window's bridge; none for no bridge.
std::unique_ptr<RunReader> MakeBridgeRunReader(CDlgGroupWiseData* bridge);
