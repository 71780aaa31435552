/*
 * Parses an item transfer file into a CQvGWItem through one forward-only ByteReader. The 36-byte
 * header comes first. Its error-text length picks the form: above 2, the file holds only the
 * reader's error text; otherwise the header's item strings follow, then the item's property set,
 * its attachments and its recipients, in that order. Each record is a fixed block whose 32-bit
 * lengths describe the strings that follow it. Records are appended as soon as they are complete,
 * so a failure part-way leaves the earlier ones in the item. The first failure's text is turned
 * into the damaged-file message.
 */
#include "model/transfer/item_file_reader.h"

#include <memory>

#include "model/item/item.h"
#include "model/transfer/byte_reader.h"
#include "model/transfer/item_file_layout.h"
#include "model/transfer/whole_file.h"

using namespace item_file;

namespace {

// The least a record can take, which bounds how many a count may announce.
constexpr qsizetype kMinimumNamedRecordSize = kNamedRecordSize + kPropertyRecordSize;

// One parse over one byte array; every Read method advances the shared reader and returns false on
// its first failure, which stops all callers above it.
class ItemFileParser {
 public:
  explicit ItemFileParser(const QByteArray& bytes) : in_(bytes) {}

  // TRUE when the item was read; otherwise errorText holds the reader's own error text or says
  // what is damaged.
  bool ReadItem(CQvGWItem& item, QString& errorText);

 private:
  bool ReadItemFileStrings(const uchar* header, CQvGWItem& item);
  bool ReadItemFilePropertySet(CQvGWPropertySet& set);
  bool ReadItemFileProperty(CQvGWPropertyData& record);
  bool ReadItemFileNamedProperties(CQvGWPropertySet& set, int32_t count);
  bool ReadItemFileAttachments(CQvGWAttachments& holder);
  bool ReadItemFileAttachment(CQvGWAttachment& attachment);
  bool ReadItemFileRecipients(CQvGWRecipients& holder);
  bool ReadItemFileRecipient(CQvGWRecipient& recipient);
  // For example "header cut short" becomes "The item transfer file is damaged (header cut
  // short).".
  bool Damaged(QString& errorText) {
    errorText = QStringLiteral("The item transfer file is damaged (%1).").arg(in_.failure());
    return false;
  }

  // Keeps a reference to the bytes, so the array must outlive the parser.
  ByteReader in_;
};

bool ItemFileParser::ReadItemFilePropertySet(CQvGWPropertySet& set) {
  const uchar* block = in_.Block(kPropertyBlockSize, "property block cut short");
  if (!block) return false;
  int32_t plainCount = Int32At(block, 0);
  int32_t namedCount = Int32At(block, 4);
  // Any other value leaves the set's flag as it was.
  if (block[8] == 1) set.setFlag = 1;
  bool hasExtra = block[9] == 1;
  // Both counts are checked before any record is read, so an impossible count fails before
  // anything is allocated.
  if (!in_.Count(plainCount, kPropertyRecordSize, "plain property count beyond the file")) return false;
  if (!in_.Count(namedCount, kMinimumNamedRecordSize, "named property count beyond the file")) return false;
  for (int32_t i = 0; i < plainCount; ++i) {
    auto record = std::make_unique<CQvGWPropertyData>();
    if (!ReadItemFileProperty(*record)) return false;
    set.AppendProperty(std::move(record));
  }
  if (namedCount > 0 && !ReadItemFileNamedProperties(set, namedCount)) return false;
  if (!hasExtra) return true;
  // An extra record already present is read over rather than replaced.
  if (!set.extraRecord) set.extraRecord = std::make_unique<CQvGWPropertyData>();
  return ReadItemFileProperty(*set.extraRecord);
}

bool ItemFileParser::ReadItemFileProperty(CQvGWPropertyData& record) {
  const uchar* block = in_.Block(kPropertyRecordSize, "property record cut short");
  if (!block) return false;
  // The first 12 bytes of the record are not read.
  record.tag = Int32At(block, 12);
  record.type = Int32At(block, 16);
  record.fileMode = Int32At(block, 20);
  record.longValue = Int32At(block, 24);
  record.reservedInt = Int32At(block, 28);
  record.boolValue = block[32];
  record.dateValue = DoubleAt(block, 40);
  record.doubleValue = DoubleAt(block, 48);
  record.int64Value = Int64At(block, 56);
  record.shortValue = Int16At(block, 64);
  record.keepFile = block[66];
  // The three strings follow the block in this order; the first bad length stops the rest.
  return in_.String(Int32At(block, 68), record.valueFilePath, "bad value-file path length") &&
         in_.String(Int32At(block, 72), record.displayName, "bad display name length") &&
         in_.String(Int32At(block, 76), record.textValue, "bad text value length");
}

bool ItemFileParser::ReadItemFileNamedProperties(CQvGWPropertySet& set, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uchar* head = in_.Block(kNamedRecordSize, "named record cut short");
    if (!head) return false;
    auto entry = std::make_unique<CQvGWNamedPropertyData>();
    entry->lid = Int32At(head, 0);
    // The value record comes before the two strings, although their lengths sit in the 12-byte
    // head.
    if (!ReadItemFileProperty(*entry->value) ||
        !in_.String(Int32At(head, 4), entry->guidText, "bad property-set GUID length") ||
        !in_.String(Int32At(head, 8), entry->stringName, "bad property name length"))
      return false;
    // The list is made only when a first entry arrives.
    if (!set.namedList) set.namedList.emplace();
    set.namedList->push_back(std::move(entry));
  }
  return true;
}

