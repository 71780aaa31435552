#include "app/bridge/reader_bridge.h"

#include <QApplication>

#include "app/application/app_message_box.h"
#include "app/application/tidemark_app.h"
#include "app/bridge/bridge_messages.h"
#include "app/frame/main_frame.h"
#include "app/views/image_strips.h"
#include "app/views/item_view.h"
#include "app/views/view_roles.h"
#include "common/shown_value.h"
#include "model/helpers/folder_paths.h"

namespace {

// The panes go off from a worker thread through the same queue that brings them back on, so
// the two always arrive in order.
constexpr quint32 kDisablePanesMessage = 0x415;
// wParam of the UM_REQUESTDONE of a fetch, transfer or run state, which ends no login or listing.
constexpr quintptr kNoWorkerRequest = 0;

// The listing of a folder that Wellhead left unanswered or could not read whole, and why.
QString ListingNotCompleteText(const QString& path, const QString& reason) {
  return QStringLiteral("The item list of \"%1\" is not complete. ").arg(ShownValue(ShownFolderPath(path))) + reason;
}

// Counts a request to Wellhead as in flight for as long as it lives.
class InFlight {
 public:
  explicit InFlight(std::atomic<int>& counter) : counter_(counter) { ++counter_; }
  ~InFlight() { --counter_; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  std::atomic<int>& counter_;
};

}  // namespace

CDlgGroupWiseData::CDlgGroupWiseData(CMainFrame& frame, QString readerProgram)
    : frame_(frame),
      readerWait_([this]() -> QWidget* {
        // The question belongs to the dialog the user works in, else to the main window.
        QWidget* owner = QApplication::activeModalWidget();
        return owner ? owner : &frame_;
      }),
      client_(std::move(readerProgram), *this,
              [this](const win::WindowHandle& reader, bool* givenUp) { return readerWait_.Watch(reader, givenUp); }),
      arrivedFolders_([this](std::vector<reader::ST_GW_FOLDER_MSG>& batch) {
        for (const reader::ST_GW_FOLDER_MSG& record : batch) records_.AddFolder(*folderTree_, record);
      }) {
  window_.setMessageHandler([this](quint32 message, quintptr wParam, qintptr) { return OnMessage(message, wParam); });
}

CDlgGroupWiseData::~CDlgGroupWiseData() { JoinWorkers(); }

void CDlgGroupWiseData::JoinWorkers() {
  if (connectThread_.joinable()) connectThread_.join();
  if (listThread_.joinable()) listThread_.join();
}

void CDlgGroupWiseData::StartWorker(std::thread& thread, std::function<void()> request) {
  frame_.EnablePanes(false);
  JoinWorkers();
  ++requestsInFlight_;
  const quintptr serial = ++lastWorkerRequest_;
  runningWorkerRequest_ = serial;
  thread = std::thread([this, serial, request = std::move(request)] {
    request();
    // In flight until the user-interface thread has put what the request brought into the panes.
    win::PostMessage(window_.handle(), UM_REQUESTDONE, serial, 0);
  });
}

void CDlgGroupWiseData::PostRequestDone() {
  win::PostMessage(window_.handle(), UM_REQUESTDONE, kNoWorkerRequest, 0);
}

void CDlgGroupWiseData::DisablePanes() { win::PostMessage(window_.handle(), kDisablePanesMessage, 0, 0); }

bool CDlgGroupWiseData::Connect(CQvFoldersTree* tree, QString& errorText) {
  // One request to Wellhead at a time: a second one would wait behind the first.
  if (IsRequestInFlight()) return false;
  if (!client_.StartReader(true, &errorText)) return false;
  const QString caption = frame_.app().GetTitle();
  folderTree_ = tree;
  requestEnd_ = ReaderClient::Outcome::Answered;
  StartWorker(connectThread_, [this, caption] { requestEnd_ = client_.Login(caption); });
  return true;
}

bool CDlgGroupWiseData::ListFolderItems(const QString& path, QString& errorText, CQvItemList* grid) {
  if (IsRequestInFlight()) return false;
  if (!client_.FindReaderWindow(&errorText)) return false;
  itemGrid_ = grid;
  listingFlag_ = true;
  listedPath_ = path;
  requestEnd_ = ReaderClient::Outcome::Answered;
  StartWorker(listThread_, [this, path] {
    const ReaderClient::Outcome outcome = client_.ListFolder(path);
    // Wellhead gone since the listing began counts as a listing cut short.
    requestEnd_ = outcome == ReaderClient::Outcome::NotRunning ? ReaderClient::Outcome::Unanswered : outcome;
  });
  return true;
}

bool CDlgGroupWiseData::FetchItem(int request, const QString& key, CQvGWItem* item, QString& errorText,
                                  bool* readerGone) {
  DisablePanes();
  const bool result = client_.FetchItem(request, key, item, errorText, readerGone);
  PostRequestDone();
  return result;
}

bool CDlgGroupWiseData::FetchPreviewItem(const QString& itemId, CQvGWItem* item, QString& errorText) {
  return FetchItem(RDM_PREVIEWITEM, itemId, item, errorText, nullptr);
}

bool CDlgGroupWiseData::FetchPreviewContact(const QString& entryIndex, CQvGWItem* item, QString& errorText) {
  return FetchItem(RDM_PREVIEWCONTACT, entryIndex, item, errorText, nullptr);
}

bool CDlgGroupWiseData::FetchListItem(const QString& itemId, CQvGWItem* item, QString& errorText, bool* readerGone) {
  return FetchItem(RDM_GETITEM, itemId, item, errorText, readerGone);
}

bool CDlgGroupWiseData::FetchListContact(const QString& entryIndex, CQvGWItem* item, QString& errorText,
                                         bool* readerGone) {
  return FetchItem(RDM_GETCONTACT, entryIndex, item, errorText, readerGone);
}

bool CDlgGroupWiseData::FetchExportItem(CQvGWItem* item, QString& errorText) {
  return client_.FetchCurrent(RDM_GETCURRENTITEM, item, errorText);
}

bool CDlgGroupWiseData::FetchExportContact(CQvGWItem* item, QString& errorText) {
  return client_.FetchCurrent(RDM_GETCURRENTCONTACT, item, errorText);
}

bool CDlgGroupWiseData::StartFolderTransfer(const QString& path, QString& errorText, bool* readerGone) {
  InFlight inFlight(requestsInFlight_);
  DisablePanes();
  const bool transferred = client_.TransferFolder(path, errorText, readerGone);
  PostRequestDone();
  return transferred;
}

void CDlgGroupWiseData::OnShutdownReader() {
  // Before the quit's wait, in which the ending request's done-notice may come.
  shutDown_ = true;
  client_.Quit();
  client_.EndRequests();
}

void CDlgGroupWiseData::SendRunState(int runState) {
  client_.SendRunState(runState);
  PostRequestDone();
}

qintptr CDlgGroupWiseData::OnMessage(quint32 message, quintptr wParam) {
  if (message == UM_REQUESTDONE) OnRequestDone(wParam);
  else if (message == kDisablePanesMessage) frame_.EnablePanes(false);
  return 0;
}

void CDlgGroupWiseData::OnRequestDone(quintptr workerRequest) {
  if (runningWorkerRequest_ == kNoWorkerRequest) {
    frame_.EnablePanes(true);
    return;
  }
  // Posted before the login or listing under way began (a preview's, say): that request keeps
  // the panes off, its end and its message until its own notice comes.
  if (workerRequest != runningWorkerRequest_) return;
  runningWorkerRequest_ = kNoWorkerRequest;
  arrivedFolders_.Flush();
  if (itemGrid_) itemGrid_->ShowAppendedRows();
  --requestsInFlight_;
  frame_.EnablePanes(true);
  const ReaderClient::Outcome end = requestEnd_.exchange(ReaderClient::Outcome::Answered);
  // The window has gone, or is going: nobody to tell how the request ended.
  if (shutDown_) return;
  const bool cutShort = end == ReaderClient::Outcome::Unanswered;
  if (end == ReaderClient::Outcome::Busy) ShowAppMessage(ReaderClient::ReaderBusyText());
  if (!listingFlag_) {
    if (cutShort) ShowAppMessage(ReaderGoneText());
    return;
  }
  const ReaderClient::ListingEnd listed = client_.TakeListingEnd();
  frame_.UpdateItemCountCaption(listed.stopped, listed.folderItems);
  listingFlag_ = false;
  if (cutShort)
    ShowAppMessage(ListingNotCompleteText(listedPath_, ReaderGoneText()));
  else if (client_.TakeFolderNotFound())
    ShowAppMessage(ReaderClient::FolderNotFoundText(listedPath_));
  else if (const QString failure = client_.TakeListingFailure(); !failure.isEmpty())
    ShowAppMessage(ListingNotCompleteText(listedPath_, failure));
}

void CDlgGroupWiseData::OnTreeReset() {
  arrivedFolders_.Drop();
  records_.Reset(frame_.ResetFolderTree());
  leftOutFolders_.clear();
}

void CDlgGroupWiseData::OnLeftOutFolder(const reader::LeftOutFolder& folder) { leftOutFolders_.append(folder); }

void CDlgGroupWiseData::OnAddFolder(const reader::ST_GW_FOLDER_MSG& record) {
  if (folderTree_) arrivedFolders_.Add(record);
}

void CDlgGroupWiseData::OnListRow(const reader::ListRowRecord& record) {
  if (!itemGrid_) return;
  QTreeWidgetItem* row = CQvItemList::NewRow();
  row->setData(0, kItemKindRole, record.kind);
  row->setIcon(itemgrid::kIcon, ItemKindIcon(record.kind));
  if (record.attachment == 1) {
    row->setData(itemgrid::kAttachment, kImageRole, kAttachmentImage);
    row->setIcon(itemgrid::kAttachment, ItemKindIcon(kAttachmentImage));
  }
  row->setText(itemgrid::kFrom, record.sender);
  row->setText(itemgrid::kSubject, record.subject);
  row->setText(itemgrid::kDate, record.date);
  row->setText(itemgrid::kItemId, record.itemId);
  row->setData(itemgrid::kItemType, kCellValueRole, static_cast<int>(record.type));
  itemGrid_->AppendRow(row);
}
