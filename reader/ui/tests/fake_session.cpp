/*
 * Fakes the session's routines by recording each call in calls and returning fixed results.
 * DefaultLogin fails with loginError when it is set. Otherwise, only when the tree is to be sent,
 * it notes the damage of damagedAccount and sends two folder records as RDN_ADDFOLDER
 * notifications. GetAllItemFromFolder announces kFolderItems items and makes each one current in
 * turn, and FillMessageProperty3 exports the current item once. FillAllItems pings the GUI until a
 * stop is requested.
 */
#include "reader/ui/tests/fake_session.h"

#include <QThread>

#include "model/item/item.h"
#include "model/item/item_info.h"

namespace reader::testing {

bool FakeSession::DefaultLogin(QString& errorText, int sendTree) {
  calls.append(QStringLiteral("DefaultLogin %1").arg(sendTree));
  if (!loginError.isEmpty()) {
    errorText = loginError;
    return false;
  }
  // With sendTree zero nothing is walked, so no damage is noted and no folders are sent.
  if (!sendTree) return true;
  if (damagedAccount) {
    com::DispatchDriver account(damagedAccount);
    NotePostOfficeDamage(account);
  }
  struct {
    const char* name;
    int kind, displayCode, parentId, ownId;
  } records[] = {{"Mailbox", 12, 16, 10, 1795}, {"Inbox", 1, 18, 11, 12}};
  for (const auto& r : records) {
    ST_GW_FOLDER_MSG record;
    // The record is initialised before its fields are set; only the fields below differ between
    // the two records.
    InitFolderRecord(record);
    StringToCHAR(record.name, r.name);
    record.kind = r.kind;
    record.displayCode = r.displayCode;
    record.parentId = r.parentId;
    record.ownId = r.ownId;
    record.accountId = 1795;
    SendNotification(RDN_ADDFOLDER, PayloadBytes(record));
  }
  return true;
}

bool FakeSession::MainLogin(const QString& userId, const QString& address, int port, const QString&,
                            QString& errorText, int sendTree) {
  calls.append(QStringLiteral("MainLogin %1 %2 %3").arg(userId, address).arg(port));
  return DefaultLogin(errorText, sendTree);
}

bool FakeSession::FillAllItems(const QString& folderPath, QString& errorText) {
  if (!folderFailure.isEmpty()) {
    calls.append("FillAllItems in part " + folderPath);
    errorText = folderFailure;
    return false;
  }
  // 2000 steps of about 2 ms each bound a listing that is never stopped to a few seconds, so such
  // a test still ends.
  constexpr int kGiveUpSteps = 2000;
  for (int step = 0; step < kGiveUpSteps; ++step) {
    if (ListingStopRequested()) {
      calls.append("FillAllItems stopped " + folderPath);
      return false;
    }
    PingGui();
    QThread::msleep(2);
  }
  calls.append("FillAllItems gave up " + folderPath);
  return false;
}

bool FakeSession::GetAllItemFromFolder(const QString& folderPath, QString& errorText) {
  calls.append("GetAllItemFromFolder " + folderPath);
  SendItemCount(kFolderItems);
  for (int i = 1; i <= kFolderItems; ++i) {
    // A stop between items leaves currentItem at the last item announced.
    if (StopRequested()) return false;
    currentItem = i;
    ST_GW_ITEM_INFO info;
    info.itemId = QStringLiteral("item%1").arg(i);
    info.subject = folderPath;
    info.type = 3;
    SendItemInfo(info);
  }
  // With folderFailure set, the call fails with it even after all three items have gone out.
  errorText = folderFailure;
  return folderFailure.isEmpty();
}

bool FakeSession::FillMessageProperty2(const QString& itemId, CQvGWItem* item, QString& errorText) {
  calls.append("FillMessageProperty2 " + itemId);
  if (itemId == "missing") {
    errorText = "Item not found";
    return false;
  }
  if (itemId == "silent") return false;
  // A successful fill still leaves an error text, so a caller must clear it rather than pass it
  // on.
  errorText = "a failed read on the way";
  item->senderName = itemId;
  return true;
}

bool FakeSession::FillPreviewMessageProperty(const QString& itemId, CQvGWItem* item, QString& errorText) {
  // Preview turns attachment saving off only for the fill and sets it back to true afterwards.
  saveAllAttachments = false;
  bool result = FillMessageProperty2(itemId, item, errorText);
  saveAllAttachments = true;
  return result;
}

bool FakeSession::FillMessageProperty3(CQvGWItem* item, QString&) {
  calls.append(QStringLiteral("FillMessageProperty3 %1").arg(currentItem));
  if (currentItem == 0) return false;
  item->senderName = QStringLiteral("item%1").arg(currentItem);
  // Reset so that a second export without a new announcement fails.
  currentItem = 0;
  return true;
}

QString FakeSession::SaveSelectedAttachment(const QString& name, int position, const QString& folder,
                                            QString& errorText) {
  calls.append(QStringLiteral("SaveSelectedAttachment %1 %2 %3").arg(name).arg(position).arg(folder));
  // Positions below 1 fail with a text and an empty path; otherwise "a.txt", 2, "/out" gives
  // "/out/a.txt".
  if (position < 1) {
    errorText = "No such attachment";
    return {};
  }
  return folder + '/' + name;
}

}  // namespace reader::testing
