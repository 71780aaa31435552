/*
 * Implements the client's requests to the reader and its handling of the reader's notifications.
 * Each request first finds the reader window, or starts the program. It then fills a zeroed
 * payload's text slots and goes through Send. Send combines the optional user wait with the ended_
 * flag and turns the handler's result into an Outcome. Item fetches give the reader a fresh
 * transfer file path, then read that file back into the item and delete it. Notifications arrive
 * through OnCopyData on the own window and go to the listener, the atomic listing state or the
 * status window, while the mutex guards the titles, listing failure, given-up process, status
 * window and start limit.
 */
#include "app/bridge/reader_client.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <utility>

#include "app/bridge/bridge_messages.h"
#include "common/shown_value.h"
#include "model/helpers/folder_paths.h"
#include "model/helpers/folders.h"
#include "model/helpers/guid_text.h"
#include "model/item/item.h"
#include "model/item/item_info.h"
#include "model/transfer/item_file_reader.h"
#include "platform/win/program_start.h"
#include "platform/win/window_process.h"

namespace {

constexpr char kReaderExeName[] = "Wellhead.exe";
// The pause between window searches after the reader was started; StartReader divides the start
// limit by it to get the number of searches.
constexpr std::chrono::milliseconds kStartSearchPause{100};

QString NotRunningText() {
  return QStringLiteral("\"%1\" is not running. Please again Add GroupWise Mailbox.")
      .arg(QLatin1String(kReaderExeName));
}

QString NotFoundAfterStartText() {
  return QStringLiteral("Can not find \"%1\". Please reinstall the software").arg(QLatin1String(kReaderExeName));
}

// A path the slot would cut could name another folder than the one asked for: it is not sent.
bool FitsSlot(const QString& path) { return ReaderClient::FolderPathFits(path.size()); }

// A new transfer file path in the preview folder; empty when there is no private temporary
// folder, so that Wellhead writes nothing.
QString MakeItemFilePath() {
  const QString temp = GetTempFolder();
  if (temp.isEmpty()) return {};
  const QString folder = CreateFolderForPath(temp + "/GWPreview");
  // A new GUID for each call gives each fetch its own file name, even when requests come from
  // several threads.
  return folder + "/" + NewGuidString() + ".dat";
}

// answered: Wellhead answered the request; a file it left unanswered is not read.
bool ReadAndDeleteItemFile(CQvGWItem* item, const QString& path, QString& errorText, bool answered) {
  // The file is read only when the reader answered and a path was sent, but it is removed in every
  // case, so no transfer file is left in the preview folder.
  const bool result = answered && !path.isEmpty() && ReadItemFile(item, path, errorText);
  if (!path.isEmpty() && QFile::exists(path)) QFile::remove(path);
  // An unanswered request reports the reader-gone text, replacing any text left there before.
  if (!answered) errorText = ReaderClient::ReaderGoneText();
  return result;
}

}  // namespace

ReaderClient::ReaderClient(QString readerProgram, Listener& listener, Wait wait)
    : readerProgram_(std::move(readerProgram)),
      listener_(listener),
      wait_(std::move(wait)),
      window_(NewGuidString()) {
  // Every copy-data notification sent to the own window goes to OnCopyData, and its return value
  // is the result the sender gets.
  window_.setCopyDataHandler([this](quintptr, const win::CopyDataStruct& data) { return OnCopyData(data); });
}

void ReaderClient::SetStartLimit(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  startLimit_ = limit;
}

QString ReaderClient::readerTitle() const {
  std::lock_guard lock(mutex_);
  return readerTitle_;
}

QString ReaderClient::ReaderGoneText() {
  return QStringLiteral("\"%1\" stopped answering before the request was finished. Please again Add GroupWise Mailbox.")
      .arg(QLatin1String(kReaderExeName));
}

QString ReaderClient::ReaderBusyText() {
  return QStringLiteral("\"%1\" is busy with another request and did not serve this one. Please try again when it has finished.")
      .arg(QLatin1String(kReaderExeName));
}

QString ReaderClient::FolderNotReadText(const QString& path) {
  return QStringLiteral("Not all items of the GroupWise folder \"%1\" could be read.")
      .arg(ShownValue(ShownFolderPath(path)));
}

QString ReaderClient::FolderNotFoundText(const QString& path) {
  return QStringLiteral("The GroupWise folder \"%1\" was not found.").arg(ShownValue(ShownFolderPath(path)));
}

QString ReaderClient::FolderPathTooLongText(const QString& path) {
  return FolderPathTooLongText(ShownValue(ShownFolderPath(path)), path.size());
}

