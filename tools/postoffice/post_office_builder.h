// Builds post office files: the demo mailbox and the fixtures of tests, through one API.
// Everything goes into a new file inside one transaction; a builder that is not committed
// removes its file again.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/groupwise/store/database.h"

namespace postoffice {

using Id = int64_t;

struct RecipientSpec {
  QString name;
  QString address;
  int type = 0;  // 0 To, 1 CC, 2 BCC
  QString addressType = QStringLiteral("NGW");
};

struct MessageSpec;

struct AttachmentSpec {
  QString name;
  QByteArray content;
  QString mimeType;
  QString contentId;
  // An attached message (attachment type 2) instead of a file. Attachments of one added message
  // that share a spec embed one stored message.
  std::shared_ptr<MessageSpec> embedded;
};

struct DocumentSpec {
  QString name;
  QByteArray content;
};

struct MessageSpec {
  QString className = QStringLiteral("GW.MESSAGE.MAIL");
  int boxType = 1;
  QString subject;
  QString senderDisplay;
  QString senderName;
  QString senderAddress;
  QString senderType = QStringLiteral("NGW");
  std::optional<double> created;  // dates as OLE automation dates
  bool exclude = false;
  bool mailFlag = true;
  int priority = 2;
  QString bodyPlain;
  QString bodyRtf;
  QByteArray rawMime;
  std::optional<double> delivered, modified, deferred, start, end, due, alarm, completed;
  std::optional<int> percent, busyType;
  std::optional<QString> place;
  std::optional<DocumentSpec> document;
  std::vector<RecipientSpec> recipients;
  std::vector<AttachmentSpec> attachments;
  QStringList categories;
};

struct FieldSpec {
  QString name;
  QString value;
};

struct EntrySpec {
  QString displayText;
  QString name;
  std::vector<FieldSpec> fields;
  QStringList categories;
  QByteArray photo;
};

struct UserSpec {
  QString userId;
  QString displayName;
  QString email;
  QString password;
  QString trashName = QStringLiteral("Trash");
};

class PostOfficeBuilder {
 public:
  // Creates the file (refused when it exists). The name goes into every item ID.
  PostOfficeBuilder(const QString& path, const QString& name);
  ~PostOfficeBuilder();
  PostOfficeBuilder(const PostOfficeBuilder&) = delete;
  PostOfficeBuilder& operator=(const PostOfficeBuilder&) = delete;

  // A user with a root folder named after the display name, and an entry in the system
  // address book that leads to the mailbox.
  Id AddUser(const UserSpec& user);
  Id RootFolder(Id user) const;
  // Folders of the address-book types (14, 16) get an address book of their own.
  Id AddFolder(Id parent, const QString& name, int type);
  Id FolderAddressBook(Id folder) const;
  Id SystemAddressBook() const { return systemBook_; }

  // Return the item ID.
  QString AddMessage(Id folder, const MessageSpec& message);
  QString AddToTrash(Id user, const MessageSpec& message);

  Id AddEntry(Id book, const EntrySpec& entry, std::optional<Id> mailboxUser = std::nullopt);
  // The grantee may open the owner's mailbox as a proxy.
  void GrantProxy(Id owner, Id grantee);

  void Commit();

  // Where a caching or remote mailbox folder keeps its store.
  static QString MailboxStorePath(const QString& folder);

 private:
  // The embedded specs stored so far for one added message, by address: shared ones are stored once.
  using EmbeddedRows = std::unordered_map<const MessageSpec*, Id>;
  Id InsertMessage(Id user, std::optional<Id> folder, bool inTrash, const MessageSpec& message, EmbeddedRows& embeddedRows);
  Id UserOf(Id folder) const;
  QString NextItemId();

  QString path_;
  QString name_;
  std::unique_ptr<groupwise::store::Database> db_;
  bool committed_ = false;
  Id systemBook_ = 0;
  int64_t itemCounter_ = 0;
  int64_t positionCounter_ = 0;
  std::vector<std::pair<Id, Id>> roots_;          // user, root folder
  std::vector<std::pair<Id, Id>> folderUsers_;    // folder, user
  std::vector<std::pair<Id, Id>> folderBooks_;    // folder, address book
};

}  // namespace postoffice
