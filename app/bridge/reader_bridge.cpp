#include "app/bridge/reader_bridge.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include "app/application/app_message_box.h"
#include "app/application/tidemark_app.h"
#include "app/bridge/bridge_messages.h"
#include "app/bridge/reader_payloads.h"
#include "app/frame/main_frame.h"
#include "app/views/image_strips.h"
#include "app/views/item_view.h"
#include "app/views/view_roles.h"
#include "model/helpers/folder_paths.h"
#include "model/helpers/folders.h"
#include "model/helpers/guid_text.h"
#include "model/item/item_info.h"
#include "model/transfer/item_file_reader.h"
#include "platform/win/messages.h"
#include "platform/win/program_start.h"
#include "reader/protocol/payload_codecs.h"

namespace {

constexpr char kReaderExeName[] = "Wellhead.exe";
// The panes go off from a worker thread through the same queue that brings them back on, so
// the two always arrive in order.
constexpr quint32 kDisablePanesMessage = 0x415;
constexpr int kStartSearches = 19;
constexpr int kStartSearchPauseMs = 100;

QString NotRunningText() {
  return QStringLiteral("\"%1\" is not running. Please again Add GroupWise Mailbox.")
      .arg(QLatin1String(kReaderExeName));
}

QString FolderNotFoundText(const QString& path) {
  return QStringLiteral("The GroupWise folder \"%1\" was not found.").arg(ShownFolderPath(path));
}

// The listing of a folder that Wellhead left unanswered.
QString ListingCutShortText(const QString& path) {
  return QStringLiteral("The item list of \"%1\" is not complete. ").arg(ShownFolderPath(path)) +
         CDlgGroupWiseData::ReaderGoneText();
}

QString NotFoundAfterStartText() {
  return QStringLiteral("Can not find \"%1\". Please reinstall the software").arg(QLatin1String(kReaderExeName));
}

// A new transfer file path in the preview folder; empty when there is no private temporary
// folder, so that Wellhead writes nothing.
QString MakeItemFilePath() {
  const QString temp = GetTempFolder();
  if (temp.isEmpty()) return {};
  const QString folder = CreateFolderForPath(temp + "/GWPreview");
  return folder + "/" + NewGuidString() + ".dat";
}

// answered: Wellhead answered the request; a file it left unanswered is not read.
bool ReadAndDeleteItemFile(CQvGWItem* item, const QString& path, QString& errorText, bool answered) {
  const bool result = answered && !path.isEmpty() && ReadItemFile(item, path, errorText);
  if (!path.isEmpty() && QFile::exists(path)) QFile::remove(path);
  if (!answered) errorText = CDlgGroupWiseData::ReaderGoneText();
  return result;
}

bool OnUserInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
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
    : frame_(frame), readerProgram_(std::move(readerProgram)), window_(NewGuidString()) {
  window_.setCopyDataHandler([this](quintptr, const win::CopyDataStruct& data) { return OnCopyData(data); });
  window_.setMessageHandler([this](quint32 message, quintptr, qintptr) { return OnMessage(message); });
}

CDlgGroupWiseData::~CDlgGroupWiseData() { JoinWorkers(); }

void CDlgGroupWiseData::JoinWorkers() {
  if (connectThread_.joinable()) connectThread_.join();
  if (listThread_.joinable()) listThread_.join();
}

QString CDlgGroupWiseData::ownTitle() const { return window_.title(); }

QString CDlgGroupWiseData::ReaderGoneText() {
  return QStringLiteral("\"%1\" stopped answering before the request was finished. Please again Add GroupWise Mailbox.")
      .arg(QLatin1String(kReaderExeName));
}

template <typename Payload>
bool CDlgGroupWiseData::SendToReader(const win::WindowHandle& reader, int code, const Payload& payload) {
  const win::CopyDataStruct data{static_cast<quint64>(code), sizeof(Payload), &payload};
  qintptr result = 0;
  if (!OnUserInterfaceThread()) return win::SendCopyDataAnswered(reader, static_cast<quintptr>(code), data, &result);
  // The user-interface thread must not hang with Wellhead: its windows keep painting, and the
  // user may give Wellhead up, which ends every request that waits for it.
  QWidget* owner = QApplication::activeModalWidget();
  bool givenUp = false;
  const win::SendWaitWatch watch = readerWait_.Watch(owner ? owner : &frame_, &givenUp);
  const bool answered = win::SendCopyDataAnswered(reader, static_cast<quintptr>(code), data, &result, &watch);
  if (givenUp) win::AbandonSendsTo(reader);
  return answered;
}

QString CDlgGroupWiseData::readerTitle() const {
  std::lock_guard lock(mutex_);
  return readerTitle_;
}

win::WindowHandle CDlgGroupWiseData::FindReaderWindow(QString* errorText) {
  QString title = readerTitle();
  if (title.isEmpty()) title = QString::fromUtf16(kRendezvousTitle);
  win::WindowHandle found = win::FindWindow(title);
  if (!found && errorText) *errorText = NotRunningText();
  return found;
}

win::WindowHandle CDlgGroupWiseData::StartReader(bool startAllowed, QString* errorText) {
  win::WindowHandle found = FindReaderWindow(errorText);
  if (found || !startAllowed) return found;
  {
    // A new Wellhead carries the start title until the next login request renames it.
    std::lock_guard lock(mutex_);
    readerTitle_.clear();
  }
  win::OpenProgram(readerProgram_);
  QThread::msleep(kStartSearchPauseMs);
  for (int search = 0; search < kStartSearches; ++search) {
    found = FindReaderWindow(nullptr);
    if (found) return found;
    QThread::msleep(kStartSearchPauseMs);
  }
  if (errorText) *errorText = NotFoundAfterStartText();
  return {};
}

void CDlgGroupWiseData::PostRequestDone() { win::PostMessage(window_.handle(), UM_REQUESTDONE, 0, 0); }

void CDlgGroupWiseData::DisablePanes() { win::PostMessage(window_.handle(), kDisablePanesMessage, 0, 0); }

bool CDlgGroupWiseData::Connect(CQvFoldersTree* tree, QString& errorText) {
  // One request to Wellhead at a time: a second one would wait behind the first.
  if (IsRequestInFlight()) return false;
  if (!StartReader(true, &errorText)) return false;
  {
    std::lock_guard lock(mutex_);
    captionText_ = frame_.app().GetTitle();
  }
  folderTree_ = tree;
  requestCutShort_ = false;
  frame_.EnablePanes(false);
  JoinWorkers();
  ++requestsInFlight_;
  connectThread_ = std::thread([this] {
    ConnectWorker();
    --requestsInFlight_;
    PostRequestDone();
  });
  return true;
}

void CDlgGroupWiseData::ConnectWorker() {
  const win::WindowHandle reader = StartReader(true, nullptr);
  if (!reader) return;
  auto login = ZeroedPayload<ST_GW_LOGIN_MSG>();
  {
    std::lock_guard lock(mutex_);
    if (readerTitle_.isEmpty()) readerTitle_ = NewGuidString();
    CopyToSlot(login.guiCaption, captionText_);
    CopyToSlot(login.readerTitle, readerTitle_);
  }
  CopyToSlot(login.bridgeTitle, ownTitle());
  if (!SendToReader(reader, RDM_LOGIN, login)) requestCutShort_ = true;
}

bool CDlgGroupWiseData::ListFolderItems(const QString& path, QString& errorText, CQvItemList* grid) {
  if (IsRequestInFlight()) return false;
  if (!FindReaderWindow(&errorText)) return false;
  itemGrid_ = grid;
  listingFlag_ = true;
  listedPath_ = path;
  folderNotFound_ = false;
  requestCutShort_ = false;
  frame_.EnablePanes(false);
  JoinWorkers();
  ++requestsInFlight_;
  listThread_ = std::thread([this, path] {
    ListWorker(path);
    --requestsInFlight_;
    PostRequestDone();
  });
  return true;
}

void CDlgGroupWiseData::ListWorker(QString path) {
  auto request = ZeroedPayload<ST_GW_LISTFOLDER_MSG>();
  CopyToSlot(request.folderPath, path);
  // Wellhead gone since the listing began counts as a listing cut short.
  const win::WindowHandle reader = FindReaderWindow(nullptr);
  if (!reader || !SendToReader(reader, RDM_LISTFOLDER, request)) requestCutShort_ = true;
}

bool CDlgGroupWiseData::FetchItem(int request, const QString& key, CQvGWItem* item, QString& errorText,
                                  bool* readerGone) {
  const QString path = MakeItemFilePath();
  DisablePanes();
  auto payload = ZeroedPayload<ST_GW_ITEM_REQUEST_MSG>();
  CopyToSlot(payload.key, key);
  CopyToSlot(payload.path, path);
  const win::WindowHandle reader = FindReaderWindow(&errorText);
  if (!reader) {
    if (readerGone) *readerGone = true;
    PostRequestDone();
    return false;
  }
  const bool answered = SendToReader(reader, request, payload);
  if (readerGone) *readerGone = !answered;
  const bool result = ReadAndDeleteItemFile(item, path, errorText, answered);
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

bool CDlgGroupWiseData::FetchCurrent(int request, CQvGWItem* item, QString& errorText) {
  const QString path = MakeItemFilePath();
  auto payload = ZeroedPayload<ST_GW_PATH_MSG>();
  CopyToSlot(payload.path, path);
  const win::WindowHandle reader = FindReaderWindow(&errorText);
  if (!reader) return false;
  const bool answered = SendToReader(reader, request, payload);
  return ReadAndDeleteItemFile(item, path, errorText, answered);
}

bool CDlgGroupWiseData::FetchExportItem(CQvGWItem* item, QString& errorText) {
  return FetchCurrent(RDM_GETCURRENTITEM, item, errorText);
}

bool CDlgGroupWiseData::FetchExportContact(CQvGWItem* item, QString& errorText) {
  return FetchCurrent(RDM_GETCURRENTCONTACT, item, errorText);
}

bool CDlgGroupWiseData::StartFolderTransfer(const QString& path, QString& errorText, bool* readerGone) {
  InFlight inFlight(requestsInFlight_);
  DisablePanes();
  auto payload = ZeroedPayload<ST_GW_PATH_MSG>();
  CopyToSlot(payload.path, path);
  bool transferred = false;
  bool answered = false;
  if (const win::WindowHandle reader = FindReaderWindow(&errorText)) {
    folderNotFound_ = false;
    answered = SendToReader(reader, RDM_SENDFOLDER, payload);
    transferred = answered && !folderNotFound_;
    if (!answered)
      errorText = ReaderGoneText();
    else if (!transferred)
      errorText = FolderNotFoundText(path);
  }
  if (readerGone) *readerGone = !answered;
  PostRequestDone();
  return transferred;
}

void CDlgGroupWiseData::SendRunState(int runState) {
  const ST_GW_INT_MSG payload{runState};
  if (const win::WindowHandle reader = FindReaderWindow(nullptr)) SendToReader(reader, RDM_SETRUNSTATE, payload);
  PostRequestDone();
}

void CDlgGroupWiseData::SetNotifyWindows(const win::WindowHandle& statusWindow) {
  std::lock_guard lock(mutex_);
  statusWindow_ = statusWindow;
}

void CDlgGroupWiseData::OnShutdownReader() {
  if (const win::WindowHandle reader = FindReaderWindow(nullptr)) SendToReader(reader, RDM_QUIT, ST_GW_INT_MSG{0});
}

qintptr CDlgGroupWiseData::OnMessage(quint32 message) {
  if (message == UM_REQUESTDONE) OnRequestDone();
  else if (message == kDisablePanesMessage) frame_.EnablePanes(false);
  return 0;
}

void CDlgGroupWiseData::OnRequestDone() {
  frame_.EnablePanes(true);
  const bool cutShort = requestCutShort_.exchange(false);
  if (!listingFlag_) {
    if (cutShort) ShowAppMessage(ReaderGoneText());
    return;
  }
  frame_.UpdateItemCountCaption();
  listingFlag_ = false;
  if (cutShort)
    ShowAppMessage(ListingCutShortText(listedPath_));
  else if (folderNotFound_.exchange(false))
    ShowAppMessage(FolderNotFoundText(listedPath_));
}

qintptr CDlgGroupWiseData::OnCopyData(const win::CopyDataStruct& data) {
  win::WindowHandle status;
  {
    std::lock_guard lock(mutex_);
    status = statusWindow_;
  }
  switch (data.dwData) {
    case RDN_TREERESET:
      if (data.lpData) OnTreeReset();
      break;
    case RDN_ADDFOLDER:
      if (auto record = ReadPayload<ST_GW_FOLDER_MSG>(data.lpData, data.cbData); record && folderTree_)
        records_.AddFolder(*folderTree_, *record);
      break;
    case RDN_ITEMCOUNT:
      if (auto count = ReadPayload<ST_GW_INT_MSG>(data.lpData, data.cbData)) {
        // Not a count: the request's path named no folder.
        if (count->value == kItemCountFolderNotFound)
          folderNotFound_ = true;
        else if (status)
          win::SendMessage(status, UM_RUNCOUNTER, RUN_ITEM_COUNT, count->value);
      }
      break;
    case RDN_LISTROW:
      if (auto row = ReadPayload<ST_GW_LIST_ROW>(data.lpData, data.cbData)) OnListRow(*row);
      break;
    case RDN_ITEMINFO:
      if (auto info = ReadPayload<ST_GW_ITEM_INFO_MSG>(data.lpData, data.cbData)) OnItemInfo(*info);
      break;
    case RDN_PING:
      if (data.lpData && status) win::SendMessage(status, UM_READERNOTIFY, RNC_PING, 0);
      break;
  }
  return 0;
}

void CDlgGroupWiseData::OnTreeReset() { records_.Reset(frame_.ResetFolderTree()); }

void CDlgGroupWiseData::OnListRow(const ST_GW_LIST_ROW& payload) {
  if (!itemGrid_) return;
  QTreeWidgetItem* row = CQvItemList::NewRow();
  row->setData(itemgrid::kIcon, kImageRole, payload.kind);
  row->setIcon(itemgrid::kIcon, ItemKindIcon(payload.kind));
  if (payload.attachment == 1) {
    row->setData(itemgrid::kAttachment, kImageRole, kAttachmentImage);
    row->setIcon(itemgrid::kAttachment, ItemKindIcon(kAttachmentImage));
  }
  row->setText(itemgrid::kFrom, SlotText(payload.sender));
  row->setText(itemgrid::kSubject, SlotText(payload.subject));
  row->setText(itemgrid::kDate, SlotText(payload.date));
  row->setText(itemgrid::kItemId, SlotText(payload.itemId));
  row->setData(itemgrid::kItemType, kCellValueRole, static_cast<int>(payload.type));
  itemGrid_->AppendRow(row);
}

void CDlgGroupWiseData::OnItemInfo(const ST_GW_ITEM_INFO_MSG& payload) {
  win::WindowHandle status;
  {
    std::lock_guard lock(mutex_);
    status = statusWindow_;
  }
  if (!status) return;
  const ST_GW_ITEM_INFO info = reader::DecodeItemInfo(payload);
  win::SendMessage(status, UM_READERNOTIFY, RNC_ITEMINFO, reinterpret_cast<qintptr>(&info));
}