QString ReaderClient::FolderPathTooLongText(const QString& shownPath, qsizetype length) {
  // The user sees "\" between the levels where a request writes the separator's 9 characters.
  return QStringLiteral("The GroupWise folder \"%1\" cannot be read: its path counts %2 characters, each \"\\\" between "
                        "its levels as %5, more than the %3 a request to \"%4\" can hold.")
      .arg(shownPath, QString::number(length), QString::number(kSlotUnits - 1), QLatin1String(kReaderExeName),
           QString::number(kFolderPathSeparator.size()));
}

// Strictly less, because the slot keeps one unit for the NUL that CopyToSlot writes; a path of
// exactly kSlotUnits units would be cut.
bool ReaderClient::FolderPathFits(qsizetype length) { return length < kSlotUnits; }

template <typename Payload>
ReaderClient::Outcome ReaderClient::Send(const win::WindowHandle& reader, int code, const Payload& payload,
                                         qintptr* answer) {
  // After EndRequests nothing is sent, and the caller sees Unanswered, just as if the reader had
  // gone.
  if (ended_) return Outcome::Unanswered;
  const win::CopyDataStruct data{static_cast<quint64>(code), sizeof(Payload), &payload};
  qintptr result = 0;
  bool givenUp = false;
  // No thread may hang with Wellhead: the given wait asks the user after a while and may give it
  // up; and every wait ends once the requests are ended.
  win::SendWaitWatch watch;
  // The wait's own keepWaiting is moved out and wrapped, so ended_ is checked at every look even
  // when no wait was given; given is captured by reference and outlives the send, which returns
  // before this frame ends.
  std::function<bool(std::chrono::milliseconds)> given;
  if (wait_) {
    watch = wait_(reader, &givenUp);
    given = std::move(watch.keepWaiting);
  }
  watch.keepWaiting = [this, &given](std::chrono::milliseconds silent) {
    return !ended_ && (!given || given(silent));
  };
  const bool answered = win::SendCopyDataAnswered(reader, static_cast<quintptr>(code), data, &result, &watch);
  // GiveUp runs after the send has returned, whether or not the reader answered.
  if (givenUp) GiveUp(reader);
  if (!answered) return Outcome::Unanswered;
  if (answer) *answer = result;
  // Busy is one exact value and is checked first; otherwise only the kAnswerFailed bit decides, so
  // an answer carrying other bits, such as kAnswerStopped, still counts as Answered.
  if (result == reader::kAnswerBusy) return Outcome::Busy;
  return (result & reader::kAnswerFailed) ? Outcome::Failed : Outcome::Answered;
}

void ReaderClient::GiveUp(const win::WindowHandle& reader) {
  {
    std::lock_guard lock(mutex_);
    // Recorded before the process is ended, so FindReaderWindow skips this process's window while
    // it may still be closing.
    givenUpReader_ = win::WindowProcessId(reader);
  }
  win::AbandonSendsTo(reader);
  // Left alive, it would send a late tree or late rows into the window.
  win::TerminateWindowProcess(reader);
}

win::WindowHandle ReaderClient::FindReaderWindow(QString* errorText) {
  QString title = readerTitle();
  // Before the first login there is no reader title, and a reader that was just started still
  // carries the rendezvous title.
  if (title.isEmpty()) title = QString::fromUtf16(reader::kRendezvousTitle);
  win::WindowHandle found = win::FindWindow(title);
  if (found) {
    std::lock_guard lock(mutex_);
    if (win::WindowProcessId(found) == givenUpReader_) found = {};
  }
  // errorText is written only when no window was found; a found window leaves it untouched.
  if (!found && errorText) *errorText = NotRunningText();
  return found;
}

win::WindowHandle ReaderClient::StartReader(bool startAllowed, QString* errorText) {
  win::WindowHandle found = FindReaderWindow(errorText);
  if (found || !startAllowed) return found;
  std::chrono::milliseconds limit;
  {
    // A new Wellhead carries the start title until the next login request renames it.
    std::lock_guard lock(mutex_);
    // Login then makes a new title, because it only creates one when readerTitle_ is empty.
    readerTitle_.clear();
    limit = startLimit_;
  }
  win::OpenProgram(readerProgram_);
  // Looked for after each pause; the first pause and the searches together last the limit.
  const qint64 searches = std::max<qint64>(1, limit / kStartSearchPause - 1);
  QThread::msleep(kStartSearchPause.count());
  // ended_ stops the search early, so closing does not have to wait out the start limit.
  for (qint64 search = 0; search < searches && !ended_; ++search) {
    found = FindReaderWindow(nullptr);
    if (found) return found;
    QThread::msleep(kStartSearchPause.count());
  }
  if (errorText) *errorText = NotFoundAfterStartText();
  return {};
}

