// RDM_SENDFOLDER: each item of the folder that a path names becomes the current message (or
// address-book entry) just before its summary goes out, so that the nested request Tidemark
// sends inside the RDN_ITEMINFO serves exactly that item. With an extraction ahead, each
// message and the ones after it are queued for it before the summary goes out; the extraction
// reads them from a message collection of its own.
#include <algorithm>

#include "model/item/item_info.h"
#include "platform/members/groupwise_values.h"
#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

namespace {

// Messages queued beyond the announced one: the extraction works on while Tidemark builds and
// places, and evens out the cost of large items.
constexpr int kQueuedAhead = 16;

}  // namespace

// Follows ListFolderRows, but the stop is asked of StopRequested directly and the trash route
// sends summaries. The outcome again comes only from folderReadFailure_.
bool CQvGWSession::GetAllItemFromFolder(const QString& folderPath, QString& errorText) {
  WriteLog("Start Get All Item From Folder");
  folderReadFailure_.clear();
  if (groupWiseSession.IsEmpty() || folderPath.isEmpty()) return FolderNotFound(errorText);
  com::SafeReleaseDispatch(currentFolder);
  const bool found = GetFolderHandle(folderPath, errorText);
  // The look-up ends at a stop where it stands: what it reached is neither missing nor the folder,
  // and nothing of it is announced.
  if (StopRequested()) {
    // Any folder the look-up had reached is released, so nothing further acts on it.
    com::SafeReleaseDispatch(currentFolder);
    return FolderRead(errorText);
  }
  // The trash route is tried only when the look-up failed.
  if (!found && FillTrashItems(folderPath, errorText, kTrashRouteSummaries)) return FolderRead(errorText);
  if (currentFolder.IsEmpty()) return FolderNotReached(errorText);
  // Its return value is ignored.
  SendAllItemsOfFolder2(currentFolder, errorText);
  WriteLog("Start Get All Item From Folder");
  return FolderRead(errorText);
}

bool CQvGWSession::SendAllItemsOfFolder2(com::DispatchDriver& folder, QString& errorText) {
  WriteLog("Start Send All Items Of Folder2");
  if (folder.IsEmpty()) return false;
  int folderType = 0;
  gw::Guarded([&] { folderType = gw::GetLong(folder, member::folder::kType); }, &errorText);
  WriteLog("Start Send All Items Of Folder2-1");
  if (groupwise::IsAddressBookFolderType(folderType)) return SendAllContactsOfFolder(folder, errorText);

  com::DispatchDriver messages;
  errorText.clear();
  gw::Guarded([&] { messages = gw::GetObject(folder, member::folder::kMessages); }, &errorText);
  WriteLog("Start Send All Items Of Folder2-2");
  // The result starts as whether the collection exists. Each sent message then overwrites it, so
  // it ends as the outcome of the last message that reached SendMessageToGUI.
  const bool listed = !messages.IsEmpty();
  bool result = listed;
  const com::CollectionWalk walk = gw::Items(messages, member::messages::kCount, gw::Guarded, &errorText);
  if (listed) WriteLog("Start Send All Items Of Folder2-3");
  UnreadItems unread(messages, walk, errorText);
  const int count = walk.count();
  AnnounceItemCount(count);
  // The extraction gets a messages collection of its own from a second read, so its reads do not
  // share the walk's handle. A failure there sets no error text.
  if (itemPreparation_ && count > 0) {
    com::DispatchDriver own;
    gw::Guarded([&] { own = gw::GetObject(folder, member::folder::kMessages); });
    itemPreparation_->ReadFrom(std::move(own));
  }
  // The number of positions queued so far. The positions queued are 1 up to this number.
  int queuedAhead = 0;
  for (int index : walk) {
    if (StopRequested()) break;
    PingGui();
    // The previous item is released only now, so it stayed current through its own summary and any
    // nested request.
    com::SafeReleaseDispatch(currentMessage);
    currentMessage = unread.Read(walk, index, errorText);
    WriteLog("Start Send All Items Of Folder2-4");
    if (currentMessage.IsEmpty()) continue;
    int boxType = 0;
    gw::Guarded([&] { boxType = gw::GetLong(currentMessage, member::message::kBoxType); }, &errorText);
    WriteLog("Start Send All Items Of Folder2-5");
    if (groupwise::IsOutgoingInMailbox(folderType, boxType)) {
      com::SafeReleaseDispatch(currentMessage);
      continue;
    }
    // Queued before the summary goes out. With count 40, index 5 queues positions 1 through 21.
    // Index 6 then adds only 22, and index 30 stops at min(46, 40) = 40. Skipped outgoing items
    // are still covered by these cumulative ranges.
    QueueAhead(std::min(index + kQueuedAhead, count), queuedAhead);
    result = SendMessageToGUI(currentMessage, folderType, errorText);
  }
  // Whatever is still queued is dropped, on a stop as well as at the end.
  if (itemPreparation_) itemPreparation_->DiscardAll();
  com::SafeReleaseDispatch(messages);
  WriteLog("End Send All Items Of Folder2");
  return EndFolderWalk(unread, count, result, errorText);
}

