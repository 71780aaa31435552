#include "reader/extract/bodies.h"

#include <QFile>
#include <optional>

#include "formats/mapi/prop_ids.h"
#include "model/item/item.h"
#include "reader/extract/attachment_folder.h"
#include "reader/extract/extraction_calls.h"
#include "reader/session/gw_session.h"

namespace reader {

using mapi::PropType;

namespace {

constexpr qint64 kMinimumMimeBytes = 2;

// The RTF text as a new file, UTF-8 as Tidemark reads it; false when it could not be written
// completely (no file is left then).
bool WriteRtfFile(const QString& path, const QString& rtf) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  const QByteArray bytes = rtf.toUtf8();
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  file.close();
  if (!written) file.remove();
  return written;
}

// The RTF text as the item's RTF body in a value file of its own; nothing when the file cannot
// be written.
void AppendRtfBody(CQvGWSession& session, CQvGWPropertySet* set, const QString& rtf) {
  const QString folder = GetAttPath(session);
  const QString path = folder.isEmpty() ? QString() : NewGuidFilePath(folder, QStringLiteral(".dat"));
  if (path.isEmpty() || !WriteRtfFile(path, rtf)) return;
  auto record = std::make_unique<CQvGWPropertyData>();
  record->tag = mapi::id::kRtfCompressed;
  record->SetPropType(PropType::Binary);
  record->valueFilePath = path;
  record->fileMode = kFileModeText;
  set->AppendProperty(std::move(record));
}

// Saves the whole message as a MIME file; false when the save raised. A message GroupWise
// reports too large to write (E_OUTOFMEMORY) also leaves GroupWise's text in refusal.
bool SaveMimeCopy(com::DispatchDriver& message, const QString& path, std::optional<QString>& refusal) {
  return GuardedRefusal([&] { SaveTo(message, member::message::kSaveMime, path); }, refusal);
}

}  // namespace

bool FillMinimumBody(CQvGWSession& session, com::DispatchDriver& message, CQvGWItem* item, bool& hasBody,
                     QString& errorText) {
  hasBody = false;
  session.WriteLog(QStringLiteral("Start Minimum Body"));
  if (message.IsEmpty() || !item) {
    session.WriteLog(QStringLiteral("End Minimum Body 1"));
    return true;
  }
  message.setAutoRelease(false);
  const QString folder = GetAttPath(session);
  QString path = folder.isEmpty() ? QString() : NewGuidFilePath(folder, QStringLiteral(".eml"));
  std::optional<QString> refusal;
  if (!path.isEmpty() && !SaveMimeCopy(message, path, refusal)) path.clear();
  session.WriteLog(path);
  if (refusal) {
    // The text body alone would pass for the whole item, attachments and all. Tidemark counts
    // the item failed; the log keeps why.
    errorText = *refusal;
    session.WriteLog(QStringLiteral("Item not read: ") + *refusal);
    session.WriteLog(QStringLiteral("End Minimum Body 2"));
    return false;
  }
  if (!path.isEmpty()) {
    session.WriteLog(QStringLiteral("Start Minimum Body Check Body 1"));
    const qint64 size = FileSizeOrMinusOne(path);
    if (size >= 0) session.WriteLog(QStringLiteral("Start Minimum Body Check Body 2"));
    if (size >= kMinimumMimeBytes) {
      hasBody = true;
      session.WriteLog(QStringLiteral("Start Minimum Body Check Body 3"));
    } else {
      // Too short to be a message, or no file at all: nothing to point the item at.
      RemoveUnreferencedFile(path);
      path.clear();
    }
    if (size >= 0) session.WriteLog(QStringLiteral("Start Minimum Body Check Body 4"));
    session.WriteLog(QStringLiteral("End Minimum Body Check Body 1"));
    item->mimeFilePath = path;
  }
  session.WriteLog(QStringLiteral("End Minimum Body 2"));
  return true;
}