ReaderClient::Outcome ReaderClient::Login(const QString& caption) {
  // No error text is asked for: the caller learns of a failure only through NotRunning.
  const win::WindowHandle reader = StartReader(true, nullptr);
  if (!reader) return Outcome::NotRunning;
  auto login = ZeroedPayload<ST_GW_LOGIN_MSG>();
  {
    std::lock_guard lock(mutex_);
    // The title is made once and kept across logins, so a later login sends the same title the
    // reader window already has.
    if (readerTitle_.isEmpty()) readerTitle_ = NewGuidString();
    CopyToSlot(login.readerTitle, readerTitle_);
  }
  CopyToSlot(login.guiCaption, caption);
  CopyToSlot(login.bridgeTitle, ownTitle());
  return Send(reader, RDM_LOGIN, login);
}

ReaderClient::Outcome ReaderClient::ListFolder(const QString& path) {
  // The previous listing's state is reset before the length check, so a path that is too long
  // leaves only its own failure to be taken.
  auto request = ZeroedPayload<ST_GW_LISTFOLDER_MSG>();
  CopyToSlot(request.folderPath, path);
  folderNotFound_ = false;
  TakeListingFailure();
  TakeListingEnd();
  if (!FitsSlot(path)) {
    std::lock_guard lock(mutex_);
    listingFailure_ = FolderPathTooLongText(path);
    return Outcome::Failed;
  }
  const win::WindowHandle reader = FindReaderWindow(nullptr);
  if (!reader) return Outcome::NotRunning;
  qintptr answer = 0;
  // listing_ is set only for the duration of the send, so OnCopyData takes an item count that
  // arrives meanwhile as the listed folder's count instead of passing it to the status window.
  listing_ = true;
  const Outcome outcome = Send(reader, RDM_LISTFOLDER, request, &answer);
  listing_ = false;
  // answer stays 0 when the send went unanswered, so stopped is then false.
  listingStopped_ = (answer & reader::kAnswerStopped) != 0;
  if (outcome == Outcome::Failed) {
    // FetchFolderFailure sends another request to the reader, so it runs outside the mutex.
    const QString failure = FetchFolderFailure(path);
    std::lock_guard lock(mutex_);
    listingFailure_ = failure;
  }
  return outcome;
}

QString ReaderClient::TakeListingFailure() {
  std::lock_guard lock(mutex_);
  return std::exchange(listingFailure_, {});
}

ReaderClient::ListingEnd ReaderClient::TakeListingEnd() {
  // Both values are read and reset in one step, back to false and -1.
  return {listingStopped_.exchange(false), listedFolderItems_.exchange(-1)};
}

QString ReaderClient::FetchFolderFailure(const QString& path) {
  CQvGWItem item;
  item.ResetContent();
  QString reason;
  // A fetch that brings an item, or nothing to say, leaves the failure without Wellhead's words.
  if (FetchCurrent(RDM_GETCURRENTITEM, &item, reason) || reason.isEmpty()) return FolderNotReadText(path);
  return reason;
}

bool ReaderClient::FetchItem(int request, const QString& key, CQvGWItem* item, QString& errorText, bool* readerGone) {
  // The path is made before the reader is looked for; an empty path reaches the reader as an empty
  // slot, and nothing is read back.
  const QString path = MakeItemFilePath();
  auto payload = ZeroedPayload<ST_GW_ITEM_REQUEST_MSG>();
  CopyToSlot(payload.key, key);
  CopyToSlot(payload.path, path);
  const win::WindowHandle reader = FindReaderWindow(&errorText);
  if (!reader) {
    // Having no reader window also counts as the reader being gone, with FindReaderWindow's
    // not-running text already in errorText.
    if (readerGone) *readerGone = true;
    return false;
  }
  // Busy and Failed still count as answered here; whether an item came back is decided by reading
  // the file.
  const bool answered = Send(reader, request, payload) != Outcome::Unanswered;
  if (readerGone) *readerGone = !answered;
  return ReadAndDeleteItemFile(item, path, errorText, answered);
}

bool ReaderClient::FetchCurrent(int request, CQvGWItem* item, QString& errorText) {
  const QString path = MakeItemFilePath();
  auto payload = ZeroedPayload<ST_GW_PATH_MSG>();
  CopyToSlot(payload.path, path);
  const win::WindowHandle reader = FindReaderWindow(&errorText);
  if (!reader) return false;
  const bool answered = Send(reader, request, payload) != Outcome::Unanswered;
  return ReadAndDeleteItemFile(item, path, errorText, answered);
}

