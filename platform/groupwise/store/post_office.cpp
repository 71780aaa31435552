#include "platform/groupwise/store/post_office.h"

#include "common/shown_value.h"
#include "platform/groupwise/store/layout_check.h"
#include "platform/groupwise/store/schema.h"
#include "platform/members/groupwise_values.h"

namespace groupwise::store {
namespace {

constexpr const char* kUserColumns = "SELECT id, user_id, display_name, email, password_hash, trash_name FROM users ";

UserRecord ReadUser(const Row& row) {
  return {row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5)};
}

FolderRecord ReadFolder(const Row& row) {
  return {row.Int(0), row.Int(1), row.Text(2), static_cast<int32_t>(row.Int(3)), row.OptionalInt(4)};
}

std::optional<int32_t> OptionalInt32(const Row& row, int column) {
  auto value = row.OptionalInt(column);
  if (!value) return std::nullopt;
  return static_cast<int32_t>(*value);
}

EntryRecord ReadEntry(const Row& row) {
  return {row.Int(0), row.Text(1), row.Text(2), row.Int(3) != 0, row.OptionalInt(4)};
}

// Far deeper than any mailbox is kept: every reader of the tree holds each level's folder while
// it walks the levels below, and each folder's path grows with the depth.
constexpr int64_t kMaxFolderDepth = 10000;

// The list's items could not be checked against the table; the reason is the store's text.
QString UncheckedText(const QString& reason) {
  return QStringLiteral("The items of this folder could not be checked against the post office file, so some may "
                        "be missing. ") +
         reason;
}

// The index lost rows the table holds, and the table cannot be read either.
QString NotReadText(int64_t held, size_t found, const QString& reason) {
  if (held <= static_cast<int64_t>(found)) return UncheckedText(reason);
  return QStringLiteral("%1 of the %2 items of this folder cannot be read. ")
             .arg(held - static_cast<int64_t>(found))
             .arg(held) +
         reason;
}

}  // namespace

std::shared_ptr<PostOffice> PostOffice::Open(const QString& path) {
  auto office = std::make_shared<PostOffice>(path);
  RefuseActiveObjects(office->db_);
  QString format, version;
  try {
    office->db_.Run("SELECT key, value FROM meta WHERE key IN ('format', 'version')", {}, [&](const Row& row) {
      (row.Text(0) == QLatin1String("format") ? format : version) = row.Text(1);
    });
  } catch (const StoreError& e) {
    // A file without our tables is some other SQLite file.
    if (!QString(e.text()).contains(QLatin1String("no such table"))) throw;
  }
  if (format != QLatin1String(kFormatName))
    throw StoreError(QStringLiteral("The post office file %1 cannot be opened: it is not a post office.")
        .arg(ShownValue(path)));
  if (version != QLatin1String(kFormatVersion))
    throw StoreError(QStringLiteral("The post office file %1 cannot be opened: its layout version %2 is not supported.")
                         .arg(ShownValue(path), ShownValue(version)));
  CheckTables(office->db_);
  return office;
}

PostOffice::PostOffice(const QString& path) : db_(path, Database::Mode::ReadOnly) {}

void PostOffice::Missing(const char* what, RowId id) {
  throw StoreError(QStringLiteral("The post office file %1 is damaged: %2 %3 is missing.")
                       .arg(ShownValue(path()), QLatin1String(what)).arg(id));
}

std::vector<RowId> PostOffice::Ids(const char* sql, const std::vector<SqlValue>& params) {
  std::vector<RowId> ids;
  db_.Run(sql, params, [&](const Row& row) { ids.push_back(row.Int(0)); });
  return ids;
}

QStringList PostOffice::Names(const char* sql, RowId owner) {
  QStringList names;
  db_.Run(sql, {owner}, [&](const Row& row) { names.append(row.Text(0)); });
  return names;
}

std::optional<UserRecord> PostOffice::FindUser(const QString& userId) {
  std::optional<UserRecord> user;
  static const std::string sql = std::string(kUserColumns) + "WHERE user_id = ?1";
  db_.Run(sql.c_str(), {userId}, [&](const Row& row) { user = ReadUser(row); });
  return user;
}

std::optional<UserRecord> PostOffice::User(RowId id) {
  std::optional<UserRecord> user;
  static const std::string sql = std::string(kUserColumns) + "WHERE id = ?1";
  db_.Run(sql.c_str(), {id}, [&](const Row& row) { user = ReadUser(row); });
  return user;
}