bool ItemFileParser::ReadItemFileAttachments(CQvGWAttachments& holder) {
  const uchar* block = in_.Block(kAttachmentsBlockSize, "attachments block cut short");
  if (!block) return false;
  holder.holderFlag = block[0];
  int32_t count = Int32At(block, 4);
  if (!in_.Count(count, kAttachmentRecordSize, "attachment count beyond the file")) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto attachment = std::make_unique<CQvGWAttachment>();
    if (!ReadItemFileAttachment(*attachment)) return false;
    holder.Add(std::move(attachment));
  }
  return true;
}

bool ItemFileParser::ReadItemFileAttachment(CQvGWAttachment& attachment) {
  const uchar* block = in_.Block(kAttachmentRecordSize, "attachment record cut short");
  if (!block) return false;
  attachment.size = Int32At(block, 0);  // sign-extended, as the file keeps only the low 32 bits
  attachment.keepFile = block[4];
  attachment.attachmentType = Int32At(block, 8);
  attachment.contactPhoto = block[12];
  // Any non-zero byte counts here, unlike the property block's flags, which need exactly 1.
  bool hasPropertySet = block[13] != 0;
  if (!in_.String(Int32At(block, 16), attachment.savedFilePath, "bad saved file path length") ||
      !in_.String(Int32At(block, 20), attachment.name, "bad attachment name length") ||
      !in_.String(Int32At(block, 24), attachment.thirdText, "bad attachment text length") ||
      !in_.String(Int32At(block, 28), attachment.fourthText, "bad attachment text length"))
    return false;
  // The attachment's property set follows its four strings.
  if (!hasPropertySet) return true;
  if (!attachment.propertySet) attachment.propertySet = std::make_unique<CQvGWPropertySet>();
  return ReadItemFilePropertySet(*attachment.propertySet);
}

bool ItemFileParser::ReadItemFileRecipients(CQvGWRecipients& holder) {
  const uchar* block = in_.Block(kRecipientCountSize, "recipient count cut short");
  if (!block) return false;
  int32_t count = Int32At(block, 0);
  if (!in_.Count(count, kRecipientRecordSize, "recipient count beyond the file")) return false;
  for (int32_t i = 0; i < count; ++i) {
    auto recipient = std::make_unique<CQvGWRecipient>();
    if (!ReadItemFileRecipient(*recipient)) return false;
    holder.Add(std::move(recipient));
  }
  return true;
}

bool ItemFileParser::ReadItemFileRecipient(CQvGWRecipient& recipient) {
  const uchar* block = in_.Block(kRecipientRecordSize, "recipient record cut short");
  if (!block) return false;
  QString name, addressType, emailAddress;
  if (!in_.String(Int32At(block, 0), name, "bad recipient name length") ||
      !in_.String(Int32At(block, 4), addressType, "bad address type length") ||
      !in_.String(Int32At(block, 8), emailAddress, "bad e-mail address length"))
    return false;
  // The recipient type is at offset 12 and is stored only once all three strings have been read.
  recipient.Set(name, addressType, emailAddress, Int32At(block, 12));
  return true;
}

bool ItemFileParser::ReadItem(CQvGWItem& item, QString& errorText) {
  const uchar* header = in_.Block(kItemHeaderSize, "header cut short");
  if (!header) return Damaged(errorText);
  // Lengths of 2 or 0 select the normal form. A length of 6 means an error text of up to two
  // units, a length of 3 fails inside String, and -4 or 1 fails below.
  int32_t errorLength = Int32At(header, kErrorLengthOffset);
  if (errorLength > 2) {
    QString readerError;
    if (!in_.String(errorLength, readerError, "bad error text length")) return Damaged(errorText);
    errorText = readerError;
    // The item is left untouched: no holder has been made yet.
    return false;
  }
  if (errorLength < 0 || errorLength % 2 != 0) {
    in_.Fail("bad error text length");
    return Damaged(errorText);
  }

  // The holders are made before any section is read, so records read before a failure stay in
  // them.
  if (!item.propertySet) item.propertySet = std::make_unique<CQvGWPropertySet>();
  if (!item.attachments) item.attachments = std::make_unique<CQvGWAttachments>();
  if (!item.recipients) item.recipients = std::make_unique<CQvGWRecipients>();
  item.itemFlag = header[0];
  if (!ReadItemFileStrings(header, item) || !ReadItemFilePropertySet(*item.propertySet) ||
      !ReadItemFileAttachments(*item.attachments) || !ReadItemFileRecipients(*item.recipients))
    return Damaged(errorText);
  return true;
}

bool ItemFileParser::ReadItemFileStrings(const uchar* header, CQvGWItem& item) {
  const char* what = "bad item string length";
  // Offset 28, the error-text length, is skipped; in the normal form no error string is stored.
  return in_.String(Int32At(header, 4), item.senderEmailAddress, what) &&
         in_.String(Int32At(header, 8), item.senderName, what) &&
         in_.String(Int32At(header, 12), item.sentRepresentingEmailAddress, what) &&
         in_.String(Int32At(header, 16), item.sentRepresentingName, what) &&
         in_.String(Int32At(header, 20), item.sentRepresentingAddressType, what) &&
         in_.String(Int32At(header, 24), item.senderAddressType, what) &&
         in_.String(Int32At(header, 32), item.mimeFilePath, what);
}

}  // namespace

bool ReadItemFile(CQvGWItem* item, const QString& path, QString& errorText) {
  // These early returns leave errorText untouched.
  if (!item || path.isEmpty()) return false;
  QByteArray bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  return ReadItemBytes(item, bytes, errorText);
}

bool ReadItemBytes(CQvGWItem* item, const QByteArray& bytes, QString& errorText) {
  if (!item) return false;
  // A temporary parser is enough: the bytes outlive it.
  return ItemFileParser(bytes).ReadItem(*item, errorText);
}
