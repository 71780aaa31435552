// Rows of a post office as the API objects read them.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace groupwise::store {

using RowId = int64_t;

struct UserRecord {
  RowId id = 0;
  QString userId;
  QString displayName;
  QString email;
  QString passwordHash;
  QString trashName;
};

struct FolderRecord {
  RowId id = 0;
  RowId user = 0;
  QString name;
  int32_t type = 0;
  std::optional<RowId> addressBook;
  // Why the row could not be read whole (its name and type stand in); empty when it could.
  QString damage;
};

// A text field longer than a store reads (kMaxTextBytes, or a contact's note beyond
// kMaxContentBytes): which one, how many bytes it holds, how many can be read, and its value as a
// text shows it.
struct OversizedText {
  QString field;
  int64_t length = 0;
  int64_t bound = 0;
  QString shown;
};

struct MessageRecord {
  RowId id = 0;
  RowId user = 0;
  QString itemId;
  QString className;
  int32_t boxType = 0;
  QString subject;
  QString senderDisplay;
  QString senderName;
  QString senderAddress;
  QString senderType;
  std::optional<double> created;
  bool exclude = false;
  bool mailFlag = false;
  int32_t priority = 0;
  QString bodyPlain;
  QString bodyRtf;
  bool hasRawMime = false;
  std::optional<double> delivered;
  std::optional<double> modified;
  std::optional<double> deferred;
  std::optional<double> start;
  std::optional<double> end;
  std::optional<double> due;
  std::optional<double> alarm;
  std::optional<double> completed;
  std::optional<int32_t> percent;
  std::optional<int32_t> busyType;
  std::optional<QString> place;
  std::optional<RowId> document;
  // The first text field of the message, its recipients, attachments or categories that is too
  // long to read; the message's own such fields are read empty.
  std::optional<OversizedText> oversized;
};

struct RecipientRecord {
  QString name;
  QString addressType;
  QString address;
  int32_t type = 0;
};

struct AttachmentRecord {
  RowId id = 0;
  QString name;
  int32_t type = 0;
  QString mimeType;
  QString contentId;
  int64_t size = 0;
  std::optional<RowId> embeddedMessage;
};

struct DocumentRecord {
  RowId id = 0;
  QString name;
};

struct AddressBookRecord {
  RowId id = 0;
  QString name;
};

struct EntryRecord {
  RowId id = 0;
  QString displayText;
  QString name;
  bool hasPhoto = false;
  std::optional<RowId> mailboxUser;
  // The first text field of the entry, its fields or categories that is too long to read; the
  // entry's own texts are read empty then.
  std::optional<OversizedText> oversized;
};

struct FieldRecord {
  QString name;
  QString value;
};

}  // namespace groupwise::store
