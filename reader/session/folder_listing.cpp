// RDM_LISTFOLDER: a row per item of the folder that a path names, several to an RDN_LISTROW, with
// the progress going to the item dialog while one is attached.
#include <QLocale>

#include "model/item/item_info.h"
#include "model/item/ole_date.h"
#include "platform/members/groupwise_values.h"
#include "reader/session/gw_calls.h"
#include "reader/session/gw_session.h"

namespace reader {
namespace {

// "%a %m/%d/%Y %I:%M %p"; empty for no date and for dates up to the end of 1900.
QString ListDateText(std::optional<double> date) {
  // Without a date the column stays empty.
  if (!date) return {};
  // A value that does not convert to a date also gives an empty column, as does any year up to
  // 1900.
  std::optional<QDateTime> when = OleDateToDateTime(*date);
  if (!when || when->date().year() <= 1900) return {};
  // The C locale keeps the weekday and the AM/PM marker in English whatever the machine's locale,
  // as in "Mon 01/05/2015 10:00 AM".
  return QLocale::c().toString(*when, QStringLiteral("ddd MM/dd/yyyy hh:mm AP"));
}

}  // namespace

// Rows handed to ListRow reach RDN_LISTROW only through listing_, which exists just for this call.
// Finish before reset, so no rows stay held back. The result comes from ListFolderRows.
bool CQvGWSession::FillAllItems(const QString& folderPath, QString& errorText) {
  // The stop flag sticks once set, so it is cleared here or an earlier listing's stop would end
  // this one at its first item.
  listingStopped_ = false;
  listing_.emplace([this](const QByteArray& rows) { SendNotification(RDN_LISTROW, rows); }, itemDialogWindow());
  const bool read = ListFolderRows(folderPath, errorText);
  // The request ends with the listing: nothing may wait behind it.
  listing_->Finish();
  // With listing_ gone, ListRow drops any row built outside a listing.
  listing_.reset();
  return read;
}

// Once a stop has been seen, StopRequested is no longer asked and every later check in the same
// listing returns true.
bool CQvGWSession::ListingStopRequested() {
  listingStopped_ = listingStopped_ || StopRequested();
  return listingStopped_;
}

void CQvGWSession::ListRow(const ST_GW_LIST_ROW& row) {
  if (listing_) listing_->AddRow(row);
}

// The outcome is decided only by folderReadFailure_, cleared here and read back by FolderRead. The
// return values of the fill methods are not used for it.
bool CQvGWSession::ListFolderRows(const QString& folderPath, QString& errorText) {
  WriteLog("Start Fill All Items");
  folderReadFailure_.clear();
  // No session or no path ends as a plain not-found, with no error text.
  if (groupWiseSession.IsEmpty() || folderPath.isEmpty()) return FolderNotFound(errorText);
  // A folder left current by an earlier request must not be taken as this path's folder.
  // GetFolderHandle sets it anew.
  com::SafeReleaseDispatch(currentFolder);
  const bool found = GetFolderHandle(folderPath, errorText);
  // The look-up ends at a stop where it stands: what it reached is neither missing nor the folder.
  if (ListingStopRequested() || (!found && FillTrashItems(folderPath, errorText, kTrashRouteRows))) {
    com::SafeReleaseDispatch(listedFolder);
    return FolderRead(errorText);
  }
  // The look-up reached nothing. FolderNotReached reports either a not-found or the first look-up
  // failure.
  if (currentFolder.IsEmpty()) {
    com::SafeReleaseDispatch(listedFolder);
    return FolderNotReached(errorText);
  }
  listedFolder = currentFolder;
  // Its return value is ignored. Items it could not read reach the result through
  // folderReadFailure_, which EndFolderWalk sets.
  FillAllItemsFolder(currentFolder, errorText);
  WriteLog("End Fill All Items");
  return FolderRead(errorText);
}

bool CQvGWSession::FolderNotFound(QString& errorText) {
  SendFolderNotFound();
  errorText.clear();
  return false;
}

// Only when the look-up recorded no failure is the folder reported as not found. Otherwise that
// failure becomes the read failure, and FolderRead returns false with its text.
bool CQvGWSession::FolderNotReached(QString& errorText) {
  if (lookUpFailure_.isEmpty()) return FolderNotFound(errorText);
  WriteLog(lookUpFailure_);
  folderReadFailure_ = lookUpFailure_;
  return FolderRead(errorText);
}

bool CQvGWSession::FolderRead(QString& errorText) const {
  errorText = folderReadFailure_;
  return errorText.isEmpty();
}

// Items left unread turn the result into false and set both folderReadFailure_ and errorText. When
// Text gives nothing, the walk's own result passes through unchanged.
bool CQvGWSession::EndFolderWalk(const UnreadItems& unread, int count, bool result, QString& errorText) {
  const QString failure = unread.Text(count);
  if (failure.isEmpty()) return result;
  WriteLog(failure);
  folderReadFailure_ = failure;
  errorText = failure;
  return false;
}

// Address-book folder types go to FillAllContactsOfFolder. A type that cannot be read stays 0.
bool CQvGWSession::FillAllItemsFolder(com::DispatchDriver& folder, QString& errorText) {
  WriteLog("Start Fill All Items Folder");
  if (folder.IsEmpty()) return false;
  int folderType = 0;
  gw::Guarded([&] { folderType = gw::GetLong(folder, member::folder::kType); }, &errorText);
  WriteLog("Start Fill All Items Folder-1");
  if (groupwise::IsAddressBookFolderType(folderType)) return FillAllContactsOfFolder(folder, errorText);

  com::DispatchDriver messages;
  // A failure met while reading the folder type is not kept as the walk's error.
  errorText.clear();
  gw::Guarded([&] { messages = gw::GetObject(folder, member::folder::kMessages); }, &errorText);
  WriteLog("Start Fill All Items Folder-2");
  const com::CollectionWalk walk = gw::Items(messages, member::messages::kCount, gw::Guarded, &errorText);
  if (!messages.IsEmpty()) WriteLog("Start Fill All Items Folder-3");
  UnreadItems unread(messages, walk, errorText);
  // The count goes out before the first row.
  AnnounceItemCount(walk.count());
  // An empty folder gives false unless EndFolderWalk reports unread items.
  const bool result = walk.count() >= 1;
  for (int index : walk) {
    if (ListingStopRequested()) break;
    PingGui();
    // An item that comes back empty adds no row. What unread keeps decides the failure text at the
    // end.
    com::DispatchDriver message = unread.Read(walk, index, errorText);
    WriteLog("Start Fill All Items Folder-4");
    if (message.IsEmpty()) continue;
    int boxType = 0;
    gw::Guarded([&] { boxType = gw::GetLong(message, member::message::kBoxType); }, &errorText);
    WriteLog("Start Fill All Items Folder-5");
    // Outgoing items of a mailbox get no row. Excluded items are dropped, because excludeTestOff
    // is false.
    if (!groupwise::IsOutgoingInMailbox(folderType, boxType)) FillMessageInList(message, false);
    com::SafeReleaseDispatch(message);
  }
  com::SafeReleaseDispatch(messages);
  WriteLog("End Fill All Items Folder");
  return EndFolderWalk(unread, walk.count(), result, errorText);
}

// The caller's trash handle is released here, once its entries are taken. Here result means the
// entry collection exists, not that it has items.
bool CQvGWSession::FillTrashFolder(com::DispatchDriver& trash, QString& errorText) {
  WriteLog("Start Fill Trash Folder");
  if (trash.IsEmpty()) return false;
  com::DispatchDriver entries;
  errorText.clear();
  gw::Guarded([&] { entries = gw::GetObject(trash, member::trash::kEntries); }, &errorText);
  WriteLog("Start Fill Trash Folder-1");
  com::SafeReleaseDispatch(trash);
  const bool result = !entries.IsEmpty();
  const com::CollectionWalk walk = gw::Items(entries, member::trash_entries::kCount, gw::Guarded, &errorText);
  if (result) WriteLog("Start Fill Trash Folder-2");
  UnreadItems unread(entries, walk, errorText);
  AnnounceItemCount(walk.count());
  for (int index : walk) {
    if (ListingStopRequested()) break;
    PingGui();
    com::DispatchDriver entry = unread.Read(walk, index, errorText);
    WriteLog("Start Fill Trash Folder-3");
    com::DispatchDriver message;
    if (!entry.IsEmpty()) {
      gw::Guarded([&] { message = gw::GetObject(entry, member::trash_entry::kMessage); }, &errorText);
      WriteLog("Start Fill Trash Folder-4");
      // An entry without a message is counted as unread.
      if (message.IsEmpty()) unread.Count(errorText);
    }
    // Trash messages are listed even when marked excluded.
    if (!message.IsEmpty()) FillMessageInList(message, true);
    com::SafeReleaseDispatch(message);
    com::SafeReleaseDispatch(entry);
  }
  com::SafeReleaseDispatch(entries);
  WriteLog("End Fill Trash Folder");
  return EndFolderWalk(unread, walk.count(), result, errorText);
}

// Each property is read in its own guard, so one failing read leaves that value at its default
// while the rest are still read. These failures set no error text.
void CQvGWSession::FillMessageInList(com::DispatchDriver& message, bool excludeTestOff) {
  WriteLog("Start Fill Message In List");
  if (message.IsEmpty()) return;
  int exclude = 0;
  gw::Guarded([&] { exclude = gw::GetBool(message, member::message::kExclude); });
  WriteLog("Start Fill Message In List-8");
  if (exclude && !excludeTestOff) return;
  int mailFlag = 0;
  gw::Guarded([&] { mailFlag = gw::GetBool(message, member::message::kMailFlag); });
  WriteLog("Start Fill Message In List-1");
  QString subject, sender;
  gw::Guarded([&] {
    subject = GetMessageSubject(message);
    sender = gw::GetText(message, member::message::kSenderDisplayText);
  });
  WriteLog("Start Fill Message In List-4");
  QString className;
  gw::Guarded([&] { className = gw::GetText(message, member::message::kClassName); });
  WriteLog("Start Fill Message In List-5");
  // MapGWItemClass gets the class name trimmed and in upper case.
  className = className.trimmed().toUpper();
  QString itemId;
  gw::Guarded([&] { itemId = gw::GetText(message, member::message::kItemId); });
  WriteLog("Start Fill Message In List-6");
  std::optional<double> date;
  gw::Guarded([&] { date = gw::GetDate(message, member::message::kCreated); });
  WriteLog("Start Fill Message In List-7");
  // Without an item dialog, the attachment test is skipped and the flag is 0.
  const int attachment = itemDialogWindow() ? IsMessageAttachment(message) : 0;

  ST_GW_LIST_ROW row;
  InitListRow(row);
  StringToCHAR(row.subject, subject);
  StringToCHAR(row.sender, sender);
  StringToCHAR(row.date, ListDateText(date));
  StringToCHAR(row.itemId, itemId);
  row.kind = MapGWItemClass(className, mailFlag);
  // Only the field's first byte carries the flag. The decoder reads that byte alone.
  row.attachment = static_cast<uint8_t>(attachment);
  row.type = kMessageItemType;
  ListRow(row);
  WriteLog("End Fill Message In List");
}

// Each row names its entry by its index in the walk, as decimal text. The row's type is the folder
// type.
bool CQvGWSession::FillAllContactsOfFolder(com::DispatchDriver& folder, QString& errorText) {
  WriteLog("Start Fill All Contect Of Folder");
  if (folder.IsEmpty()) return false;
  int folderType = 0;
  gw::Guarded([&] { folderType = gw::GetLong(folder, member::folder::kType); }, &errorText);
  WriteLog("Start Fill All Contect Of Folder-1");
  com::DispatchDriver addressBook;
  errorText.clear();
  gw::Guarded([&] { addressBook = gw::GetObject(folder, member::folder::kAddressBook); }, &errorText);
  WriteLog("Start Fill All Contect Of Folder-2");
  com::DispatchDriver entries;
  if (!addressBook.IsEmpty()) {
    gw::Guarded([&] { entries = gw::GetObject(addressBook, member::address_book::kEntries); }, &errorText);
    WriteLog("Start Fill All Contect Of Folder-3");
    com::SafeReleaseDispatch(addressBook);
  }
  // No entry collection ends the walk as a failure with the text NoCollection gives.
  if (entries.IsEmpty()) return EndFolderWalk(UnreadItems::NoCollection(errorText), 0, false, errorText);
  const com::CollectionWalk walk = gw::Items(entries, member::entries::kCount, gw::Guarded, &errorText);
  WriteLog("Start Fill All Contect Of Folder-4");
  UnreadItems unread(entries, walk, errorText);
  AnnounceItemCount(walk.count());
  for (int index : walk) {
    if (ListingStopRequested()) break;
    PingGui();
    com::DispatchDriver entry = unread.Read(walk, index, errorText);
    WriteLog("Start Fill All Contect Of Folder-5");
    QString indexText, name;
    if (!entry.IsEmpty()) {
      // An entry that cannot be read still yields a row, with empty name and id, unlike messages,
      // which are skipped.
      indexText = QString::number(index);
      gw::Guarded([&] { name = gw::GetText(entry, member::entry::kDisplayText); }, &errorText);
      WriteLog("Start Fill All Contect Of Folder-6");
      // The entry's name stands in when the display text is empty.
      if (name.isEmpty()) {
        gw::Guarded([&] { name = gw::GetText(entry, member::entry::kName); }, &errorText);
        WriteLog("Start Fill All Contect Of Folder-7");
      }
    }
    ST_GW_LIST_ROW row;
    InitListRow(row);
    StringToCHAR(row.subject, name);
    StringToCHAR(row.sender, {});
    StringToCHAR(row.date, {});
    StringToCHAR(row.itemId, indexText);
    row.kind = item_kind::kContact;
    row.type = folderType;
    ListRow(row);
    com::SafeReleaseDispatch(entry);
  }
  com::SafeReleaseDispatch(entries);
  WriteLog("End Fill All Contect Of Folder");
  // A readable address book counts as read even with no entries.
  return EndFolderWalk(unread, walk.count(), true, errorText);
}

}  // namespace reader
