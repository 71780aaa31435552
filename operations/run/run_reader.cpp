/*
 * Adapts the main window's bridge to the RunReader interface, so run pages speak only to
 * RunReader. Each override forwards to the bridge. StartFolderTransfer also turns the bridge's
 * success flag and its reader-gone flag into the three TransferResult values.
 */
#include "operations/run/run_reader.h"

#include "app/bridge/reader_bridge.h"
#include "platform/members/groupwise_values.h"

namespace {

class BridgeRunReader : public RunReader {
 public:
  explicit BridgeRunReader(CDlgGroupWiseData& bridge) : bridge_(bridge) {}

  void SetNotifyWindow(const win::WindowHandle& window) override { bridge_.SetNotifyWindows(window); }
  void SendRunState(int runState) override { bridge_.SendRunState(runState); }
  TransferResult StartFolderTransfer(const QString& folderPath, QString& errorText) override {
    bool readerGone = false;
    // readerGone counts only when the transfer fails. A failure with the reader gone is
    // ReaderGone; any other failure is FolderFailed.
    if (bridge_.StartFolderTransfer(folderPath, errorText, &readerGone)) return TransferResult::Transferred;
    return readerGone ? TransferResult::ReaderGone : TransferResult::FolderFailed;
  }
  bool FetchExportItem(CQvGWItem* item, QString& errorText) override {
    return bridge_.FetchExportItem(item, errorText);
  }
  bool FetchExportContact(CQvGWItem* item, QString& errorText) override {
    return bridge_.FetchExportContact(item, errorText);
  }
  QList<reader::LeftOutFolder> LeftOutFolders() const override { return bridge_.leftOutFolders(); }

 private:
  // A reference without ownership: the bridge must outlive this reader.
  CDlgGroupWiseData& bridge_;
};

}  // namespace

bool RunReader::FetchAnnouncedItem(int32_t itemType, CQvGWItem* item, QString& errorText) {
  // Address-book folder types take the contact request; every other type takes the item request.
  return groupwise::IsAddressBookFolderType(itemType) ? FetchExportContact(item, errorText)
                                                      : FetchExportItem(item, errorText);
}

std::unique_ptr<RunReader> MakeBridgeRunReader(CDlgGroupWiseData* bridge) {
  // A null bridge gives a null reader, so callers must check the result.
  if (!bridge) return nullptr;
  return std::make_unique<BridgeRunReader>(*bridge);
}
