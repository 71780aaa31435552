/*
 * Serializes an item into an in-memory image of the transfer file and writes it in one piece. The
 * header always carries all eight lengths. A non-empty error text is then written alone. Otherwise
 * the item's strings follow, then its property set, attachments and recipients, each record as a
 * fixed block of values and string lengths followed by the strings. While the records are built,
 * pointers to their keep flags are collected. Only after the whole file is on disk are those flags
 * set and the item's MIME file released, so the file holds the flags as they were before.
 */
#include "model/transfer/item_file_writer.h"

#include <vector>

#include "model/item/item.h"
#include "model/transfer/byte_writer.h"
#include "model/transfer/whole_file.h"

namespace {

// Builds the file in memory; the flags of what it wrote are set only once the file is on disk.
class ItemFileBuilder {
 public:
  // Writes the text's units and its zero unit; its length must already be in the file.
  void WriteItemFileString(const QString& text) { out_.String(text); }
  bool WriteItemFileHeader(const CQvGWItem& item, const QString& errorText);
  bool WriteItemFilePropertySet(const CQvGWPropertySet* set);
  bool WriteItemFileProperty(CQvGWPropertyData& record);
  bool WritePropertyRecordBytes(const CQvGWPropertyData& record);
  bool WriteItemFileNamedProperty(CQvGWNamedPropertyData& entry);
  bool WriteItemFileAttachments(const CQvGWAttachments* holder);
  bool WriteItemFileAttachment(CQvGWAttachment& attachment);
  bool WriteItemFileRecipients(const CQvGWRecipients* holder);
  bool WriteItemFileRecipient(const CQvGWRecipient& recipient);

  // Marks every record written as handed over.
  void KeepWrittenFiles() {
    // Only records that reached the byte image are collected, so an item that fails part-way is
    // never marked.
    for (uint8_t* flag : keepFlags_) *flag = 1;
  }
  const QByteArray& bytes() const { return out_.bytes(); }

 private:
  // Lengths of the texts, all of which must fit the file's 32-bit fields.
  bool Lengths(std::initializer_list<const QString*> texts) {
    // Each length is appended as soon as it is checked. On failure the bytes already added stay,
    // and every caller then abandons the builder.
    for (const QString* text : texts) {
      int32_t size = ItemFileStringSize(*text);
      if (size < 0) return false;
      out_.Int32(size);
    }
    return true;
  }

