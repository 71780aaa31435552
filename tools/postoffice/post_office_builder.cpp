/*
 * Builds a post office database file in one SQL transaction that the constructor opens and Commit
 * closes; an uncommitted builder deletes its file. Users, folders, messages and address-book
 * entries are inserted row by row. The builder keeps in-memory pairs (user to root folder, folder
 * to user, folder to address book) so later calls can find owners without querying. One counter
 * gives positions to folders, messages and entries across the whole file. Another numbers the item
 * IDs.
 */
#include "tools/postoffice/post_office_builder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "platform/groupwise/store/password_hash.h"
#include "platform/groupwise/store/schema.h"
#include "platform/members/groupwise_values.h"

namespace postoffice {
namespace {

using groupwise::store::SqlValue;

// Values stored in attachments.type: a plain file, or an attached message.
constexpr int kAttachmentFile = 1;
constexpr int kAttachmentMessage = 2;

// An absent optional becomes SQL NULL. The int overload widens to int64_t before binding.
SqlValue Optional(const std::optional<double>& v) { return v ? SqlValue(*v) : SqlValue(); }
SqlValue Optional(const std::optional<int>& v) { return v ? SqlValue(static_cast<int64_t>(*v)) : SqlValue(); }
SqlValue Optional(const std::optional<QString>& v) { return v ? SqlValue(*v) : SqlValue(); }

// Linear search that returns the value of the first pair whose key matches. A missing key throws
// invalid_argument naming what was looked for, so callers with a bad id fail before inserting
// anything.
Id Find(const std::vector<std::pair<Id, Id>>& pairs, Id key, const char* what) {
  for (const auto& [k, v] : pairs)
    if (k == key) return v;
  throw std::invalid_argument(std::string("unknown ") + what);
}

}  // namespace

// The transaction begun here stays open until Commit. The schema, the meta rows (format, version
// and the post office name) and the system address book are written first, so every later call can
// rely on them.
PostOfficeBuilder::PostOfficeBuilder(const QString& path, const QString& name)
    : path_(path),
      name_(name),
      db_(std::make_unique<groupwise::store::Database>(path, groupwise::store::Database::Mode::Create)) {
  // The file is new: a failed build is simply built again, so it needs no journal on disk.
  db_->Execute("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; BEGIN;");
  db_->Execute(groupwise::store::SchemaSql());
  db_->Run("INSERT INTO meta(key, value) VALUES ('format', ?1), ('version', ?2), ('name', ?3)",
           {QString::fromLatin1(groupwise::store::kFormatName), QString::fromLatin1(groupwise::store::kFormatVersion), name});
  db_->Run("INSERT INTO address_books(name, is_system) VALUES (?1, 1)", {QStringLiteral("GroupWise Address Book")});
  // Kept so AddUser can put each user's entry into the system book.
  systemBook_ = db_->LastInsertId();
}

PostOfficeBuilder::~PostOfficeBuilder() {
  if (committed_) return;
  // The database is closed before the file is removed. All rows of the open transaction are lost
  // with it.
  db_.reset();
  QFile::remove(path_);
}

QString PostOfficeBuilder::MailboxStorePath(const QString& folder) {
  return QDir(folder).filePath(QLatin1String(groupwise::store::kMailboxStoreName));
}

QString PostOfficeBuilder::NextItemId() {
  ++itemCounter_;
  // The counter is written as 8 zero-padded hex digits, followed by the post office name, and the
  // whole string is uppercased. For example, the third item of a post office named "demo" gets
  // "00000003.DEMO.100.1.0.1@1".
  return QStringLiteral("%1.%2.100.1.0.1@1").arg(itemCounter_, 8, 16, QLatin1Char('0')).arg(name_).toUpper();
}

// The root folder has no parent and position 0, and is recorded both ways so RootFolder and UserOf
// find it. The system-book entry carries the user's id as mailbox_user.
Id PostOfficeBuilder::AddUser(const UserSpec& user) {
  db_->Run("INSERT INTO users(user_id, display_name, email, password_hash, trash_name) VALUES (?1, ?2, ?3, ?4, ?5)",
           {user.userId, user.displayName, user.email, groupwise::store::HashPassword(user.password), user.trashName});
  Id id = db_->LastInsertId();
  db_->Run("INSERT INTO folders(user, parent, position, name, type) VALUES (?1, NULL, 0, ?2, ?3)",
           {id, user.displayName, static_cast<int64_t>(groupwise::folder_type::kRoot)});
  Id root = db_->LastInsertId();
  roots_.emplace_back(id, root);
  folderUsers_.emplace_back(root, id);
  EntrySpec entry{user.displayName, user.displayName,
                  {{QStringLiteral("Name"), user.displayName}, {QStringLiteral("E-Mail Address"), user.email},
                   {QStringLiteral("User ID"), user.userId}, {QStringLiteral("Post Office"), name_}},
                  {}, {}};
  AddEntry(systemBook_, entry, id);
  return id;
}

Id PostOfficeBuilder::RootFolder(Id user) const { return Find(roots_, user, "user"); }

Id PostOfficeBuilder::UserOf(Id folder) const { return Find(folderUsers_, folder, "folder"); }

Id PostOfficeBuilder::AddFolder(Id parent, const QString& name, int type) {
  // Throws for an unknown parent before any row is written. The new folder belongs to the parent's
  // user.
  Id user = UserOf(parent);
  std::optional<Id> book;
  if (groupwise::IsAddressBookFolderType(type)) {
    // The address book is inserted first so the folder row can reference its id.
    db_->Run("INSERT INTO address_books(name, is_system) VALUES (?1, 0)", {name});
    book = db_->LastInsertId();
  }
  db_->Run("INSERT INTO folders(user, parent, position, name, type, address_book) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
           {user, parent, ++positionCounter_, name, static_cast<int64_t>(type), book ? SqlValue(*book) : SqlValue()});
  Id id = db_->LastInsertId();
  folderUsers_.emplace_back(id, user);
  if (book) folderBooks_.emplace_back(id, *book);
  return id;
}

Id PostOfficeBuilder::FolderAddressBook(Id folder) const { return Find(folderBooks_, folder, "address-book folder"); }

QString PostOfficeBuilder::AddMessage(Id folder, const MessageSpec& message) {
  // A fresh map per added message: identical embedded specs are stored once only within this one
  // message.
  EmbeddedRows embedded;
  Id id = InsertMessage(UserOf(folder), folder, false, message, embedded);
  QString itemId;
  db_->Run("SELECT item_id FROM messages WHERE id = ?1", {id}, [&](const groupwise::store::Row& row) { itemId = row.Text(0); });
  return itemId;
}

QString PostOfficeBuilder::AddToTrash(Id user, const MessageSpec& message) {
  // Throws for an unknown user. The returned root is not needed.
  RootFolder(user);  // checks the user
  EmbeddedRows embedded;
  // Trash messages have no folder and in_trash set to 1.
  Id id = InsertMessage(user, std::nullopt, true, message, embedded);
  QString itemId;
  db_->Run("SELECT item_id FROM messages WHERE id = ?1", {id}, [&](const groupwise::store::Row& row) { itemId = row.Text(0); });
  return itemId;
}

Id PostOfficeBuilder::InsertMessage(Id user, std::optional<Id> folder, bool inTrash, const MessageSpec& m,
                                    EmbeddedRows& embeddedRows) {
  SqlValue document;
  // The document row comes first so the message can reference its id. Without one, the column gets
  // NULL.
  if (m.document) {
    db_->Run("INSERT INTO documents(name, content) VALUES (?1, ?2)", {m.document->name, m.document->content});
    document = db_->LastInsertId();
  }
  db_->Run("INSERT INTO messages(user, folder, in_trash, position, item_id, class_name, box_type, subject, "
           "sender_display, sender_name, sender_address, sender_type, created, exclude, mail_flag, priority, "
           "body_plain, body_rtf, raw_mime, delivered, modified, deferred, start_date, end_date, due_date, alarm, "
           "completed, percent, busy_type, place, document) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
           "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31)",
           {user, folder ? SqlValue(*folder) : SqlValue(), static_cast<int64_t>(inTrash), ++positionCounter_,
            NextItemId(), m.className, static_cast<int64_t>(m.boxType), m.subject, m.senderDisplay, m.senderName,
            m.senderAddress, m.senderType, Optional(m.created), static_cast<int64_t>(m.exclude),
            static_cast<int64_t>(m.mailFlag), static_cast<int64_t>(m.priority), m.bodyPlain, m.bodyRtf,
            m.rawMime.isNull() ? SqlValue() : SqlValue(m.rawMime), Optional(m.delivered), Optional(m.modified),
            Optional(m.deferred), Optional(m.start), Optional(m.end), Optional(m.due), Optional(m.alarm),
            Optional(m.completed), Optional(m.percent), Optional(m.busyType), Optional(m.place), document});
  Id id = db_->LastInsertId();
  // Recipients, categories and attachments number their positions from 1 within the message,
  // separately from positionCounter_.
  int64_t position = 0;
  for (const RecipientSpec& r : m.recipients)
    db_->Run("INSERT INTO recipients(message, position, name, address_type, address, type) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
             {id, ++position, r.name, r.addressType, r.address, static_cast<int64_t>(r.type)});
  position = 0;
  for (const QString& category : m.categories)
    db_->Run("INSERT INTO message_categories(message, position, name) VALUES (?1, ?2, ?3)", {id, ++position, category});
  position = 0;
  for (const AttachmentSpec& a : m.attachments) {
    SqlValue embedded;
    // An embedded message is inserted recursively with no folder and outside the trash, so it is
    // reachable only through the attachment. The map is keyed by the spec's address and passed
    // down, so the same shared spec met again, even at a deeper level, reuses the stored id.
    if (a.embedded) {
      auto stored = embeddedRows.find(a.embedded.get());
      if (stored == embeddedRows.end())
        stored = embeddedRows.emplace(a.embedded.get(), InsertMessage(user, std::nullopt, false, *a.embedded, embeddedRows)).first;
      embedded = stored->second;
    }
    db_->Run("INSERT INTO attachments(message, position, name, type, mime_type, content_id, content, embedded_message) "
             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
             {id, ++position, a.name, static_cast<int64_t>(a.embedded ? kAttachmentMessage : kAttachmentFile),
              a.mimeType, a.contentId, a.content.isNull() ? QByteArray("") : a.content, embedded});
  }
  return id;
}

Id PostOfficeBuilder::AddEntry(Id book, const EntrySpec& entry, std::optional<Id> mailboxUser) {
  // An empty photo is stored as NULL. mailboxUser is NULL unless the entry leads to a user's
  // mailbox.
  db_->Run("INSERT INTO entries(book, position, display_text, name, photo, mailbox_user) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
           {book, ++positionCounter_, entry.displayText, entry.name,
            entry.photo.isEmpty() ? SqlValue() : SqlValue(entry.photo), mailboxUser ? SqlValue(*mailboxUser) : SqlValue()});
  Id id = db_->LastInsertId();
  int64_t position = 0;
  for (const FieldSpec& field : entry.fields)
    db_->Run("INSERT INTO entry_fields(entry, position, name, value) VALUES (?1, ?2, ?3, ?4)", {id, ++position, field.name, field.value});
  position = 0;
  for (const QString& category : entry.categories)
    db_->Run("INSERT INTO entry_categories(entry, position, name) VALUES (?1, ?2, ?3)", {id, ++position, category});
  return id;
}

void PostOfficeBuilder::GrantProxy(Id owner, Id grantee) {
  // OR IGNORE skips a row that a schema constraint rejects instead of failing the build.
  db_->Run("INSERT OR IGNORE INTO proxy_rights(owner, grantee) VALUES (?1, ?2)", {owner, grantee});
}

void PostOfficeBuilder::Commit() {
  // Ends the transaction begun in the constructor. committed_ makes the destructor keep the file,
  // and resetting db_ closes it, so this is the last call on a builder.
  db_->Execute("COMMIT;");
  committed_ = true;
  db_.reset();
}

}  // namespace postoffice
