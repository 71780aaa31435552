/*
 * Walks a message's attachments and turns them into item data. FillAttachmentProperty sends
 * "text.htm" and "mime.822" to the body takers, which act only while hasBody is false, and passes
 * "mime.822" and every other name through AddRecord to GetAttachmentProperty, which names, saves
 * and tags one record. SaveSelectedAttachment walks the current message in the same way to find
 * one attachment by name and position and saves it through SaveSingleAttachment. Reads go through
 * Guarded, so a failed read leaves a default value, and each walk checks for a stop and pings the
 * GUI before every attachment.
 */
#include "reader/extract/attachments.h"

#include <QDir>
#include <limits>

#include "common/shown_value.h"
#include "formats/mapi/prop_ids.h"
#include "model/helpers/unique_path.h"
#include "model/item/item.h"
#include "reader/extract/attachment_folder.h"
#include "reader/extract/extraction_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

using mapi::PropType;

namespace {


// " Text.HTM" and "text.htm" compare equal after this.
QString Normalised(const QString& name) { return name.toLower().trimmed(); }

// Saves the attachment to path; false when the call raised or left no file there.
bool SaveAttachmentFile(com::DispatchDriver& attachment, const QString& path) {
  // A zero-byte file counts as saved here; only a missing file fails.
  return Guarded([&] { SaveTo(attachment, member::attachment::kSave, path); }) && FileSizeOrMinusOne(path) >= 0;
}

// The same for the body carriers, whose failed save tells the request why when GroupWise said so.
bool SaveBodyFile(com::DispatchDriver& attachment, const QString& path, QString& errorText) {
  try {
    SaveTo(attachment, member::attachment::kSave, path);
  } catch (const com::DispatchException& e) {
    errorText = com::GetDispatchExceptionText(&e);
    return false;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return false;
  }
  return FileSizeOrMinusOne(path) >= 0;
}

void AppendTextProperty(CQvGWPropertySet& set, uint16_t id, const QString& text) {
  auto record = std::make_unique<CQvGWPropertyData>();
  record->tag = id;
  record->SetPropType(PropType::Unicode);
  record->textValue = text;
  set.AppendProperty(std::move(record));
}

// The first "text.htm" becomes the HTML body when it has content.
void TakeHtmlBody(CQvGWSession& session, com::DispatchDriver& attachment, CQvGWItem* item, const QString& folder,
                  QString& errorText, bool& hasBody) {
  // A GUID name, so the body file never clashes with attachment files in the folder.
  QString path = NewGuidFilePath(folder, QStringLiteral(".htm"));
  // Whatever a failed save left behind is removed.
  if (!SaveBodyFile(attachment, path, errorText)) {
    RemoveUnreferencedFile(path);
    path.clear();
  }
  session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty-5"));
  if (path.isEmpty()) return;
  session.WriteLog(QStringLiteral("Start Fill Attachment Check Attachment"));
  session.WriteLog(QStringLiteral("Start Fill Attachment Check Attachment 1"));
  // An empty file is no body: it is removed and hasBody stays false, so a later "text.htm" or
  // "mime.822" may still supply one.
  if (FileSizeOrMinusOne(path) < 1) {
    session.WriteLog(QStringLiteral("Start Fill Attachment Check Attachment 2"));
    RemoveUnreferencedFile(path);
    path.clear();
  }
  session.WriteLog(QStringLiteral("Start Fill Attachment Check Attachment 3"));
  session.WriteLog(QStringLiteral("Start Fill Attachment Check Attachment End"));
  if (path.isEmpty()) return;
  auto record = std::make_unique<CQvGWPropertyData>();
  record->tag = mapi::id::kHtml;
  record->SetPropType(PropType::Binary);
  record->valueFilePath = path;
  record->fileMode = kFileModeUtf8;
  item->propertySet->AppendProperty(std::move(record));
  hasBody = true;
}

// The first "mime.822" becomes the item's MIME file, and the item has a body, once the copy
// is really there.
void TakeMimeCopy(CQvGWSession& session, com::DispatchDriver& attachment, CQvGWItem* item, const QString& folder,
                  QString& errorText, bool& hasBody) {
  QString path = NewGuidFilePath(folder, QStringLiteral(".eml"));
  // The same save-and-check as the HTML body, with an empty copy also refused.
  if (!SaveBodyFile(attachment, path, errorText) || FileSizeOrMinusOne(path) < 1) {
    RemoveUnreferencedFile(path);
    path.clear();
  }
  session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty mime.822 2"));
  if (path.isEmpty()) return;
  session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty mime.822 3"));
  item->mimeFilePath = path;
  hasBody = true;
}

void AddRecord(CQvGWSession& session, com::DispatchDriver& attachment, CQvGWItem* item, const QString& folder,
               const QString& addedLine, const QString& droppedLine) {
  auto record = std::make_unique<CQvGWAttachment>();
  // The record is kept only when it was filled and the item has an attachment list.
  if (GetAttachmentProperty(session, attachment, record.get(), folder)) {
    session.WriteLog(addedLine);
    if (item->attachments) item->attachments->Add(std::move(record));
  } else {
    session.WriteLog(droppedLine);
  }
}

}  // namespace

