#include "platform/groupwise/store/post_office.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <unordered_set>

#include "common/shown_value.h"
#include "platform/groupwise/store/layout_check.h"
#include "platform/groupwise/store/schema.h"
#include "platform/groupwise/store/short_texts.h"
#include "platform/members/groupwise_values.h"

namespace groupwise::store {
namespace {

// A statement of the users table: the columns a UserRecord reads, and the table; its end follows.
#define USER_COLUMNS "SELECT id, user_id, display_name, email, password_hash, trash_name FROM users "

UserRecord ReadUser(const Row& row) {
  return {row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5)};
}

FolderRecord ReadFolder(const Row& row) {
  return {row.Int(0), row.Int(1), row.Text(2), static_cast<int32_t>(row.Int(3)), row.OptionalInt(4), {}};
}

std::optional<int32_t> OptionalInt32(const Row& row, int column) {
  auto value = row.OptionalInt(column);
  if (!value) return std::nullopt;
  return static_cast<int32_t>(*value);
}

EntryRecord ReadEntry(const Row& row) {
  return {row.Int(0), row.Text(1), row.Text(2), row.Int(3) != 0, row.OptionalInt(4), std::nullopt};
}

// The attachment's columns from the first on.
AttachmentRecord ReadAttachment(const Row& row, int first) {
  return {row.Int(first), row.Text(first + 1), static_cast<int32_t>(row.Int(first + 2)), row.Text(first + 3),
          row.Text(first + 4), row.Int(first + 5), row.OptionalInt(first + 6)};
}

// Whether a look-up found the rows the census holds, in whatever order.
bool SameRows(std::vector<RowId> found, std::span<const RowId> held) {
  std::sort(found.begin(), found.end());
  return std::equal(found.begin(), found.end(), held.begin(), held.end());
}

// The rows of an owner as the census holds them, each read by its id from the table, in the
// order of their positions; the statement's first column is the position.
template <typename Record>
std::vector<Record> ReadByIds(Database& db, const char* sql, std::span<const RowId> ids,
                              const std::function<Record(const Row&)>& read) {
  struct Placed {
    int64_t position;
    RowId id;
    Record record;
  };
  std::vector<Placed> placed;
  for (RowId id : ids) db.Run(sql, {id}, [&](const Row& row) { placed.push_back({row.Int(0), id, read(row)}); });
  std::sort(placed.begin(), placed.end(),
            [](const Placed& a, const Placed& b) { return std::tie(a.position, a.id) < std::tie(b.position, b.id); });
  std::vector<Record> records;
  records.reserve(placed.size());
  for (Placed& one : placed) records.push_back(std::move(one.record));
  return records;
}

QString DamagedIndexText(const QString& path, const char* what, const QString& listName) {
  return QStringLiteral("The post office file %1 is damaged: its index of the %2 of \"%3\" does not agree with them; "
                        "they were read without it.")
      .arg(ShownValue(path), QLatin1String(what), ShownValue(listName));
}

// Far deeper than any mailbox is kept: every reader of the tree holds each level's folder while
// it walks the levels below, and each folder's path grows with the depth. Folders deeper are left
// out of the tree, each named in its mailbox's notes.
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
  static constexpr const char* sql = USER_COLUMNS "WHERE user_id = ?1";
  db_.Run(sql, {userId}, [&](const Row& row) { user = ReadUser(row); });
  // The index of user IDs leads to a row by the key it holds, which a damaged byte can change
  // without SQLite's quick check seeing it: the row must hold the ID asked for, as the column's
  // own rule compares it. A miss is looked for without the index as well.
  if (user) {
    bool same = false;
    db_.Run("SELECT user_id = ?2 FROM users NOT INDEXED WHERE id = ?1", {user->id, userId},
            [&](const Row& row) { same = row.Int(0) != 0; });
    if (same) return user;
  }
  const bool led = user.has_value();
  user.reset();
  db_.Run(USER_COLUMNS "NOT INDEXED WHERE user_id = ?1", {userId}, [&](const Row& row) { user = ReadUser(row); });
  if (user)
    NoteIndexDamage(db_.DataVersion(), user->id,
                    QStringLiteral("The post office file %1 is damaged: its index of user IDs %2; the user ID \"%3\" "
                                   "was looked for without it.")
                        .arg(ShownValue(path()),
                             led ? QStringLiteral("leads to other users") : QStringLiteral("lacks some"),
                             ShownValue(userId)));
  return user;
}

