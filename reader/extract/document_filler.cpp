#include <QDir>

#include "formats/mapi/prop_ids.h"
#include "model/item/item.h"
#include "reader/extract/attachment_folder.h"
#include "reader/extract/class_fillers.h"
#include "reader/extract/extraction_calls.h"
#include "reader/extract/filler_steps.h"
#include "reader/session/gw_session.h"

namespace reader {

using mapi::PropType;

namespace {


// Writes the document's file to target: the first save method, and the second only when the
// first raised or left no file. True when a file is there afterwards.
bool SaveDocumentFile(com::DispatchDriver& documentFile, const QString& target) {
  bool saved = Guarded([&] { SaveTo(documentFile, member::document_file::kSave, target); });
  if (FileSizeOrMinusOne(target) < 0) saved = false;
  if (!saved) Guarded([&] { SaveTo(documentFile, member::document_file::kSaveAlternate, target); });
  return FileSizeOrMinusOne(target) >= 0;
}

}  // namespace

bool FillDocumentProperty(CQvGWSession& session, com::DispatchDriver& message, CQvGWItem* item) {
  const QString start = QStringLiteral("Start Fill Document Prpoperty");
  session.WriteLog(QStringLiteral("Start Fill Document Property"));
  // Without an item there is nowhere to put the document; the message alone is not enough.
  if (message.IsEmpty() || !item || !item->propertySet) return false;
  message.setAutoRelease(false);

  const QString subject = ReadSubjectSteps(session, message, start, 6).value_or(QString()).trimmed();
  com::DispatchDriver document;
  Guarded([&] { document = gw::GetObject(message, member::document_reference::kDocument); });
  session.WriteLog(QStringLiteral("Start Fill Get Document Prpoperty-8"));
  com::DispatchDriver documentFile;
  if (!document.IsEmpty()) {
    Guarded([&] { documentFile = gw::GetObject(document, member::document::kFile); });
    WriteStepLine(session, start, 8);
  }

  // Each document gets a folder of its own, so references with one subject never share a file.
  if (!documentFile.IsEmpty()) {
    const QString folder = GetAttPath(session);
    if (!folder.isEmpty()) {
      const QString guidFolder = NewGuidFilePath(folder, {});
      QDir().mkdir(guidFolder);
      const QString target =
          guidFolder + u'/' + OnDiskFileName(ReplaceInvalidFileNameChars(subject), QStringLiteral("Document"));
      session.WriteLog(target);
      const bool saved = SaveDocumentFile(documentFile, target);
      WriteStepLine(session, start, 9);
      if (saved && item->attachments) {
        auto record = std::make_unique<CQvGWAttachment>();
        record->name = subject;
        record->savedFilePath = target;
        item->attachments->Add(std::move(record));
      } else {
        RemoveUnreferencedFile(target);
        QDir().rmdir(guidFolder);
      }
    }
  }
  com::SafeReleaseDispatch(documentFile);
  com::SafeReleaseDispatch(document);

  CQvGWPropertySet* set = item->propertySet.get();
  set->AddProperty(mapi::id::kMessageClass, PropType::Unicode, QStringLiteral("IPM.Document"), QStringLiteral("Message Class"));
  set->AddLongProperty(mapi::id::kMessageFlags, 3, QString());
  if (!subject.isEmpty()) set->AddProperty(mapi::id::kSubject, PropType::Unicode, subject, QStringLiteral("Subject"));
  StoreDateStep(message, member::message::kCreated, set, mapi::id::kCreationTime, QStringLiteral("Creation Date"));
  WriteStepLine(session, start, 10);
  StoreDateStep(message, member::document_reference::kDelivered, set, mapi::id::kMessageDeliveryTime, QStringLiteral("Delivery Date"));
  session.WriteLog(QStringLiteral("End Fill Document Property"));
  return true;
}

}  // namespace reader
