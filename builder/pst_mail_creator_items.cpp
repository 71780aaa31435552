/*
 * Builds one item in the scratch PST's Inbox from an item record: a document item made from a
 * file, or else a contact or a note, the note imported from the record's MIME copy when one
 * exists, followed by the record's properties, its attachments and, where the import did not
 * supply them, its recipients and sender. Late-bound calls run under a guard, so an automation
 * failure leaves the target empty or the step skipped instead of ending the build. Attachments the
 * MIME import already placed are matched by name and bytes and not added twice, and placeholder or
 * MIME.822 attachments are tidied away at the end.
 */
#include <QFile>
#include <QRegularExpression>
#include <array>
#include <cstring>
#include <optional>

#include "builder/mailwright_guard.h"
#include "builder/pst_mail_creator.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mime/calendar_part.h"
#include "formats/mime/eml_file.h"
#include "model/helpers/folders.h"
#include "model/helpers/guid_text.h"
#include "platform/com/error_text.h"
#include "platform/members/outlook.h"

using com::DispatchDriver;
using com::DispatchException;
using com::OleException;
using com::Variant;
using com::VarType;

namespace {

namespace id = mapi::id;
namespace member = outlook::member;
namespace file_format = outlook::file_format;
using mapi::PropType;
using outlook::PropertyTag;

// The eight properties that make a plain attachment the contact's photo, in the order written.
struct PhotoProperty {
  int32_t tag;
  Variant value;
};

// Built anew on each call; AddAttachments writes them in this order onto a photo it had to add as
// a plain attachment because the contact picture could not be set.
std::vector<PhotoProperty> PhotoProperties() {
  return {{PropertyTag(id::kAttachmentContactPhoto, PropType::Boolean), Variant::I4(1)},
          {PropertyTag(id::kAttachmentHidden, PropType::Boolean), Variant::I4(0)},
          {PropertyTag(id::kRenderingPosition, PropType::Int32), Variant::I4(-1)},
          {PropertyTag(id::kAttachExtension, PropType::String8), Variant::BStr(QStringLiteral(".jpg"))},
          {PropertyTag(id::kAttachmentFlags, PropType::Int32), Variant::I4(0)},
          {PropertyTag(id::kAttachmentLinkId, PropType::Int32), Variant::I4(0)},
          {PropertyTag(id::kAttachFlags, PropType::Int32), Variant::I4(0)},
          {PropertyTag(id::kAccessLevel, PropType::Int32), Variant::I4(1)}};
}

// Empty when Items.Add fails, as the guard swallows the automation failure; every caller tests
// IsEmpty before using the result.
DispatchDriver AddItem(DispatchDriver& items, const QString& messageClass) {
  DispatchDriver item;
  Guarded([&] {
    item.AttachDispatch(items.Method(member::items::kAdd, VarType::Dispatch, {Variant::BStr(messageClass)}).ToDispatch());
  });
  return item;
}

// A MIME copy counts only if its path is set and the file exists at the time of the call.
bool HasMimeFile(const CQvGWItem& record) {
  return !record.mimeFilePath.isEmpty() && QFile::exists(record.mimeFilePath);
}

// A body of the record's own, which the reader adds beside a MIME copy only at times.
bool HasOwnBody(const CQvGWItem& record) {
  // True when the record's property set holds a compressed RTF body or a plain body; false when
  // there is no property set at all.
  return record.propertySet && (record.propertySet->FindProperty(id::kRtfCompressed) || record.propertySet->FindProperty(id::kBody));
}

// An address that can stand for a sender: a user name of two or more characters before the
// at-sign, or an X.500 address.
bool IsUsableSenderAddress(const QString& address) {
  // For example "jo@host" gives at == 2 and passes, "j@host" gives 1 and fails, and an address
  // with no at-sign passes only if it holds a slash.
  const qsizetype at = address.indexOf(QLatin1Char('@'));
  return at >= 2 || address.contains(QLatin1Char('/'));
}

// Tags built from an id and a type, in the form the item's Property accessor takes them.
constexpr int32_t kTagSubmitTime = PropertyTag(id::kClientSubmitTime, PropType::SysTime);
constexpr int32_t kTagAttachData = PropertyTag(id::kAttachDataBin, PropType::Binary);
constexpr int32_t kTagMessageClass = PropertyTag(id::kMessageClass, PropType::Unicode);
constexpr int32_t kTagAttachMimeTag = PropertyTag(id::kAttachMimeTag, PropType::Unicode);

// One MAPI property of an item or attachment; empty when it cannot be read.
Variant ReadField(DispatchDriver& target, int32_t tag) {
  Variant value;
  Guarded([&] {
    value = target.InvokeHelper(member::item::kProperty, com::CallKind::PropertyGet, VarType::Variant, {Variant::I4(tag)});
  });
  return value;
}

// Compared before and after ApplyItemProperties to see whether the record changed the class the
// import gave.
QString ClassOf(DispatchDriver& item) { return ReadField(item, kTagMessageClass).ToString(); }

// The classes a MIME copy's calendar gives an item when the item's fields hold all it says.
bool IsCalendarClass(const QString& itemClass) {
  // A prefix match without case, so "IPM.Appointment.Meeting" and "ipm.task" both count.
  return itemClass.startsWith(QStringLiteral("IPM.Appointment"), Qt::CaseInsensitive) ||
         itemClass.startsWith(QStringLiteral("IPM.Task"), Qt::CaseInsensitive);
}

// The calendar of a MIME copy that the item's fields took whole, as a file of its own.
std::optional<QString> CalendarFileOf(const QString& mimeFile) {
  // A MIME copy that cannot be read, or that has no calendar to write, yields nothing.
  std::optional<std::string> calendar;
  try {
    calendar = mime::WriteCalendar(mime::ReadEmlFile(mimeFile.toStdString()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!calendar) return std::nullopt;
  // A fresh GUID name in the temp folder; NewOnly refuses a name already taken, and a short write
  // removes the file so no partial calendar is left behind.
  const QString path = GetTempFolder() + QLatin1Char('/') + NewGuidString() + QStringLiteral(".ics");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      file.write(calendar->data(), static_cast<qint64>(calendar->size())) != static_cast<qint64>(calendar->size())) {
    file.remove();
    return std::nullopt;
  }
  return path;
}

// A mail whose MIME copy carries an event or a task its fields hold whole: the import made the
// item that event or task, the record makes it a mail again, and the calendar would be lost;
// it goes back on the mail as the attachment it came as.
void KeepCalendarOfMail(DispatchDriver& item, const QString& mimeFile) {
  const std::optional<QString> file = CalendarFileOf(mimeFile);
  if (!file) return;
  Guarded([&] {
    // Added by value under the name calendar.ics, marked as text/calendar, then saved so that the
    // attachment stays on the item.
    DispatchDriver attachments(item.GetProperty(member::item::kAttachments, VarType::Dispatch).ToDispatch());
    DispatchDriver added(attachments
                             .Method(member::attachments::kAdd, VarType::Dispatch,
                                     {Variant::BStr(*file), Variant::I4(id::kAttachByValue), Variant::I4(0),
                                      Variant::BStr(QStringLiteral("calendar.ics"))})
                             .ToDispatch());
    added.InvokeHelper(member::attachment::kProperty, com::CallKind::PropertyPut, VarType::Empty,
                       {Variant::I4(kTagAttachMimeTag), Variant::BStr(QStringLiteral("text/calendar"))});
    added.Method(member::attachment::kSave, VarType::Empty);
  });
  // The temporary file is removed whether or not the guarded steps succeeded.
  QFile::remove(*file);
}

// A file compared with byte arrays: by size first, then piece by piece, so that an attachment of
// many megabytes is never held a second time to be compared.
class ComparedFile {
 public:
  explicit ComparedFile(const QString& path) : file_(path) {
    // A file that cannot be opened never holds anything.
    readable_ = file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  bool Holds(const QByteArray& bytes) {
    // A size mismatch or a failed rewind is a miss before any byte is read; seeking back to 0 lets
    // one file be compared with several arrays in turn.
    if (!readable_ || file_.size() != bytes.size() || !file_.seek(0)) return false;
    std::array<char, 64 * 1024> piece;
    for (qsizetype compared = 0;;) {
      const qint64 read = file_.read(piece.data(), piece.size());
      if (read < 0) return false;
      // End of file is a match only when every byte of the array has been compared.
      if (read == 0) return compared == bytes.size();
      // A file longer than the array is still caught here if its size changed after the check; a
      // 70,000-byte file is compared as 65,536 bytes and then 4,464.
      if (read > bytes.size() - compared ||
          std::memcmp(piece.data(), bytes.constData() + compared, static_cast<size_t>(read)) != 0)
        return false;
      compared += read;
    }
  }

 private:
  QFile file_;
  bool readable_ = false;
};

// The files a MIME import put on the item. Each stands for one record attachment of the same
// name and bytes, which is then not added a second time; any other record is added as usual.
class ImportedFiles {
 public:
  // Nothing is listed unless the MIME import ran, so Take then always fails and every record is
  // added.
  ImportedFiles(DispatchDriver& attachments, bool imported) : attachments_(attachments) {
    if (!imported) return;
    int32_t count = 0;
    Guarded([&] { count = attachments.GetProperty(member::attachments::kCount, VarType::I4).ToI4(); });
    // Attachments are indexed from 1; one whose file name cannot be read is left out of the list.
    for (int32_t index = 1; index <= count; ++index) {
      Guarded([&] {
        DispatchDriver attachment = At(index);
        files_.push_back({index, attachment.GetProperty(member::attachment::kFileName, VarType::BStr).ToString()});
      });
    }
  }

  // True when a file not taken yet has this name (in any case) and the bytes of the file at path.
  bool Take(const QString& name, const QString& path) {
    // Opened at most once per call, and only after a name matches and that imported file's bytes
    // can be read.
    std::optional<ComparedFile> content;
    for (auto file = files_.begin(); file != files_.end(); ++file) {
      if (file->name.compare(name, Qt::CaseInsensitive) != 0) continue;
      const std::optional<QByteArray> imported = Content(file->index);
      if (!imported) continue;
      if (!content) content.emplace(path);
      if (content->Holds(*imported)) {
        // Erased so one imported file stands for at most one record; returning at once means the
        // erased iterator is never used again.
        files_.erase(file);
        return true;
      }
    }
    return false;
  }

 private:
  struct File {
    int32_t index;
    QString name;
  };

  DispatchDriver At(int32_t index) {
    return DispatchDriver(attachments_
                              .InvokeHelper(member::attachments::kItem, com::CallKind::PropertyGet,
                                            VarType::Dispatch, {Variant::I4(index)})
                              .ToDispatch());
  }

  // Read afresh each time Take finds a matching name, so the imported bytes are held only for one
  // comparison.
  std::optional<QByteArray> Content(int32_t index) {
    std::optional<QByteArray> content;
    Guarded([&] {
      DispatchDriver attachment = At(index);
      const Variant data = ReadField(attachment, kTagAttachData);
      // Only a byte array counts as content; any other type gives none, and the record is not
      // matched against that file.
      if (data.type() == VarType::ByteArray) content = data.ToBytes();
    });
    return content;
  }

  // A reference to the caller's collection, which must outlive this object.
  DispatchDriver& attachments_;
  std::vector<File> files_;
};

// Only whether the file parses matters; the parsed message is discarded.
bool ParsesAsRfc822(const QString& path) {
  try {
    mime::ReadEmlFile(path.toStdString());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool IsDuplicateRecipient(const QStringList& names, const QStringList& addresses, const QList<int>& types,
                          QString name, QString address, int type) {
  // Both sides are trimmed and lowered, so " Sales " and "sales" match.
  name = name.trimmed().toLower();
  address = address.trimmed().toLower();
  // An empty list, or names and addresses of different lengths, reports no duplicate; the loop
  // also stops at the shorter of names and types.
  if (names.isEmpty() || names.size() != addresses.size()) return false;
  for (qsizetype i = 0; i < names.size() && i < types.size(); ++i) {
    if (names[i].trimmed().toLower() == name && addresses[i].trimmed().toLower() == address && types[i] == type)
      return true;
  }
  return false;
}

bool IsPlaceholderAttachmentName(const QString& name) {
  // Matches the whole trimmed name, without case: "ATT00001.htm" and "Untitled Attachment 12.dat"
  // match, "att1.htm.bak" does not.
  static const QRegularExpression placeholder(
      QStringLiteral("^(ATT\\d+\\.[A-Z0-9]+|UNTITLED ATTACHMENT \\d+\\.DAT)$"),
      QRegularExpression::CaseInsensitiveOption);
  return placeholder.match(name.trimmed()).hasMatch();
}

bool IsMimeBodyAttachmentName(const QString& name) {
  return name.trimmed().compare(QStringLiteral("MIME.822"), Qt::CaseInsensitive) == 0;
}

bool CPstMailCreator::CreateMail(DispatchDriver& item, const CQvGWItem* record, QString& errorText, bool document) {
  // A null record fails with its own message before any session is touched.
  if (!record) {
    errorText = QStringLiteral("No item was given to build.");
    return false;
  }
  // Each build asks for the session; if there still is none, OpenSession's result and error text
  // go back unchanged.
  const bool opened = OpenSession(errorText);
  if (!HasSession()) return opened;
  // One try without refresh, then one with refresh, before the build gives up.
  if (!EnsureInboxItems(false) && !EnsureInboxItems(true)) {
    errorText = QStringLiteral("The Inbox of the scratch PST cannot be reached.");
    return false;
  }

  // The attachment the search for a photo stops at is the file a document item is made of.
  const CQvGWAttachment* last = nullptr;
  bool photoFound = false;
  if (record->attachments) {
    // The loop stops at the first named photo attachment, or else runs through to the last
    // attachment; last is that stopping point in either case.
    for (const auto& attachment : record->attachments->list) {
      last = attachment.get();
      if (!attachment->GetFileName().isEmpty() && attachment->contactPhoto) {
        photoFound = true;
        break;
      }
    }
  }

  // With attachments a.pdf and b.docx, no photo and both saved, a document build imports b.docx;
  // with no existing file the build takes the mail route.
  const QString file = document && last && QFile::exists(last->savedFilePath) ? last->savedFilePath : QString();
  if (!file.isEmpty()) {
    DispatchDriver documentItem = AddItem(m_inboxItems, QStringLiteral("IPM.Document"));
    QString savedText;
    // The document item replaces item only once its import succeeds; on failure item keeps what
    // the caller passed, and the build still returns true.
    if (!documentItem.IsEmpty() &&
        Guarded([&] { documentItem.Method(member::item::kImportDocument, VarType::Empty, {Variant::BStr(file)}); })) {
      item = std::move(documentItem);
      // The document text is read right after the import and written back after the record's
      // properties are applied, so the text from the file is what stays.
      Guarded([&] { savedText = item.GetProperty(member::item::kDocumentText, VarType::BStr).ToString(); });
    } else {
      com::SafeReleaseDispatch(documentItem);
    }
    if (!item.IsEmpty()) ApplyItemProperties(record->propertySet.get(), item);
    if (!savedText.isEmpty() && !item.IsEmpty())
      Guarded([&] { item.SetProperty(member::item::kDocumentText, Variant::BStr(savedText)); });
    return true;
  }

  const bool mimeFile = HasMimeFile(*record);
  bool imported = false;
  bool importFailed = false;
  // A named photo asks for a contact; a note is made whenever item is still empty after that, and
  // only that note path imports the MIME copy.
  if (photoFound) item = AddItem(m_inboxItems, QStringLiteral("IPM.CONTACT"));
  if (item.IsEmpty()) {
    item = AddItem(m_inboxItems, QStringLiteral("IPM.Note"));
    if (!item.IsEmpty() && mimeFile) {
      QString importError;
      // GuardedTold keeps the automation failure's text, so the error below can say why the import
      // failed.
      imported = GuardedTold(
          [&] {
            item.Method(member::item::kImport, VarType::Empty,
                        {Variant::BStr(record->mimeFilePath), Variant::I4(file_format::kRfc822)});
          },
          &importError);
      // Kept apart from !imported, as a record without a MIME copy is neither imported nor failed,
      // and the two cases part ways further on.
      importFailed = !imported;
      // Built from the record alone it would lack its body: the item fails with why.
      if (importFailed && !HasOwnBody(*record)) {
        com::SafeReleaseDispatch(item);
        errorText = importError.isEmpty() ? QStringLiteral("Its MIME copy cannot be imported.")
                                          : QStringLiteral("Its MIME copy cannot be imported: %1.").arg(importError);
        return false;
      }
    }
  }
  // The MIME copy knows when the message was sent; the record's submit time is only its
  // delivery date, which the reader gives in its place.
  const Variant sentTime = imported ? ReadField(item, kTagSubmitTime) : Variant();
  // The class the import gave, read before the record's properties can change it; empty when
  // nothing was imported.
  const QString importedClass = imported ? ClassOf(item) : QString();
  ApplyItemProperties(record->propertySet.get(), item);
  // An import that gave IPM.Appointment, followed by a record class of IPM.Note, gets its calendar
  // back as an attachment; a class of IPM.Appointment.Meeting still starts with IPM.Appointment,
  // so nothing is added.
  if (IsCalendarClass(importedClass) && !ClassOf(item).startsWith(importedClass, Qt::CaseInsensitive))
    KeepCalendarOfMail(item, record->mimeFilePath);
  // Written after the record's properties so the MIME copy's send time wins over the record's;
  // nothing is written unless the value read is a date.
  if (sentTime.type() == VarType::Date) {
    Guarded([&] {
      item.InvokeHelper(member::item::kProperty, com::CallKind::PropertyPut, VarType::Empty,
                        {Variant::I4(kTagSubmitTime), sentTime});
    });
  }

  if (record->attachments && !record->attachments->list.empty())
    AddAttachments(item, *record->attachments, imported);

  // A MIME copy that could not be imported gave the item none of its recipients and sender.
  if (!mimeFile || importFailed) {
    if (record->recipients && !record->recipients->list.empty()) AddRecipients(item, *record->recipients);
    SetSenderProperties(item, record);
    // Placeholders and a MIME.822 attachment are dealt with only on this path, after the record's
    // own attachments were added.
    CleanUpAttachments(item);
  }
  return true;
}

void CPstMailCreator::AddAttachments(DispatchDriver& item, const CQvGWAttachments& records, bool mimeImported) {
  DispatchDriver attachments;
  Guarded([&] {
    attachments.AttachDispatch(item.GetProperty(member::item::kAttachments, VarType::Dispatch).ToDispatch());
  });
  if (attachments.IsEmpty()) return;
  // The imported files are listed before any record is added, so files this loop adds are never
  // matched.
  ImportedFiles imported(attachments, mimeImported);
  for (const auto& record : records.list) {
    const QString name = record->GetFileName();
    if (name.isEmpty()) continue;
    int32_t position = 0;
    if (record->contactPhoto) {
      // A photo set as the contact picture is done; otherwise it is added as a plain attachment at
      // position -1 and given the photo properties.
      if (AddContactPicture(item, record.get())) continue;
      position = -1;
    }
    // A record with no saved file, or whose file matches an imported one, is skipped.
    if (record->savedFilePath.isEmpty() || imported.Take(name, record->savedFilePath)) continue;
    DispatchDriver added;
    Guarded([&] {
      added.AttachDispatch(attachments
                               .Method(member::attachments::kAdd, VarType::Dispatch,
                                       {Variant::BStr(record->savedFilePath), Variant::I4(id::kAttachByValue),
                                        Variant::I4(position), Variant::BStr(name)})
                               .ToDispatch());
    });
    // A failed add skips the properties and the save for that record only.
    if (added.IsEmpty()) continue;
    if (record->contactPhoto) {
      Guarded([&] {
        for (const PhotoProperty& property : PhotoProperties())
          added.InvokeHelper(member::attachment::kProperty, com::CallKind::PropertyPut, VarType::Empty,
                             {Variant::I4(property.tag), property.value});
      });
    }
    ApplyAttachmentProperties(added, record.get());
    // Each attachment is saved and released before the next record is handled.
    Guarded([&] { added.Method(member::attachment::kSave, VarType::Empty); });
    com::SafeReleaseDispatch(added);
  }
  com::SafeReleaseDispatch(attachments);
}

void CPstMailCreator::AddRecipients(DispatchDriver& item, const CQvGWRecipients& records) {
  DispatchDriver recipients;
  Guarded([&] {
    recipients.AttachDispatch(item.GetProperty(member::item::kRecipients, VarType::Dispatch).ToDispatch());
  });
  if (recipients.IsEmpty()) return;
  QStringList names;
  QStringList addresses;
  QList<int> types;
  for (const auto& record : records.list) {
    const QString name = record->GetName();
    const QString address = record->GetEmailAddress();
    // The three lists hold only recipients whose add and type both succeeded, so a failed add does
    // not block a later record with the same values.
    if (name.isEmpty() || address.isEmpty() ||
        IsDuplicateRecipient(names, addresses, types, name, address, record->GetRecipientType()))
      continue;
    Guarded([&] {
      DispatchDriver recipient(recipients
                                   .Method(member::recipients::kAdd, VarType::Dispatch,
                                           {Variant::BStr(name), Variant::BStr(record->GetAddressType()),
                                            Variant::BStr(address), Variant::I4(0)})
                                   .ToDispatch());
      if (recipient.IsEmpty()) return;
      recipient.SetProperty(member::recipient::kType, Variant::I4(record->GetRecipientType()));
      names.append(name);
      addresses.append(address);
      types.append(record->GetRecipientType());
    });
  }
  com::SafeReleaseDispatch(recipients);
}

// Nothing on an empty item or a null attachment; true only when SetContactPicture ran without an
// automation failure.
bool CPstMailCreator::AddContactPicture(DispatchDriver& item, const CQvGWAttachment* attachment) {
  if (item.IsEmpty() || !attachment) return false;
  return Guarded([&] {
    item.Method(member::item::kSetContactPicture, VarType::Empty, {Variant::BStr(attachment->savedFilePath)});
  });
}

void CPstMailCreator::SetSenderProperties(DispatchDriver& item, const CQvGWItem* record) {
  if (!record || item.IsEmpty()) return;
  DispatchDriver addressBook;
  Guarded([&] {
    // The address book comes from the item's own session; without it nothing about the sender is
    // written.
    DispatchDriver session(item.GetProperty(member::item::kSession, VarType::Dispatch).ToDispatch());
    addressBook.AttachDispatch(session.GetProperty(member::session::kAddressBook, VarType::Dispatch).ToDispatch());
  });
  if (addressBook.IsEmpty()) return;

  struct Party {
    QString name, address, addressType, entryId;
  };
  auto resolve = [&](Party& party) {
    // An unusable address is dropped along with its type, leaving only the name to write and no
    // entry ID to look up.
    if (!IsUsableSenderAddress(party.address)) {
      party.address.clear();
      party.addressType.clear();
      return;
    }
    // A failed lookup leaves the entry ID empty, and the matching entry-ID property is then not
    // set.
    Guarded([&] {
      party.entryId = addressBook
                          .Method(member::address_book::kEntryIdForAddress, VarType::BStr,
                                  {Variant::BStr(party.address), Variant::BStr(party.addressType)})
                          .ToString();
    });
  };
  // Every value is trimmed first, so fields holding only blanks count as empty and are not
  // written.
  Party sender{record->senderName.trimmed(), record->senderEmailAddress.trimmed(),
               record->senderAddressType.trimmed(), {}};
  Party represented{record->sentRepresentingName.trimmed(), record->sentRepresentingEmailAddress.trimmed(),
                    record->sentRepresentingAddressType.trimmed(), {}};
  resolve(sender);
  resolve(represented);

  const std::pair<int32_t, QString> texts[] = {
      {PropertyTag(id::kSenderName, PropType::Unicode), sender.name},
      {PropertyTag(id::kSenderEmailAddress, PropType::Unicode), sender.address},
      {PropertyTag(id::kSenderAddrType, PropType::Unicode), sender.addressType},
      {PropertyTag(id::kSentRepresentingName, PropType::Unicode), represented.name},
      {PropertyTag(id::kSentRepresentingEmailAddress, PropType::Unicode), represented.address},
      {PropertyTag(id::kSentRepresentingAddrType, PropType::Unicode), represented.addressType}};
  for (const auto& [tag, text] : texts) {
    // Empty texts are skipped, so nothing is written to that property.
    if (text.isEmpty()) continue;
    Guarded([&] {
      item.InvokeHelper(member::item::kProperty, com::CallKind::PropertyPut, VarType::Empty,
                        {Variant::I4(tag), Variant::BStr(text)});
    });
  }
  // Entry IDs go through the item's own properties, and only when the lookup gave one.
  if (!sender.entryId.isEmpty())
    Guarded([&] { item.SetProperty(member::item::kSenderEntryId, Variant::BStr(sender.entryId)); });
  if (!represented.entryId.isEmpty())
    Guarded([&] { item.SetProperty(member::item::kSentRepresentingEntryId, Variant::BStr(represented.entryId)); });
}

void CPstMailCreator::CleanUpAttachments(DispatchDriver& item) {
  DispatchDriver attachments;
  Guarded([&] {
    attachments.AttachDispatch(item.GetProperty(member::item::kAttachments, VarType::Dispatch).ToDispatch());
  });
  if (attachments.IsEmpty()) return;
  int32_t count = 0;
  Guarded([&] { count = attachments.GetProperty(member::attachments::kCount, VarType::I4).ToI4(); });
  // Index moves only past kept attachments, as the loop treats a removal as moving the next
  // attachment into the same 1-based slot: with ATT00001.htm then a.pdf, the first is removed at 1
  // and a.pdf is then checked at 1 and kept.
  int32_t index = 1;
  for (int32_t seen = 0; seen < count; ++seen) {
    DispatchDriver attachment;
    QString name;
    Guarded([&] {
      attachment.AttachDispatch(attachments
                                    .InvokeHelper(member::attachments::kItem, com::CallKind::PropertyGet,
                                                  VarType::Dispatch, {Variant::I4(index)})
                                    .ToDispatch());
      name = attachment.GetProperty(member::attachment::kFileName, VarType::BStr).ToString();
    });
    // The MIME.822 attachment is removed only when its body could be imported onto the item;
    // placeholders are removed in any case.
    const bool imported = IsMimeBodyAttachmentName(name) && ImportMimeBody(item, attachment);
    com::SafeReleaseDispatch(attachment);
    if (imported || IsPlaceholderAttachmentName(name)) {
      Guarded([&] { attachments.Method(member::attachments::kRemove, VarType::Empty, {Variant::I4(index)}); });
    } else {
      ++index;
    }
  }
  com::SafeReleaseDispatch(attachments);
}

bool CPstMailCreator::ImportMimeBody(DispatchDriver& item, DispatchDriver& attachment) {
  // Needs the Inbox items, as the body is imported through a scratch note made there.
  if (item.IsEmpty() || attachment.IsEmpty() || m_inboxItems.IsEmpty()) return false;
  // A fresh GUID name in the temp folder; the file is removed on every path out of this method.
  const QString file = GetTempFolder() + QLatin1Char('/') + NewGuidString() + QStringLiteral(".eml");
  if (!Guarded([&] { attachment.Method(member::attachment::kSaveToFile, VarType::Empty, {Variant::BStr(file)}); }) ||
      !QFile::exists(file)) {
    QFile::remove(file);
    return false;
  }
  bool result = false;
  DispatchDriver temporary = AddItem(m_inboxItems, QStringLiteral("IPM.Note"));
  // The file must parse as a message before the scratch note imports it, so an attachment that
  // only bears the name is not imported.
  if (!temporary.IsEmpty() && ParsesAsRfc822(file) &&
      Guarded([&] {
        temporary.Method(member::item::kImport, VarType::Empty,
                         {Variant::BStr(file), Variant::I4(file_format::kRfc822)});
      })) {
    // The HTML body is tried first, then RTF; the first non-empty one is copied and the other is
    // skipped.
    for (const com::DispId body : {member::item::kHtmlBody, member::item::kRtfBody}) {
      Guarded([&] {
        const QString text = temporary.GetProperty(body, VarType::BStr).ToString();
        if (text.isEmpty()) return;
        item.SetProperty(body, Variant::BStr(text));
        result = true;
      });
      if (result) break;
    }
    // With neither, the plain body is copied even if it is empty, and that still counts as
    // success.
    if (!result) {
      Guarded([&] {
        item.SetProperty(member::item::kBody, temporary.GetProperty(member::item::kBody, VarType::BStr));
        result = true;
      });
    }
  }
  QFile::remove(file);
  // Only the reference to the scratch note is released here.
  com::SafeReleaseDispatch(temporary);
  return result;
}