bool FillAttachmentProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWItem* item, QString& errorText,
                            bool& hasBody, bool& htmlBodyMet, bool& cutShort) {
  // hasBody is not reset: a body the caller already has keeps both carriers from being taken.
  cutShort = false;
  htmlBodyMet = false;
  session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty"));
  // The folder is looked up before the arguments are checked; an empty folder takes no body and
  // makes GetAttachmentProperty drop every record.
  const QString folder = GetAttPath(session);
  if (message.IsEmpty() || !item || !item->propertySet) return false;
  item->propertySet->EnsurePropertyList();

  com::DispatchDriver attachments;
  Guarded([&] { attachments = gw::GetObject(message, member::message::kAttachments); }, &errorText);
  session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty-1"));
  const com::CollectionWalk walk = gw::Items(attachments, member::attachments::kCount, Guarded, &errorText);
  if (!attachments.IsEmpty()) session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty-2"));
  for (int32_t i : walk) {
    // The stop is checked before each attachment, and cutShort tells the caller the walk did not
    // finish.
    if (session.StopRequested()) {
      cutShort = true;
      break;
    }
    session.PingGui();
    com::DispatchDriver attachment = walk.ItemAt(i);
    session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty-3"));
    QString name;
    // An empty attachment keeps an empty name and so falls to the last branch.
    if (!attachment.IsEmpty()) {
      Guarded([&] { name = gw::GetText(attachment, member::attachment::kName); }, &errorText);
      session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty-4"));
    }
    const QString normalised = Normalised(name);
    if (normalised == QStringLiteral("text.htm")) {
      // Set whenever the name is met, even when no body is taken from it.
      htmlBodyMet = true;
      if (!hasBody && !folder.isEmpty()) TakeHtmlBody(session, attachment, item, folder, errorText, hasBody);
    } else if (normalised == QStringLiteral("mime.822")) {
      session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty mime.822 1"));
      if (!hasBody && !folder.isEmpty()) TakeMimeCopy(session, attachment, item, folder, errorText, hasBody);
      session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty mime.822 4"));
      // A "mime.822" also gets its own record; a "text.htm" never does.
      AddRecord(session, attachment, item, folder, QStringLiteral("Start Fill Attachment Prpoperty mime.822 5"),
                QStringLiteral("Start Fill Attachment Prpoperty mime.822 6"));
    } else {
      session.WriteLog(QStringLiteral("Start Fill Attachment Prpoperty not mime.822"));
      AddRecord(session, attachment, item, folder, QStringLiteral("Start Fill Attachment Prpoperty not mime.822 2"),
                QStringLiteral("Start Fill Attachment Prpoperty not mime.822 3"));
    }
    com::SafeReleaseDispatch(attachment);
  }
  com::SafeReleaseDispatch(attachments);
  session.WriteLog(QStringLiteral("End Fill Attachment Prpoperty"));
  return true;
}

