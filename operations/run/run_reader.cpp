#include "operations/run/run_reader.h"

#include "app/bridge/reader_bridge.h"

namespace {

class BridgeRunReader : public RunReader {
 public:
  explicit BridgeRunReader(CDlgGroupWiseData& bridge) : bridge_(bridge) {}

  void SetNotifyWindow(const win::WindowHandle& window) override { bridge_.SetNotifyWindows(window); }
  void SendRunState(int runState) override { bridge_.SendRunState(runState); }
  bool StartFolderTransfer(const QString& folderPath, QString& errorText) override {
    errorText.clear();
    bridge_.StartFolderTransfer(folderPath, errorText);
    // The bridge writes a text only when it found no reader to ask.
    return errorText.isEmpty();
  }
  bool FetchExportItem(CQvGWItem* item, QString& errorText) override {
    return bridge_.FetchExportItem(item, errorText);
  }
  bool FetchExportContact(CQvGWItem* item, QString& errorText) override {
    return bridge_.FetchExportContact(item, errorText);
  }

 private:
  CDlgGroupWiseData& bridge_;
};

}  // namespace

std::unique_ptr<RunReader> MakeBridgeRunReader(CDlgGroupWiseData* bridge) {
  if (!bridge) return nullptr;
  return std::make_unique<BridgeRunReader>(*bridge);
}