void GetMessageBody(CQvGWSession& session, CQvGWItem* item, com::DispatchDriver& message) {
  session.WriteLog(QStringLiteral("Start Get Message Body"));
  if (message.IsEmpty() || !item || !item->propertySet) return;
  CQvGWPropertySet* set = item->propertySet.get();
  set->EnsurePropertyList();
  com::DispatchDriver body;
  Guarded([&] { body = gw::GetObject(message, member::message::kBody); });
  session.WriteLog(QStringLiteral("Start Get Message Body-1"));
  if (!body.IsEmpty()) {
    QString rtf;
    Guarded([&] { rtf = gw::GetText(body, member::body::kRtfText); });
    session.WriteLog(QStringLiteral("Start Get Message Body-2"));
    if (!rtf.isEmpty()) AppendRtfBody(session, set, rtf);
    session.WriteLog(QStringLiteral("Start Get Message Body-3"));
    if (rtf.isEmpty()) {
      QString text;
      Guarded([&] { text = gw::GetText(body, member::body::kPlainText); });
      session.WriteLog(QStringLiteral("Start Get Message Body-4"));
      if (text.isEmpty()) {
        Guarded([&] { text = gw::GetText(body, member::body::kDefaultText); });
        session.WriteLog(QStringLiteral("Start Get Message Body-4"));
      }
      if (!text.isEmpty()) {
        auto record = std::make_unique<CQvGWPropertyData>();
        record->tag = mapi::id::kBody;
        record->SetPropType(PropType::Unicode);
        record->textValue = text;
        set->AppendProperty(std::move(record));
      }
    }
  }
  com::SafeReleaseDispatch(body);
  session.WriteLog(QStringLiteral("End Get Message Body"));
}

void GetRtfBody(CQvGWSession& session, CQvGWItem* item, com::DispatchDriver& message) {
  if (message.IsEmpty() || !item || !item->propertySet) return;
  item->propertySet->EnsurePropertyList();
  com::DispatchDriver body;
  QString rtf;
  Guarded([&] {
    body = gw::GetObject(message, member::message::kBody);
    if (!body.IsEmpty()) rtf = gw::GetText(body, member::body::kRtfText);
  });
  com::SafeReleaseDispatch(body);
  if (!rtf.isEmpty()) AppendRtfBody(session, item->propertySet.get(), rtf);
}

void FillRecipient(CQvGWSession& session, com::DispatchDriver& recipient, CQvGWRecipients* recipients) {
  session.WriteLog(QStringLiteral("Start Fill Recipient"));
  if (recipient.IsEmpty()) return;
  QString name, addressType, address;
  Guarded([&] { name = gw::GetText(recipient, member::recipient::kName); });
  session.WriteLog(QStringLiteral("Start Fill Recipient-1"));
  Guarded([&] { addressType = gw::GetText(recipient, member::recipient::kAddressType); });
  session.WriteLog(QStringLiteral("Start Fill Recipient-2"));
  Guarded([&] { address = gw::GetText(recipient, member::recipient::kAddress); });
  session.WriteLog(QStringLiteral("Start Fill Recipient-3"));
  if (name.isEmpty() && !address.isEmpty())
    name = address;
  else if (!name.isEmpty() && address.isEmpty())
    address = name;
  if (name.isEmpty() && address.isEmpty()) return;
  // GroupWise counts To, CC, BCC from 0; a type that cannot be read keeps the recipient as To.
  int32_t type = kRecipientTo;
  Guarded([&] { type = static_cast<int32_t>(int64_t{gw::GetLong(recipient, member::recipient::kType)} + 1); });
  if (recipients) {
    auto entry = std::make_unique<CQvGWRecipient>();
    entry->Set(name, addressType, address, type);
    recipients->Add(std::move(entry));
  }
  com::SafeReleaseDispatch(recipient);
  session.WriteLog(QStringLiteral("End Fill Recipient"));
}

}  // namespace reader