bool ReaderClient::TransferFolder(const QString& path, QString& errorText, bool* readerGone) {
  // Cleared first, so every early return, including the one for a path that is too long, leaves it
  // false.
  if (readerGone) *readerGone = false;
  if (!FitsSlot(path)) {
    errorText = FolderPathTooLongText(path);
    return false;
  }
  auto payload = ZeroedPayload<ST_GW_PATH_MSG>();
  CopyToSlot(payload.path, path);
  Outcome outcome = Outcome::NotRunning;
  if (const win::WindowHandle reader = FindReaderWindow(&errorText)) {
    // Reset just before the send, because an item-count notification during the send may set it.
    folderNotFound_ = false;
    outcome = Send(reader, RDM_SENDFOLDER, payload);
    if (outcome == Outcome::Unanswered)
      errorText = ReaderGoneText();
    else if (outcome == Outcome::Busy)
      errorText = ReaderBusyText();
    else if (outcome == Outcome::Failed)
      errorText = FetchFolderFailure(path);
    else if (folderNotFound_)
      errorText = FolderNotFoundText(path);
  }
  // Example: no reader window leaves outcome at NotRunning, so readerGone becomes true; Busy or
  // Failed leave it false.
  if (readerGone) *readerGone = outcome == Outcome::NotRunning || outcome == Outcome::Unanswered;
  // A not-found notice turns an otherwise answered transfer into a failure, and the flag stays set
  // for TakeFolderNotFound.
  return outcome == Outcome::Answered && !folderNotFound_;
}

void ReaderClient::SendRunState(int runState) {
  const ST_GW_INT_MSG payload{runState};
  // The outcome is dropped, and nothing is sent when no reader window is found.
  if (const win::WindowHandle reader = FindReaderWindow(nullptr)) Send(reader, RDM_SETRUNSTATE, payload);
}

void ReaderClient::Quit() {
  if (const win::WindowHandle reader = FindReaderWindow(nullptr)) Send(reader, RDM_QUIT, ST_GW_INT_MSG{0});
}

void ReaderClient::SetStatusWindow(const win::WindowHandle& statusWindow) {
  std::lock_guard lock(mutex_);
  statusWindow_ = statusWindow;
}

win::WindowHandle ReaderClient::StatusWindow() const {
  std::lock_guard lock(mutex_);
  return statusWindow_;
}

qintptr ReaderClient::OnCopyData(const win::CopyDataStruct& data) {
  // Read once under the mutex; with a null handle, the item-count and ping notifications reach no
  // window.
  const win::WindowHandle status = StatusWindow();
  switch (data.dwData) {
    case RDN_TREERESET:
      // Only a non-null payload counts as a reset; its contents are not read.
      if (data.lpData) listener_.OnTreeReset();
      break;
    case RDN_ADDFOLDER:
      // A payload that ReadPayload does not accept for its size is dropped without reaching the
      // listener.
      if (auto record = ReadPayload<ST_GW_FOLDER_MSG>(data.lpData, data.cbData)) listener_.OnAddFolder(*record);
      break;
    case RDN_LEFTOUTFOLDER:
      if (auto folder = ReadPayload<ST_GW_LEFTOUT_FOLDER_MSG>(data.lpData, data.cbData))
        listener_.OnLeftOutFolder(reader::DecodeLeftOutFolder(*folder));
      break;
    // Each count goes to one place only: the not-found flag, the listing's count while a listing
    // waits, or the status window's counter.
    case RDN_ITEMCOUNT:
      if (auto count = ReadPayload<ST_GW_INT_MSG>(data.lpData, data.cbData)) {
        // Not a count: the request's path named no folder.
        if (count->value == reader::kItemCountFolderNotFound)
          folderNotFound_ = true;
        else if (listing_)
          listedFolderItems_ = count->value;
        else if (status)
          win::SendMessage(status, UM_RUNCOUNTER, RUN_ITEM_COUNT, count->value);
      }
      break;
    case RDN_LISTROW:
      // One notification may carry several rows, and each goes to the listener in order.
      for (const reader::ListRowRecord& row : reader::DecodeListRows(data.lpData, data.cbData))
        listener_.OnListRow(row);
      break;
    case RDN_ITEMINFO:
      if (auto info = ReadPayload<ST_GW_ITEM_INFO_MSG>(data.lpData, data.cbData)) OnItemInfo(*info);
      break;
    case RDN_PING:
      if (data.lpData && status) win::SendMessage(status, UM_READERNOTIFY, RNC_PING, 0);
      break;
  }
  // The result is 0 for every notification, so the reader learns nothing from it.
  return 0;
}

void ReaderClient::OnItemInfo(const reader::ST_GW_ITEM_INFO_MSG& payload) {
  const win::WindowHandle status = StatusWindow();
  if (!status) return;
  const ST_GW_ITEM_INFO info = reader::DecodeItemInfo(payload);
  // The status window gets the address of the local info, which lives only until this method
  // returns.
  win::SendMessage(status, UM_READERNOTIFY, RNC_ITEMINFO, reinterpret_cast<qintptr>(&info));
}