bool GetAttachmentProperty(CQvGWSession& session, com::DispatchDriver& attachment, CQvGWAttachment* record,
                           const QString& folder) {
  session.WriteLog(QStringLiteral("Start Get Attachment Property"));
  // An empty folder drops the record.
  if (attachment.IsEmpty() || !record || folder.isEmpty()) return false;
  QString name;
  Guarded([&] { name = gw::GetText(attachment, member::attachment::kName); });
  session.WriteLog(QStringLiteral("Start Get Attachment Property-1"));
  Guarded([&] { record->size = gw::GetLong(attachment, member::attachment::kSize); });
  session.WriteLog(QStringLiteral("Start Get Attachment Property-2"));
  int32_t type = 0;
  Guarded([&] { type = gw::GetLong(attachment, member::attachment::kType); });
  session.WriteLog(QStringLiteral("Start Get Attachment Property-3"));
  record->attachmentType = type;

  // An embedded message keeps its raw name and gets no file or path; its object is fetched and
  // released at once.
  if (type == kAttachmentEmbeddedMessage) {
    record->name = name;
    Guarded([&] {
      com::DispatchDriver embedded = gw::GetObject(attachment, member::attachment::kEmbeddedMessage);
      com::SafeReleaseDispatch(embedded);
    });
    session.WriteLog(QStringLiteral("Start Get Attachment Property-4"));
    return true;
  }

  session.WriteLog(QStringLiteral("Start Get Attachment Property-5"));
  QString mimeType, contentId;
  Guarded([&] { mimeType = gw::GetText(attachment, member::attachment::kMimeType); });
  session.WriteLog(QStringLiteral("Start Get Attachment Property-6"));
  Guarded([&] { contentId = gw::GetText(attachment, member::attachment::kContentId); });
  session.WriteLog(QStringLiteral("Start Get Attachment Property-7"));

  // A folder of its own for every attachment, so equal names never meet.
  const QString cleaned = ReplaceInvalidFileNameChars(name);
  // With an empty suffix this is folder/GUID, used as the attachment's own folder.
  const QString guidFolder = NewGuidFilePath(folder, {});
  QDir().mkdir(guidFolder);
  // "a:b.txt" becomes <folder>/<guid>/a_b.txt; an empty name becomes <folder>/<guid>/Attachment.
  QString path = guidFolder + u'/' + OnDiskFileName(cleaned, QStringLiteral("Attachment"));
  // Otherwise no file is written, yet the record still gets this path.
  if (session.SavesAllAttachments() || !mimeType.isEmpty() || !contentId.isEmpty()) {
    if (!SaveAttachmentFile(attachment, path)) {
      session.WriteLog(QStringLiteral("Attachment not saved: ") + ShownValue(name));
      session.WriteLog(QStringLiteral("Start Get Attachment Property-8"));
      RemoveUnreferencedFile(path);
      return false;
    }
  }
  session.WriteLog(QStringLiteral("Start Get Attachment Property-9"));
  // The record keeps the cleaned name, not the possibly shortened name on disk.
  record->name = cleaned;
  record->savedFilePath = path;
  session.WriteLog(QStringLiteral("Start Get Attachment Property-10"));
  if (!mimeType.isEmpty()) AppendTextProperty(*record->propertySet, mapi::id::kAttachMimeTag, mimeType);
  if (!contentId.isEmpty()) AppendTextProperty(*record->propertySet, mapi::id::kAttachContentId, contentId);
  session.WriteLog(QStringLiteral("End Get Attachment Property"));
  return true;
}