std::vector<UserRecord> PostOffice::Users() {
  std::vector<UserRecord> users;
  static const std::string sql = std::string(kUserColumns) + "ORDER BY id";
  db_.Run(sql.c_str(), {}, [&](const Row& row) { users.push_back(ReadUser(row)); });
  return users;
}

bool PostOffice::MayProxy(RowId owner, RowId grantee) {
  bool granted = false;
  db_.Run("SELECT 1 FROM proxy_rights WHERE owner = ?1 AND grantee = ?2", {owner, grantee},
          [&](const Row&) { granted = true; });
  return granted;
}

QStringList PostOffice::DamageNotes(RowId user) {
  QStringList notes = Placement()->Notes(user);
  std::lock_guard lock(mutex_);
  if (auto found = indexNotes_.find(user); found != indexNotes_.end()) notes.append(found->second);
  return notes;
}

std::shared_ptr<const FolderPlacement> PostOffice::Placement() {
  std::lock_guard lock(mutex_);
  const int64_t version = db_.DataVersion();
  if (!placement_ || version != placementVersion_) {
    placement_ = std::make_shared<const FolderPlacement>(db_, kMaxFolderDepth);
    placementVersion_ = version;
  }
  return placement_;
}

PostOffice::Census PostOffice::CurrentCensus() {
  std::lock_guard lock(mutex_);
  const int64_t version = db_.DataVersion();
  if (census_ && census_->version == version) return *census_;
  Census census{nullptr, {}, version};
  try {
    census.counts = std::make_shared<const ItemCensus>(db_);
  } catch (const StoreError& e) {
    census.failure = e.text();
  }
  census_ = census;
  return census;
}

ItemIds PostOffice::Checked(const ItemLookUp& lookUp, const std::vector<SqlValue>& params,
                            const std::function<ItemTally(const ItemCensus&)>& held, RowId user,
                            const QString& listName) {
  const Census census = CurrentCensus();
  std::vector<RowId> ids;
  std::optional<StoreError> indexFailure;
  try {
    ids = Ids(lookUp.indexed, params);
  } catch (const StoreError& e) {
    indexFailure = e;
  }
  if (!census.counts) {
    if (indexFailure) throw *indexFailure;
    return {std::move(ids), UncheckedText(census.failure)};
  }
  const ItemTally expected = held(*census.counts);
  if (!indexFailure && ItemTally::Of(ids) == expected) return {std::move(ids), {}};
  std::vector<RowId> fromTable;
  try {
    fromTable = Ids(lookUp.unindexed, params);
  } catch (const StoreError& e) {
    if (indexFailure) throw;
    return {std::move(ids), NotReadText(expected.count, ids.size(), e.text())};
  }
  // Another program's change since the census is no damage.
  if (db_.DataVersion() == census.version) {
    const QString note =
        QStringLiteral("The post office file %1 is damaged: its index of the items of \"%2\" does not agree with "
                       "them; they were read without it.")
            .arg(ShownValue(path()), ShownValue(listName));
    std::lock_guard lock(mutex_);
    QStringList& notes = indexNotes_[user];
    if (!notes.contains(note)) notes.append(note);
  }
  return {std::move(fromTable), {}};
}

std::optional<FolderRecord> PostOffice::RootFolder(RowId user) {
  const std::optional<RowId> top = Placement()->TopOf(user);
  return top ? Folder(*top) : std::nullopt;
}

std::optional<FolderRecord> PostOffice::Folder(RowId id) {
  std::optional<FolderRecord> folder;
  db_.Run("SELECT id, user, name, type, address_book FROM folders WHERE id = ?1", {id},
          [&](const Row& row) { folder = ReadFolder(row); });
  return folder;
}

std::vector<RowId> PostOffice::ChildFolders(RowId folder) { return Placement()->SubFolders(folder); }

ItemIds PostOffice::FolderMessages(const FolderRecord& folder) {
  static constexpr ItemLookUp kLookUp{
      "SELECT id FROM messages WHERE folder = ?1 AND in_trash = 0 ORDER BY position, id",
      "SELECT id FROM messages NOT INDEXED WHERE folder = ?1 AND in_trash = 0 ORDER BY position, id"};
  return Checked(kLookUp, {folder.id}, [&](const ItemCensus& census) { return census.Folder(folder.id); }, folder.user,
                 folder.name);
}

