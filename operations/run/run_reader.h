// What a run page asks of the reader process: one folder's items announced to the page, the
// announced item fetched whole, and the run state mirrored. The main window's bridge serves it in
// the program; tests put a scripted reader in its place.
#pragma once

#include <QString>
#include <memory>

#include "platform/win/window.h"

class CDlgGroupWiseData;
class CQvGWItem;

class RunReader {
 public:
  virtual ~RunReader() = default;
  // The window that receives the item announcements and the item count.
  virtual void SetNotifyWindow(const win::WindowHandle& window) = 0;
  virtual void SendRunState(int runState) = 0;
  // Returns once the folder's items were announced, or the reader stopped. False, with the
  // reason, when the reader could not be asked.
  virtual bool StartFolderTransfer(const QString& folderPath, QString& errorText) = 0;
  // The item (or address-book entry) announced last, while the reader waits in its announcement.
  virtual bool FetchExportItem(CQvGWItem* item, QString& errorText) = 0;
  virtual bool FetchExportContact(CQvGWItem* item, QString& errorText) = 0;
};

// The reader behind the main window's bridge; none for no bridge.
std::unique_ptr<RunReader> MakeBridgeRunReader(CDlgGroupWiseData* bridge);