// Advances the caller's counter, so no position is queued twice.
void CQvGWSession::QueueAhead(int lastIndex, int& queuedUpTo) {
  if (!itemPreparation_) return;
  for (; queuedUpTo < lastIndex; ++queuedUpTo) itemPreparation_->Queue(queuedUpTo + 1);
}

bool CQvGWSession::SendMessageToGUI(com::DispatchDriver& message, int folderType, QString& errorText) {
  WriteLog("Start Send Message To GUI");
  if (message.IsEmpty()) return false;
  int boxType = 0;
  gw::Guarded([&] { boxType = gw::GetLong(message, member::message::kBoxType); }, &errorText);
  WriteLog("Start Send Message To GUI-1");
  // Checked again here because the trash walk calls this directly, with folder type 0.
  if (groupwise::IsOutgoingInMailbox(folderType, boxType)) {
    WriteLog("Start Send Message To GUI-2");
    return false;
  }
  int exclude = 0;
  gw::Guarded([&] { exclude = gw::GetBool(message, member::message::kExclude); }, &errorText);
  WriteLog("Start Send Message To GUI-9");
  // Excluded messages get no summary here, the trash included.
  if (exclude) {
    WriteLog("Start Send Message To GUI-21");
    return false;
  }
  ST_GW_ITEM_INFO record;
  gw::Guarded([&] {
    record.subject = GetMessageSubject(message);
    record.sender = gw::GetText(message, member::message::kSenderDisplayText);
  }, &errorText);
  WriteLog("Start Send Message To GUI-5");
  gw::Guarded([&] { record.className = gw::GetText(message, member::message::kClassName); }, &errorText);
  WriteLog("Start Send Message To GUI-6");
  record.className = record.className.trimmed().toUpper();
  gw::Guarded([&] { record.date = gw::GetDate(message, member::message::kCreated); }, &errorText);
  WriteLog("Start Send Message To GUI-7");
  int mailFlag = 0;
  gw::Guarded([&] { mailFlag = gw::GetBool(message, member::message::kMailFlag); }, &errorText);
  WriteLog("Start Send Message To GUI-8");
  gw::Guarded([&] { record.itemId = gw::GetText(message, member::message::kItemId); }, &errorText);
  WriteLog("Start Send Message To GUI-10");
  record.attachmentFlag = itemDialogWindow() ? IsMessageAttachment(message) : 0;
  // With the mail flag set, flag keeps the value the record starts with.
  if (!mailFlag) record.flag = 0;
  record.folderType = folderType;
  record.kind = MapGWItemClass(record.className, mailFlag);
  record.type = kMessageItemType;
  // The message stays current after this, so a nested request inside the summary reads it.
  SendItemInfo(record);
  WriteLog("End Send Message To GUI");
  return true;
}