ItemIds PostOffice::SentItemsMessages(const FolderRecord& sentItems) {
  static constexpr ItemLookUp kLookUp{
      "SELECT id FROM messages WHERE in_trash = 0 AND (folder = ?1 OR (box_type = ?2 AND folder IN "
      "(SELECT id FROM folders NOT INDEXED WHERE user = ?3 AND type = ?4))) ORDER BY position, id",
      "SELECT id FROM messages NOT INDEXED WHERE in_trash = 0 AND (folder = ?1 OR (box_type = ?2 AND folder IN "
      "(SELECT id FROM folders NOT INDEXED WHERE user = ?3 AND type = ?4))) ORDER BY position, id"};
  const std::vector<SqlValue> params{sentItems.id, int64_t{box_type::kOutgoing}, sentItems.user,
                                     int64_t{folder_type::kMailbox}};
  const std::vector<RowId> mailboxes =
      Ids("SELECT id FROM folders NOT INDEXED WHERE user = ?1 AND type = ?2 AND id <> ?3",
          {sentItems.user, int64_t{folder_type::kMailbox}, sentItems.id});
  return Checked(kLookUp, params, [&](const ItemCensus& census) {
    ItemTally tally = census.Folder(sentItems.id);
    for (RowId mailbox : mailboxes) tally += census.OutgoingIn(mailbox);
    return tally;
  }, sentItems.user, sentItems.name);
}

ItemIds PostOffice::TrashMessages(const UserRecord& user) {
  static constexpr ItemLookUp kLookUp{
      "SELECT id FROM messages WHERE user = ?1 AND in_trash = 1 ORDER BY position, id",
      "SELECT id FROM messages NOT INDEXED WHERE user = ?1 AND in_trash = 1 ORDER BY position, id"};
  return Checked(kLookUp, {user.id}, [&](const ItemCensus& census) { return census.Trash(user.id); }, user.id,
                 user.trashName);
}

std::optional<RowId> PostOffice::FindMessage(RowId user, const QString& itemId) {
  std::optional<RowId> id;
  db_.Run("SELECT id FROM messages WHERE item_id = ?1 AND user = ?2 AND (folder IS NOT NULL OR in_trash = 1)",
          {itemId, user}, [&](const Row& row) { id = row.Int(0); });
  return id;
}

MessageRecord PostOffice::Message(RowId id) {
  std::optional<MessageRecord> found;
  db_.Run("SELECT id, user, item_id, class_name, box_type, subject, sender_display, sender_name, sender_address, "
          "sender_type, created, exclude, mail_flag, priority, body_plain, body_rtf, raw_mime IS NOT NULL, "
          "delivered, modified, deferred, start_date, end_date, due_date, alarm, completed, percent, busy_type, "
          "place, document FROM messages WHERE id = ?1",
          {id}, [&](const Row& row) {
            MessageRecord m;
            m.id = row.Int(0);
            m.user = row.Int(1);
            m.itemId = row.Text(2);
            m.className = row.Text(3);
            m.boxType = static_cast<int32_t>(row.Int(4));
            m.subject = row.Text(5);
            m.senderDisplay = row.Text(6);
            m.senderName = row.Text(7);
            m.senderAddress = row.Text(8);
            m.senderType = row.Text(9);
            m.created = row.OptionalReal(10);
            m.exclude = row.Int(11) != 0;
            m.mailFlag = row.Int(12) != 0;
            m.priority = static_cast<int32_t>(row.Int(13));
            m.bodyPlain = row.Text(14);
            m.bodyRtf = row.Text(15);
            m.hasRawMime = row.Int(16) != 0;
            m.delivered = row.OptionalReal(17);
            m.modified = row.OptionalReal(18);
            m.deferred = row.OptionalReal(19);
            m.start = row.OptionalReal(20);
            m.end = row.OptionalReal(21);
            m.due = row.OptionalReal(22);
            m.alarm = row.OptionalReal(23);
            m.completed = row.OptionalReal(24);
            m.percent = OptionalInt32(row, 25);
            m.busyType = OptionalInt32(row, 26);
            if (!row.IsNull(27)) m.place = row.Text(27);
            m.document = row.OptionalInt(28);
            found = std::move(m);
          });
  if (!found) Missing("message", id);
  return *found;
}