  ByteWriter out_;
  // Point into the item's records, so the item must not change between building and
  // KeepWrittenFiles.
  std::vector<uint8_t*> keepFlags_;
};

bool ItemFileBuilder::WriteItemFileHeader(const CQvGWItem& item, const QString& errorText) {
  out_.Byte(item.itemFlag);
  out_.Zeros(3);
  // Eight lengths after four flag bytes make the 36-byte header; the error text's length lands at
  // offset 28.
  return Lengths({&item.senderEmailAddress, &item.senderName, &item.sentRepresentingEmailAddress,
                  &item.sentRepresentingName, &item.sentRepresentingAddressType, &item.senderAddressType,
                  &errorText, &item.mimeFilePath});
}

bool ItemFileBuilder::WriteItemFilePropertySet(const CQvGWPropertySet* set) {
  const CQvGWPropertyList* plain = set && set->plainList ? &*set->plainList : nullptr;
  const CQvGWNamedPropertyList* named = set && set->namedList ? &*set->namedList : nullptr;
  qsizetype plainCount = plain ? plain->size() : 0;
  qsizetype namedCount = named ? named->size() : 0;
  // A missing set or list is written as a count of 0.
  if (plainCount > INT32_MAX || namedCount > INT32_MAX) return false;
  out_.Int32(static_cast<int32_t>(plainCount));
  out_.Int32(static_cast<int32_t>(namedCount));
  out_.Byte(set ? set->setFlag : 0);
  // The flag tells the reader whether an extra record follows the named ones.
  out_.Byte(set && set->extraRecord ? 1 : 0);
  out_.Zeros(2);
  if (plain)
    for (const auto& record : *plain)
      if (!WriteItemFileProperty(*record)) return false;
  if (named)
    for (const auto& entry : *named)
      if (!WriteItemFileNamedProperty(*entry)) return false;
  // The extra record comes last, after every plain and named record.
  return !(set && set->extraRecord) || WriteItemFileProperty(*set->extraRecord);
}

bool ItemFileBuilder::WriteItemFileProperty(CQvGWPropertyData& record) {
  if (!WritePropertyRecordBytes(record)) return false;
  // The flag is collected after the record's bytes are built, so the file keeps the record's
  // current flag value.
  keepFlags_.push_back(&record.keepFile);
  return true;
}

bool ItemFileBuilder::WritePropertyRecordBytes(const CQvGWPropertyData& record) {
  // These 12 bytes are written as zeros.
  out_.Zeros(12);
  out_.Int32(record.tag);
  out_.Int32(record.type);
  out_.Int32(record.fileMode);
  out_.Int32(record.longValue);
  out_.Int32(record.reservedInt);
  out_.Byte(record.boolValue);
  // Padding puts the date at offset 40, followed by the double at 48, the 64-bit value at 56 and
  // the short at 64.
  out_.Zeros(7);
  out_.Double(record.dateValue);
  out_.Double(record.doubleValue);
  out_.Int64(record.int64Value);
  out_.Int16(record.shortValue);
  out_.Byte(record.keepFile);
  out_.Zeros(1);
  // The three lengths fill offsets 68 to 79, closing the 80-byte block before the strings.
  if (!Lengths({&record.valueFilePath, &record.displayName, &record.textValue})) return false;
  WriteItemFileString(record.valueFilePath);
  WriteItemFileString(record.displayName);
  WriteItemFileString(record.textValue);
  return true;
}

bool ItemFileBuilder::WriteItemFileNamedProperty(CQvGWNamedPropertyData& entry) {
  out_.Int32(entry.lid);
  // The two lengths follow the id and make the 12-byte head; the strings themselves come after the
  // value record.
  if (!Lengths({&entry.guidText, &entry.stringName})) return false;
  // An entry always has its value; one that lost it is written with an empty record.
  bool written = entry.value ? WriteItemFileProperty(*entry.value) : WritePropertyRecordBytes(CQvGWPropertyData());
  if (!written) return false;
  WriteItemFileString(entry.guidText);
  WriteItemFileString(entry.stringName);
  return true;
}

bool ItemFileBuilder::WriteItemFileAttachments(const CQvGWAttachments* holder) {
  qsizetype count = holder ? holder->list.size() : 0;
  if (count > INT32_MAX) return false;
  // Any non-zero flag is written as 1.
  out_.Byte(holder && holder->holderFlag != 0 ? 1 : 0);
  out_.Zeros(3);
  out_.Int32(static_cast<int32_t>(count));
  if (holder)
    for (const auto& attachment : holder->list)
      if (!WriteItemFileAttachment(*attachment)) return false;
  return true;
}

bool ItemFileBuilder::WriteItemFileAttachment(CQvGWAttachment& attachment) {
  // A size of 3,000,000,000 is stored as the bits 0xB2D05E00 and reads back as -1,294,967,296.
  out_.Int32(static_cast<int32_t>(static_cast<uint32_t>(attachment.size)));  // the low 32 bits
  out_.Byte(attachment.keepFile);
  out_.Zeros(3);
  out_.Int32(attachment.attachmentType);
  out_.Byte(attachment.contactPhoto);
  // Tells the reader whether a property set follows the four strings.
  out_.Byte(attachment.propertySet ? 1 : 0);
  out_.Zeros(2);
  if (!Lengths({&attachment.savedFilePath, &attachment.name, &attachment.thirdText, &attachment.fourthText}))
    return false;
  WriteItemFileString(attachment.savedFilePath);
  WriteItemFileString(attachment.name);
  WriteItemFileString(attachment.thirdText);
  WriteItemFileString(attachment.fourthText);
  if (attachment.propertySet && !WriteItemFilePropertySet(attachment.propertySet.get())) return false;
  // The attachment's flag is collected after those of its own property records.
  keepFlags_.push_back(&attachment.keepFile);
  return true;
}

bool ItemFileBuilder::WriteItemFileRecipients(const CQvGWRecipients* holder) {
  qsizetype count = holder ? holder->list.size() : 0;
  if (count > INT32_MAX) return false;
  out_.Int32(static_cast<int32_t>(count));
  if (holder)
    for (const auto& recipient : holder->list)
      if (!WriteItemFileRecipient(*recipient)) return false;
  return true;
}

bool ItemFileBuilder::WriteItemFileRecipient(const CQvGWRecipient& recipient) {
  // Copied into locals because Lengths takes pointers to the texts.
  QString name = recipient.GetName();
  QString addressType = recipient.GetAddressType();
  QString emailAddress = recipient.GetEmailAddress();
  if (!Lengths({&name, &addressType, &emailAddress})) return false;
  // The type follows the three lengths at offset 12, before the strings.
  out_.Int32(recipient.GetRecipientType());
  WriteItemFileString(name);
  WriteItemFileString(addressType);
  WriteItemFileString(emailAddress);
  return true;
}

}  // namespace

QString WriteItemFile(CQvGWItem* item, const QString& path, const QString& errorText) {
  if (!item || path.isEmpty()) return {};
  ItemFileBuilder file;
  // The header's lengths are checked in both forms, so an over-long item string fails even an
  // error-form write.
  if (!file.WriteItemFileHeader(*item, errorText)) return {};
  // More than 2 bytes means the error text is not empty.
  if (ItemFileStringSize(errorText) > 2) {
    file.WriteItemFileString(errorText);
    // The error form collects no flags and changes nothing in the item.
    return WriteWholeFile(path, file.bytes()) ? path : QString();
  }
  // The same order as the header's lengths, with the error text left out.
  for (const QString* text : {&item->senderEmailAddress, &item->senderName, &item->sentRepresentingEmailAddress,
                              &item->sentRepresentingName, &item->sentRepresentingAddressType,
                              &item->senderAddressType, &item->mimeFilePath})
    file.WriteItemFileString(*text);
  if (!file.WriteItemFilePropertySet(item->propertySet.get()) ||
      !file.WriteItemFileAttachments(item->attachments.get()) ||
      !file.WriteItemFileRecipients(item->recipients.get()))
    return {};
  if (!WriteWholeFile(path, file.bytes())) return {};
  // Only now, with the file complete, are the item's records marked as handed over.
  file.KeepWrittenFiles();
  item->ownsMimeFile = 0;
  return path;
}