// The entry is held in currentAddressBookEntry while its summary goes out. Its id is its index in
// the walk.
bool CQvGWSession::SendAllContactsOfFolder(com::DispatchDriver& folder, QString& errorText) {
  WriteLog("Start Send All Contect Of Folder");
  if (folder.IsEmpty()) return false;
  int folderType = 0;
  gw::Guarded([&] { folderType = gw::GetLong(folder, member::folder::kType); }, &errorText);
  WriteLog("Start Send All Contect Of Folder-1");
  com::DispatchDriver addressBook;
  errorText.clear();
  gw::Guarded([&] { addressBook = gw::GetObject(folder, member::folder::kAddressBook); }, &errorText);
  WriteLog("Start Send All Contect Of Folder-2");
  com::DispatchDriver entries;
  if (!addressBook.IsEmpty()) {
    gw::Guarded([&] { entries = gw::GetObject(addressBook, member::address_book::kEntries); }, &errorText);
    WriteLog("Start Send All Contect Of Folder-3");
    com::SafeReleaseDispatch(addressBook);
  }
  if (entries.IsEmpty()) return EndFolderWalk(UnreadItems::NoCollection(errorText), 0, false, errorText);
  const com::CollectionWalk walk = gw::Items(entries, member::entries::kCount, gw::Guarded, &errorText);
  WriteLog("Start Send All Contect Of Folder-4");
  UnreadItems unread(entries, walk, errorText);
  // Address books announce no RDN_ITEMCOUNT; only an attached item dialog learns the total.
  if (ItemDialogWindow* dialog = itemDialogWindow()) dialog->PostListProgress(LPN_TOTAL, walk.count());
  for (int index : walk) {
    if (StopRequested()) break;
    PingGui();
    com::SafeReleaseDispatch(currentAddressBookEntry);
    currentAddressBookEntry = unread.Read(walk, index, errorText);
    WriteLog("Start Send All Contect Of Folder-5");
    // An entry that cannot be read gets no summary.
    if (currentAddressBookEntry.IsEmpty()) continue;
    ST_GW_ITEM_INFO record;
    gw::Guarded([&] { record.subject = gw::GetText(currentAddressBookEntry, member::entry::kDisplayText); }, &errorText);
    WriteLog("Start Send All Contect Of Folder-6");
    // The entry's name stands in when the display text is empty.
    if (record.subject.isEmpty()) {
      gw::Guarded([&] { record.subject = gw::GetText(currentAddressBookEntry, member::entry::kName); }, &errorText);
      WriteLog("Start Send All Contect Of Folder-7");
    }
    record.itemId = QString::number(index);
    record.folderType = folderType;
    record.kind = item_kind::kContact;
    record.type = folderType;
    SendItemInfo(record);
  }
  com::SafeReleaseDispatch(entries);
  WriteLog("End Send All Contect Of Folder");
  return EndFolderWalk(unread, walk.count(), true, errorText);
}

// The caller's trash handle is not released here. Messages go out with folder type 0.
bool CQvGWSession::SendTrashItemsOfFolder(com::DispatchDriver& trash, QString& errorText) {
  WriteLog("Start Send Trash Items Of Folder");
  if (trash.IsEmpty()) return false;
  com::DispatchDriver entries;
  errorText.clear();
  gw::Guarded([&] { entries = gw::GetObject(trash, member::trash::kEntries); }, &errorText);
  WriteLog("Start Send Trash Items Of Folder-1");
  const bool result = !entries.IsEmpty();
  const com::CollectionWalk walk = gw::Items(entries, member::trash_entries::kCount, gw::Guarded, &errorText);
  if (result) WriteLog("Start Send Trash Items Of Folder-2");
  UnreadItems unread(entries, walk, errorText);
  // The trash walk announces no count, tests no stop and sends no keep-alive.
  for (int index : walk) {
    // After the loop, the last trash message stays current.
    com::SafeReleaseDispatch(currentMessage);
    com::DispatchDriver entry = unread.Read(walk, index, errorText);
    if (!entry.IsEmpty()) {
      gw::Guarded([&] { currentMessage = gw::GetObject(entry, member::trash_entry::kMessage); }, &errorText);
      // An entry without a message is counted as unread.
      if (currentMessage.IsEmpty())
        unread.Count(errorText);
      else
        SendMessageToGUI(currentMessage, 0, errorText);
    }
    com::SafeReleaseDispatch(entry);
  }
  com::SafeReleaseDispatch(entries);
  WriteLog("End Send Trash Items Of Folder");
  return EndFolderWalk(unread, walk.count(), result, errorText);
}

}  // namespace reader