QByteArray PostOffice::RawMime(RowId message) {
  QByteArray mime;
  db_.Run("SELECT raw_mime FROM messages WHERE id = ?1", {message}, [&](const Row& row) { mime = row.Blob(0); });
  return mime;
}

std::vector<RecipientRecord> PostOffice::Recipients(RowId message) {
  std::vector<RecipientRecord> recipients;
  db_.Run("SELECT name, address_type, address, type FROM recipients WHERE message = ?1 ORDER BY position", {message},
          [&](const Row& row) {
            recipients.push_back({row.Text(0), row.Text(1), row.Text(2), static_cast<int32_t>(row.Int(3))});
          });
  return recipients;
}

std::vector<AttachmentRecord> PostOffice::Attachments(RowId message) {
  std::vector<AttachmentRecord> attachments;
  db_.Run("SELECT id, name, type, mime_type, content_id, length(content), embedded_message FROM attachments "
          "WHERE message = ?1 ORDER BY position, id",
          {message}, [&](const Row& row) {
            attachments.push_back({row.Int(0), row.Text(1), static_cast<int32_t>(row.Int(2)), row.Text(3),
                                   row.Text(4), row.Int(5), row.OptionalInt(6)});
          });
  return attachments;
}

QByteArray PostOffice::AttachmentContent(RowId attachment) {
  QByteArray content;
  db_.Run("SELECT content FROM attachments WHERE id = ?1", {attachment}, [&](const Row& row) { content = row.Blob(0); });
  return content;
}

QStringList PostOffice::MessageCategories(RowId message) {
  return Names("SELECT name FROM message_categories WHERE message = ?1 ORDER BY position", message);
}

DocumentRecord PostOffice::Document(RowId id) {
  std::optional<DocumentRecord> document;
  db_.Run("SELECT id, name FROM documents WHERE id = ?1", {id},
          [&](const Row& row) { document = DocumentRecord{row.Int(0), row.Text(1)}; });
  if (!document) Missing("document", id);
  return *document;
}

QByteArray PostOffice::DocumentContent(RowId id) {
  QByteArray content;
  db_.Run("SELECT content FROM documents WHERE id = ?1", {id}, [&](const Row& row) { content = row.Blob(0); });
  return content;
}

std::optional<RowId> PostOffice::SystemAddressBook() {
  std::optional<RowId> book;
  db_.Run("SELECT id FROM address_books WHERE is_system = 1 ORDER BY id LIMIT 1", {},
          [&](const Row& row) { book = row.Int(0); });
  return book;
}

std::vector<RowId> PostOffice::Entries(RowId book) {
  return Ids("SELECT id FROM entries WHERE book = ?1 ORDER BY position, id", {book});
}

EntryRecord PostOffice::Entry(RowId id) {
  std::optional<EntryRecord> entry;
  db_.Run("SELECT id, display_text, name, photo IS NOT NULL, mailbox_user FROM entries WHERE id = ?1", {id},
          [&](const Row& row) { entry = ReadEntry(row); });
  if (!entry) Missing("address-book entry", id);
  return *entry;
}

std::optional<EntryRecord> PostOffice::FindSystemEntry(const QString& displayText) {
  std::optional<EntryRecord> entry;
  db_.Run("SELECT e.id, e.display_text, e.name, e.photo IS NOT NULL, e.mailbox_user FROM entries e "
          "JOIN address_books b ON b.id = e.book WHERE b.is_system = 1 AND e.display_text = ?1 COLLATE NOCASE "
          "ORDER BY e.position, e.id LIMIT 1",
          {displayText}, [&](const Row& row) { entry = ReadEntry(row); });
  return entry;
}

std::vector<FieldRecord> PostOffice::Fields(RowId entry) {
  std::vector<FieldRecord> fields;
  db_.Run("SELECT name, value FROM entry_fields WHERE entry = ?1 ORDER BY position", {entry},
          [&](const Row& row) { fields.push_back({row.Text(0), row.Text(1)}); });
  return fields;
}

QStringList PostOffice::EntryCategories(RowId entry) {
  return Names("SELECT name FROM entry_categories WHERE entry = ?1 ORDER BY position", entry);
}

QByteArray PostOffice::Photo(RowId entry) {
  QByteArray photo;
  db_.Run("SELECT photo FROM entries WHERE id = ?1", {entry}, [&](const Row& row) { photo = row.Blob(0); });
  return photo;
}

}  // namespace groupwise::store