QString SaveSingleAttachment(CQvGWSession& session, const QString& path, com::DispatchDriver& attachment) {
  session.WriteLog(QStringLiteral("Start Single Attachment Saving"));
  if (attachment.IsEmpty() || path.isEmpty()) return {};
  session.WriteLog(QStringLiteral("Start Single Attachment Saving-1"));
  int32_t type = 0;
  Guarded([&] { type = gw::GetLong(attachment, member::attachment::kType); });
  session.WriteLog(QStringLiteral("Start Single Attachment Saving-2"));
  // A failed type read leaves 0, so the attachment is saved as a plain one.
  if (type == kAttachmentEmbeddedMessage) {
    Guarded([&] {
      com::DispatchDriver embedded = gw::GetObject(attachment, member::attachment::kEmbeddedMessage);
      com::SafeReleaseDispatch(embedded);
    });
    session.WriteLog(QStringLiteral("Start Single Attachment Saving-3"));
    return {};
  }
  session.WriteLog(QStringLiteral("Start Single Attachment Saving-4"));
  // Empty when the save raised or left no file.
  QString saved = SaveAttachmentFile(attachment, path) ? path : QString();
  session.WriteLog(QStringLiteral("End Single Attachment Saving"));
  return saved;
}

QString SaveSelectedAttachment(CQvGWSession& session, const QString& name, int position, const QString& folder,
                               QString& errorText) {
  session.WriteLog(QStringLiteral("Start Save Selected Attachment"));
  const QString requested = Normalised(name);
  // Without a current message nothing is looked up, not even the folder.
  if (session.currentMessage.IsEmpty()) return {};
  const QString target = folder.isEmpty() ? GetAttPath(session) : folder;

  com::DispatchDriver attachments;
  Guarded([&] { attachments = gw::GetObject(session.currentMessage, member::message::kAttachments); }, &errorText);
  session.WriteLog(QStringLiteral("Start Save Selected Attachment-1"));
  const com::CollectionWalk walk = gw::Items(attachments, member::attachments::kCount, Guarded, &errorText);
  if (!attachments.IsEmpty()) session.WriteLog(QStringLiteral("Start Save Selected Attachment-2"));
  QString result;
  for (int32_t i : walk) {
    if (session.StopRequested()) break;
    session.PingGui();
    com::DispatchDriver attachment = walk.ItemAt(i);
    session.WriteLog(QStringLiteral("Start Save Selected Attachment-3"));
    QString attachmentName;
    if (!attachment.IsEmpty()) {
      Guarded([&] { attachmentName = gw::GetText(attachment, member::attachment::kName); }, &errorText);
      session.WriteLog(QStringLiteral("Start Save Selected Attachment-4"));
    }
    const QString normalised = Normalised(attachmentName);
    // The body carriers are not among the attachments Tidemark counts.
    if (normalised == QStringLiteral("text.htm") || normalised == QStringLiteral("mime.822") ||
        normalised.startsWith(QStringLiteral("smime.p7"))) {
      // Position counts only real attachments while i counts every one, so each carrier met ahead
      // shifts it by one: position 1 with one "text.htm" before it becomes 2. The check keeps the
      // increment from overflowing.
      if (position < std::numeric_limits<int>::max()) ++position;
      continue;
    }
    // Both the normalised name and the position must match; a match on either alone is skipped.
    if (normalised == requested && position == i) {
      // The file is named after the requested, lowercased and trimmed name, not the attachment's
      // own spelling.
      QString fileName = ReplaceInvalidFileNameChars(requested);
      int32_t type = 0;
      Guarded([&] { type = gw::GetLong(attachment, member::attachment::kType); }, &errorText);
      session.WriteLog(QStringLiteral("Start Save Selected Attachment-5"));
      QString extension;
      const qsizetype dot = fileName.lastIndexOf(u'.');
      if (type == kAttachmentEmbeddedMessage) {
        // The whole name keeps any dot part; SaveSingleAttachment then returns empty for an
        // embedded message anyway.
        extension = QStringLiteral(".msg");
      } else if (dot > 0) {
        extension = fileName.mid(dot);
        fileName.truncate(dot);
      }
      result = SaveSingleAttachment(session, BuildUniqueFilePath(target, fileName, extension), attachment);
      break;
    }
    com::SafeReleaseDispatch(attachment);
  }
  com::SafeReleaseDispatch(attachments);
  session.WriteLog(QStringLiteral("End Save Selected Attachment"));
  // Empty when nothing matched, a stop ended the walk, or the save failed.
  return result;
}

}  // namespace reader