std::optional<UserRecord> PostOffice::User(RowId id) {
  std::optional<UserRecord> user;
  static constexpr const char* sql = USER_COLUMNS "WHERE id = ?1";
  db_.Run(sql, {id}, [&](const Row& row) { user = ReadUser(row); });
  return user;
}

std::vector<UserRecord> PostOffice::Users() {
  std::vector<UserRecord> users;
  static constexpr const char* sql = USER_COLUMNS "ORDER BY id";
  db_.Run(sql, {}, [&](const Row& row) { users.push_back(ReadUser(row)); });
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

template <typename Counts>
PostOffice::Census<Counts> PostOffice::Current(std::optional<Census<Counts>>& kept,
                                               const std::function<Counts()>& make) {
  std::lock_guard lock(mutex_);
  const int64_t version = db_.DataVersion();
  if (kept && kept->version == version) return *kept;
  Census<Counts> census{nullptr, {}, version};
  try {
    census.counts = std::make_shared<const Counts>(make());
  } catch (const StoreError& e) {
    census.failure = e.text();
    // The next look-up tries again: the failure may be gone while the file stays as it is.
    if (e.passing()) {
      kept.reset();
      return census;
    }
  }
  kept = census;
  return census;
}

PostOffice::Census<ItemCensus> PostOffice::CurrentCensus(bool whole) {
  std::lock_guard lock(mutex_);
  const int64_t version = db_.DataVersion();
  if (census_ && census_->version == version && !(whole && census_->extended)) return *census_;
  // Another program's change to the file costs what it added: the rows past the census's ids.
  const bool extend = !whole && census_ && census_->counts;
  Census<ItemCensus> census{nullptr, {}, version, extend};
  try {
    census.counts = std::make_shared<const ItemCensus>(extend ? census_->counts->Extended(db_) : ItemCensus(db_));
  } catch (const StoreError& e) {
    census.failure = e.text();
    census.extended = false;
    // The next look-up tries again: the failure may be gone while the file stays as it is.
    if (e.passing()) return census;
  }
  census_ = census;
  return census;
}

void PostOffice::AddPartsCheck(ItemIds& items, std::shared_ptr<PartTablesCheck>& check,
                               std::span<const PartTable> tables) {
  if (items.ids.empty()) return;
  std::shared_ptr<PartTablesCheck> running;
  {
    std::lock_guard lock(mutex_);
    if (!check || check->FailedForNow()) check = std::make_shared<PartTablesCheck>(path(), tables);
    running = check;
  }
  items.foundLater = [running] { return running->Finding(); };
}

void PostOffice::NoteIndexDamage(int64_t censusVersion, RowId user, const QString& note) {
  if (db_.DataVersion() != censusVersion) return;
  std::lock_guard lock(mutex_);
  QStringList& notes = indexNotes_[user];
  if (!notes.contains(note)) notes.append(note);
}

template <typename Counts>
ItemIds PostOffice::CrossChecked(Census<Counts> census, const std::function<Census<Counts>()>& wholeCensus,
                                 const std::function<std::vector<RowId>()>& throughIndex,
                                 const std::function<HeldIds(const Counts&)>& heldOf, RowId user,
                                 const QString& listName) {
  std::vector<RowId> ids;
  std::optional<StoreError> indexFailure;
  try {
    ids = throughIndex();
  } catch (const StoreError& e) {
    indexFailure = e;
  }
  if (!census.counts) {
    if (indexFailure) throw *indexFailure;
    return {std::move(ids), UncheckedText(census.failure), {}};
  }
  HeldIds held = heldOf(*census.counts);
  if (!indexFailure && held.agrees(ids)) return {std::move(ids), {}, {}};
  if (census.extended) {
    census = wholeCensus();
    if (!census.counts) {
      if (indexFailure) throw *indexFailure;
      return {std::move(ids), UncheckedText(census.failure), {}};
    }
    held = heldOf(*census.counts);
    if (!indexFailure && held.agrees(ids)) return {std::move(ids), {}, {}};
  }
  std::vector<RowId> fromTable;
  try {
    fromTable = held.fromTable();
  } catch (const StoreError& e) {
    if (indexFailure) throw;
    return {std::move(ids), NotReadText(held.count, ids.size(), e.text()), {}};
  }
  // Rows the index leads to that the table lost are no fault of the index: they are lost.
  int64_t lost = 0;
  const std::unordered_set<RowId> read(fromTable.begin(), fromTable.end());
  std::vector<RowId> listed = ids;
  try {
    listed = held.listed();
  } catch (const StoreError&) {
    // An index that cannot be read at all has lost nothing the table holds.
  }
  for (const RowId id : listed) {
    if (read.contains(id)) continue;
    bool inTable = false;
    try {
      db_.Run(held.rowById, {id}, [&](const Row&) { inTable = true; });
    } catch (const StoreError&) {
      // A row on a page that cannot be read cannot be read either.
    }
    if (!inTable) ++lost;
  }
  if (lost == 0) {
    NoteIndexDamage(census.version, user, DamagedIndexText(path(), "items", listName));
    return {std::move(fromTable), {}, {}};
  }
  const QString text = QStringLiteral("%1 of the %2 items this folder lists cannot be read: the post office file %3 is "
                                      "damaged (its table has lost them).")
                           .arg(lost)
                           .arg(static_cast<int64_t>(fromTable.size()) + lost)
                           .arg(ShownValue(path()));
  return {std::move(fromTable), text, {}};
}

void PostOffice::CountLostAttachments(ItemIds& items, const ItemCensus& census) {
  // Rows another program removes between two look-ups are not lost.
  const int64_t version = db_.DataVersion();
  int64_t lost = 0;
  for (const RowId message : items.ids) {
    // The index alone: a look-up that reads the rows fails at the first one lost.
    std::vector<RowId> listed;
    try {
      listed = Ids("SELECT id FROM attachments INDEXED BY attachments_by_message WHERE message = ?1", {message});
    } catch (const StoreError&) {
      continue;  // the message's attachments are read around the index, by the census's ids
    }
    const std::vector<RowId> held = census.Attachments(message);
    if (SameRows(listed, held)) continue;
    for (const RowId id : listed) {
      if (std::binary_search(held.begin(), held.end(), id)) continue;
      bool inTable = false;
      try {
        db_.Run("SELECT 1 FROM attachments WHERE id = ?1", {id}, [&](const Row&) { inTable = true; });
      } catch (const StoreError&) {
        // A row on a page that cannot be read cannot be read either.
      }
      if (!inTable) ++lost;
    }
  }
  if (lost == 0 || db_.DataVersion() != version) return;
  const QString text = QStringLiteral("%1 attachments of this folder's items cannot be read: the post office file %2 "
                                      "is damaged (its table has lost them).")
                           .arg(lost)
                           .arg(ShownValue(path()));
  items.unchecked = items.unchecked.isEmpty() ? text : items.unchecked + u' ' + text;
}

std::vector<RowId> PostOffice::FoldersOfType(RowId user, int32_t type) {
  try {
    return Ids("SELECT id FROM folders NOT INDEXED WHERE user = ?1 AND type = ?2 ORDER BY position, id",
               {user, int64_t{type}});
  } catch (const StoreError& e) {
    if (e.passing()) throw;
  }
  // A folder's type lies after its name: a name whose pages cannot be read hides the type of that
  // folder alone, which is then of none (it is shown as a folder of the user's own).
  std::vector<RowId> folders;
  for (const RowId id : Placement()->FoldersOf(user)) {
    try {
      db_.Run("SELECT 1 FROM folders WHERE id = ?1 AND type = ?2", {id, int64_t{type}},
              [&](const Row&) { folders.push_back(id); });
    } catch (const StoreError& e) {
      if (e.passing()) throw;
    }
  }
  return folders;
}

std::vector<RowId> PostOffice::ThroughIndex(const ItemLookUp& lookUp, const std::vector<SqlValue>& params) {
  try {
    return Ids(lookUp.indexed, params);
  } catch (const StoreError& e) {
    if (e.passing() || !lookUp.rowTest) throw;
  }
  std::vector<RowId> ids;
  for (const RowId id : Ids(lookUp.indexOnly, params)) {
    bool listed = true;
    try {
      db_.Run(lookUp.rowTest, {id}, [&](const Row& row) { listed = row.Int(0) != 0; });
    } catch (const StoreError&) {
      // Its page cannot be read: the item fails when it is read, and so is named.
    }
    if (listed) ids.push_back(id);
  }
  return ids;
}

ItemIds PostOffice::Checked(const ItemLookUp& lookUp, const std::vector<SqlValue>& params,
                            const std::function<ItemTally(const ItemCensus&)>& held, RowId user,
                            const QString& listName) {
  const Census<ItemCensus> census = CurrentCensus();
  ItemIds items = CrossChecked<ItemCensus>(
      census, [this] { return CurrentCensus(true); }, [&] { return ThroughIndex(lookUp, params); },
      [&](const ItemCensus& census) {
        const ItemTally expected = held(census);
        return HeldIds{[expected](const std::vector<RowId>& ids) { return ItemTally::Of(ids) == expected; },
                       expected.count, [&] { return Ids(lookUp.unindexed, params); },
                       "SELECT 1 FROM messages WHERE id = ?1", [&] { return Ids(lookUp.indexOnly, params); }};
      },
      user, listName);
  if (census.counts) CountLostAttachments(items, *census.counts);
  AddPartsCheck(items, messagePartsCheck_, kMessagePartTables);
  return items;
}

std::optional<FolderRecord> PostOffice::RootFolder(RowId user) {
  const std::optional<RowId> top = Placement()->TopOf(user);
  return top ? Folder(*top) : std::nullopt;
}

std::optional<FolderRecord> PostOffice::Folder(RowId id) {
  std::optional<FolderRecord> folder;
  try {
    db_.Run("SELECT id, user, CASE WHEN length(CAST(name AS BLOB)) <= ?2 THEN name ELSE substr(name, 1, ?2) END, "
            "type, address_book FROM folders WHERE id = ?1",
            {id, kMaxTextBytes}, [&](const Row& row) { folder = ReadFolder(row); });
  } catch (const StoreError& e) {
    // The tree places a folder by the first columns of its row: where those can be read, the
    // folder is shown under a name of its own, with its items, and says why.
    db_.Run("SELECT id, user FROM folders WHERE id = ?1", {id}, [&](const Row& row) {
      folder = FolderRecord{row.Int(0), row.Int(1), UnreadNameOf(id),
                            folder_type::kPersonal, std::nullopt, e.text()};
    });
    if (!folder) throw;
  }
  return folder;
}

std::vector<RowId> PostOffice::ChildFolders(RowId folder) { return Placement()->SubFolders(folder); }

ItemIds PostOffice::FolderMessages(const FolderRecord& folder) {
  static constexpr ItemLookUp kLookUp{
      "SELECT id FROM messages WHERE folder = ?1 AND in_trash = 0 ORDER BY position, id",
      "SELECT id FROM messages NOT INDEXED WHERE folder = ?1 AND in_trash = 0 ORDER BY position, id",
      "SELECT id FROM messages INDEXED BY messages_by_folder WHERE folder = ?1",
      "SELECT in_trash = 0 FROM messages WHERE id = ?1"};
  ItemIds items = Checked(kLookUp, {folder.id},
                          [&](const ItemCensus& census) { return census.Folder(folder.id); }, folder.user, folder.name);
  if (!folder.damage.isEmpty()) {
    const QString text = QStringLiteral("The name and type of this folder cannot be read; it is shown as \"%1\". %2")
                             .arg(folder.name, folder.damage);
    items.unchecked = items.unchecked.isEmpty() ? text : text + u' ' + items.unchecked;
  }
  if (folder.type == folder_type::kMailbox) AddHomelessMessages(items, folder);
  return items;
}

void PostOffice::AddHomelessMessages(ItemIds& items, const FolderRecord& folder) {
  // Without a census the list says already that it could not be checked.
  const Census<ItemCensus> census = CurrentCensus();
  if (!census.counts) return;
  const std::shared_ptr<const FolderPlacement> placement = Placement();
  const std::shared_ptr<const Homeless> homeless = HomelessOf(census, *placement);
  if (homeless->messages.empty() && homeless->failure.isEmpty()) return;
  const std::vector<RowId> ofType = FoldersOfType(folder.user, folder.type);
  if (ofType.empty() || ofType.front() != folder.id) return;
  // The Mailbox's listings leave outgoing items to Sent Items.
  const bool outgoing = folder.type == folder_type::kSentItems;
  QString text;
  if (!homeless->failure.isEmpty()) {
    text = QStringLiteral("Items of this mailbox that name a folder the post office file does not hold cannot be "
                          "read. ") +
           homeless->failure;
  } else {
    size_t added = 0;
    for (const HomelessMessage& message : homeless->messages) {
      if (message.user != folder.user || message.outgoing != outgoing) continue;
      items.ids.push_back(message.id);
      ++added;
    }
    if (added == 0) return;
    text = added == 1 ? QStringLiteral("1 item of this mailbox names a folder that the post office file %1 does not "
                                       "hold; it is shown in this folder.")
                            .arg(ShownValue(path()))
                      : QStringLiteral("%1 items of this mailbox name a folder that the post office file %2 does not "
                                       "hold; they are shown in this folder.")
                            .arg(added)
                            .arg(ShownValue(path()));
  }
  items.unchecked = items.unchecked.isEmpty() ? text : items.unchecked + u' ' + text;
}

std::shared_ptr<const PostOffice::Homeless> PostOffice::HomelessOf(const Census<ItemCensus>& census,
                                                                  const FolderPlacement& placement) {
  {
    std::lock_guard lock(mutex_);
    if (homeless_ && homeless_->version == census.version) return homeless_;
  }
  auto found = std::make_shared<Homeless>();
  found->version = census.version;
  static constexpr ItemLookUp kLookUp{
      "SELECT id, user, box_type = ?2, position FROM messages WHERE folder = ?1 AND in_trash = 0",
      "SELECT id, user, box_type = ?2, position FROM messages NOT INDEXED WHERE folder = ?1 AND in_trash = 0",
      nullptr, nullptr};
  try {
    for (const RowId folder : census.counts->Folders()) {
      if (placement.Holds(folder)) continue;
      std::vector<HomelessMessage> messages;
      auto read = [&](const char* sql) {
        messages.clear();
        db_.Run(sql, {folder, int64_t{box_type::kOutgoing}}, [&](const Row& row) {
          messages.push_back({row.Int(0), row.Int(1), row.Int(2) != 0, row.Int(3)});
        });
        ItemTally tally;
        for (const HomelessMessage& message : messages) tally.Add(message.id);
        return tally == census.counts->Folder(folder);
      };
      // An index that does not agree with the census is gone around; the census may be older
      // than the rows, which the table alone then answers for.
      if (!read(kLookUp.indexed)) read(kLookUp.unindexed);
      found->messages.insert(found->messages.end(), messages.begin(), messages.end());
    }
  } catch (const StoreError& e) {
    found->messages.clear();
    found->failure = e.text();
  }
  std::sort(found->messages.begin(), found->messages.end(), [](const HomelessMessage& a, const HomelessMessage& b) {
    return std::tie(a.position, a.id) < std::tie(b.position, b.id);
  });
  std::lock_guard lock(mutex_);
  homeless_ = found;
  return found;
}

ItemIds PostOffice::SentItemsMessages(const FolderRecord& sentItems) {
  // The mailbox folders as a JSON array of their ids.
  static constexpr ItemLookUp kLookUp{
      "SELECT id FROM messages WHERE in_trash = 0 AND (folder = ?1 OR (box_type = ?2 AND folder IN "
      "(SELECT value FROM json_each(?3)))) ORDER BY position, id",
      "SELECT id FROM messages NOT INDEXED WHERE in_trash = 0 AND (folder = ?1 OR (box_type = ?2 AND folder IN "
      "(SELECT value FROM json_each(?3)))) ORDER BY position, id",
      // Of the mailbox's own items, the index holds no kind: their rows alone say which are sent.
      "SELECT id FROM messages INDEXED BY messages_by_folder WHERE folder = ?1", nullptr};
  std::vector<RowId> mailboxes = FoldersOfType(sentItems.user, folder_type::kMailbox);
  std::erase(mailboxes, sentItems.id);
  QStringList numbers;
  for (const RowId mailbox : mailboxes) numbers << QString::number(mailbox);
  const std::vector<SqlValue> params{sentItems.id, int64_t{box_type::kOutgoing}, u'[' + numbers.join(u',') + u']'};
  ItemIds items = Checked(kLookUp, params, [&](const ItemCensus& census) {
    ItemTally tally = census.Folder(sentItems.id);
    for (RowId mailbox : mailboxes) tally += census.OutgoingIn(mailbox);
    return tally;
  }, sentItems.user, sentItems.name);
  AddHomelessMessages(items, sentItems);
  return items;
}

ItemIds PostOffice::TrashMessages(const UserRecord& user) {
  static constexpr ItemLookUp kLookUp{
      "SELECT id FROM messages WHERE user = ?1 AND in_trash = 1 ORDER BY position, id",
      "SELECT id FROM messages NOT INDEXED WHERE user = ?1 AND in_trash = 1 ORDER BY position, id",
      "SELECT id FROM messages INDEXED BY messages_in_trash WHERE user = ?1 AND in_trash = 1",
      "SELECT 1 FROM messages WHERE id = ?1"};
  return Checked(kLookUp, {user.id}, [&](const ItemCensus& census) { return census.Trash(user.id); }, user.id,
                 user.trashName);
}

std::optional<RowId> PostOffice::FindMessage(RowId user, const QString& itemId) {
  const std::vector<SqlValue> params{itemId, user};
  std::optional<RowId> id;
  db_.Run("SELECT id FROM messages WHERE item_id = ?1 AND user = ?2 AND (folder IS NOT NULL OR in_trash = 1)", params,
          [&](const Row& row) { id = row.Int(0); });
  // The index of item IDs leads to a row by the key it holds, which a damaged byte can change
  // without SQLite's quick check seeing it: the row itself must hold the ID asked for. An index
  // that lost the key misses the row: a miss is looked for without the index before it is one.
  if (id) {
    bool same = false;
    db_.Run("SELECT item_id = ?2 FROM messages NOT INDEXED WHERE id = ?1", {*id, itemId},
            [&](const Row& row) { same = row.Int(0) != 0; });
    if (same) return id;
  }
  const bool led = id.has_value();
  const int64_t version = db_.DataVersion();
  id.reset();
  db_.Run("SELECT id FROM messages NOT INDEXED WHERE item_id = ?1 AND user = ?2 AND (folder IS NOT NULL OR in_trash = 1)",
          params, [&](const Row& row) { id = row.Int(0); });
  if (!led && !id) return id;
  NoteIndexDamage(version, user,
                  QStringLiteral("The post office file %1 is damaged: its index of item IDs %2; the item \"%3\" was "
                                 "looked for without it.")
                      .arg(ShownValue(path()),
                           led ? QStringLiteral("leads to other items") : QStringLiteral("lacks some"),
                           ShownValue(itemId)));
  return id;
}

MessageRecord PostOffice::Message(RowId id) {
  std::optional<MessageRecord> found;
  bool textBeyondBound = false;
  // Each short text is read only when it is within the bound (a NULL otherwise), each read once:
  // a statement holds every copy of a value it reads.
  static const std::string sql =
      "SELECT id, user, " + BoundedText("item_id") + ", " + BoundedText("class_name") + ", box_type, " +
      BoundedText("subject") + ", " + BoundedText("sender_display") + ", " + BoundedText("sender_name") + ", " +
      BoundedText("sender_address") + ", " + BoundedText("sender_type") +
      ", created, exclude, mail_flag, priority, body_plain, body_rtf, raw_mime IS NOT NULL, delivered, modified, "
      "deferred, start_date, end_date, due_date, alarm, completed, percent, busy_type, " +
      BoundedText("place") + ", document, " + ShortTexts::OfMessages().AnyPartTextBeyondBound() + ", place IS NOT NULL FROM messages WHERE id = ?1";
  const QString attachments = AttachmentIdsOf(id);
  db_.Run(sql.c_str(), {id, kMaxTextBytes, attachments}, [&](const Row& row) {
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
            // The columns of a text are NULL only beyond the bound (a damaged row may say the same,
            // which the look for the text then does not confirm).
            textBeyondBound = row.Int(29) != 0 || (row.Int(30) != 0 && row.IsNull(27));
            for (const int text : {2, 3, 5, 6, 7, 8, 9}) textBeyondBound = textBeyondBound || row.IsNull(text);
            found = std::move(m);
          });
  if (!found) Missing("message", id);
  if (textBeyondBound) found->oversized = OversizedTextOf(ShortTexts::OfMessages(), id, {attachments});
  return *found;
}

QString PostOffice::AttachmentIdsOf(RowId message) {
  const Census<ItemCensus> census = CurrentCensus();
  // Without a census the index is all there is; the message's folder says its items are unchecked.
  std::vector<RowId> ids;
  if (census.counts) {
    ids = census.counts->Attachments(message);
  } else {
    ids = Ids("SELECT id FROM attachments WHERE message = ?1", {message});
  }
  QStringList numbers;
  for (RowId id : ids) numbers << QString::number(id);
  return u'[' + numbers.join(u',') + u']';
}

std::optional<OversizedText> PostOffice::OversizedTextOf(const ShortTexts& texts, RowId record,
                                                         const std::vector<SqlValue>& partIds) {
  std::optional<int> text;
  int64_t row = 0, bytes = 0, bound = 0;
  std::vector<SqlValue> params{record, kMaxTextBytes};
  params.insert(params.end(), partIds.begin(), partIds.end());
  db_.Run(texts.FirstTextBeyondBound().c_str(), params, [&](const Row& found) {
    text = static_cast<int>(found.Int(0));
    row = found.Int(1);
    bytes = found.Int(2);
    bound = found.Int(3);
  });
  if (!text) return std::nullopt;
  // The start and the end of the value are all that a text showing it needs, each read on its own.
  QString start, end;
  const char* part = texts.Part(*text).c_str();
  db_.Run(part, {record, row, kShownValueLength}, [&](const Row& found) { start = found.Text(0); });
  db_.Run(part, {record, row, -kShownValueLength}, [&](const Row& found) { end = found.Text(0); });
  return OversizedText{QString::fromLatin1(texts.Field(*text)), bytes, bound, ShownValue(start + end)};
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

std::vector<AttachmentRecord> PostOffice::Attachments(const MessageRecord& message) {
  Census<ItemCensus> census = CurrentCensus();
  std::vector<AttachmentRecord> attachments;
  std::optional<StoreError> indexFailure;
  try {
    db_.Run("SELECT id, name, type, mime_type, content_id, length(content), embedded_message FROM attachments "
            "WHERE message = ?1 ORDER BY position, id",
            {message.id}, [&](const Row& row) { attachments.push_back(ReadAttachment(row, 0)); });
  } catch (const StoreError& e) {
    indexFailure = e;
  }
  // Without a census the message's folder says that its items could not be checked.
  if (!census.counts) {
    if (indexFailure) throw *indexFailure;
    return attachments;
  }
  std::vector<RowId> held = census.counts->Attachments(message.id);
  std::vector<RowId> found;
  for (const AttachmentRecord& attachment : attachments) found.push_back(attachment.id);
  if (!indexFailure && SameRows(found, held)) return attachments;
  // The message's attachments may have been changed in place since the census was read whole.
  if (census.extended) {
    census = CurrentCensus(true);
    if (!census.counts) {
      if (indexFailure) throw *indexFailure;
      return attachments;
    }
    held = census.counts->Attachments(message.id);
    if (!indexFailure && SameRows(found, held)) return attachments;
  }
  attachments = ReadByIds<AttachmentRecord>(
      db_,
      "SELECT position, id, name, type, mime_type, content_id, length(content), embedded_message FROM attachments "
      "NOT INDEXED WHERE id = ?1",
      held, [](const Row& row) { return ReadAttachment(row, 1); });
  NoteIndexDamage(census.version, message.user, DamagedIndexText(path(), "attachments", message.subject.trimmed()));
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

std::optional<AddressBookRecord> PostOffice::SystemAddressBook() {
  std::optional<AddressBookRecord> book;
  db_.Run("SELECT id, CASE WHEN length(CAST(name AS BLOB)) <= ?1 THEN name ELSE substr(name, 1, ?1) END "
          "FROM address_books WHERE is_system = 1 ORDER BY id LIMIT 1",
          {kMaxTextBytes}, [&](const Row& row) { book = AddressBookRecord{row.Int(0), row.Text(1)}; });
  return book;
}

ItemIds PostOffice::Entries(RowId book, RowId user, const QString& listName) {
  const Census<PartCensus> census =
      Current<PartCensus>(entryCensus_, [this] { return PartCensus(db_, "SELECT book, id FROM entries NOT INDEXED"); });
  ItemIds listed = CrossChecked<PartCensus>(
      census, {}, [&] { return Ids("SELECT id FROM entries WHERE book = ?1 ORDER BY position, id", {book}); },
      [&](const PartCensus& entries) {
        const std::span<const RowId> held = entries.Of(book);
        return HeldIds{[held](const std::vector<RowId>& ids) { return SameRows(ids, held); },
                       static_cast<int64_t>(held.size()), [this, held] {
                         return ReadByIds<RowId>(db_, "SELECT position, id FROM entries NOT INDEXED WHERE id = ?1",
                                                 held, [](const Row& row) { return row.Int(1); });
                       },
                       "SELECT 1 FROM entries WHERE id = ?1",
                       [&] {
                         return Ids("SELECT id FROM entries INDEXED BY entries_by_book WHERE book = ?1", {book});
                       }};
      },
      user, listName);
  AddPartsCheck(listed, entryPartsCheck_, kEntryPartTables);
  return listed;
}

EntryRecord PostOffice::Entry(RowId id) {
  std::optional<EntryRecord> entry;
  bool textBeyondBound = false;
  static const std::string sql = "SELECT id, " + BoundedText("display_text") + ", " + BoundedText("name") +
                                 ", photo IS NOT NULL, mailbox_user, " +
                                 ShortTexts::OfEntries().AnyPartTextBeyondBound() + " FROM entries WHERE id = ?1";
  db_.Run(sql.c_str(), {id, kMaxTextBytes}, [&](const Row& row) {
    entry = ReadEntry(row);
    // The entry's own texts are NULL only beyond the bound (or in a damaged row, which the look for
    // the text then does not confirm).
    textBeyondBound = row.IsNull(1) || row.IsNull(2) || row.Int(5) != 0;
  });
  if (!entry) Missing("address-book entry", id);
  if (textBeyondBound) entry->oversized = OversizedTextOf(ShortTexts::OfEntries(), id);
  return *entry;
}

std::optional<EntryRecord> PostOffice::FindSystemEntry(const QString& text) {
  std::optional<EntryRecord> entry;
  // The texts read are within the bound: an entry found is one whose mailbox's user ID, or else
  // whose display text, is the request's.
  db_.Run("SELECT e.id, e.display_text, CASE WHEN length(CAST(e.name AS BLOB)) <= ?2 THEN e.name END, "
          "e.photo IS NOT NULL, e.mailbox_user FROM entries e "
          "JOIN address_books b ON b.id = e.book LEFT JOIN users u ON u.id = e.mailbox_user "
          "WHERE b.is_system = 1 AND (u.user_id = ?1 COLLATE NOCASE OR e.display_text = ?1 COLLATE NOCASE) "
          "ORDER BY u.user_id = ?1 COLLATE NOCASE DESC, e.position, e.id LIMIT 1",
          {text, kMaxTextBytes}, [&](const Row& row) { entry = ReadEntry(row); });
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
