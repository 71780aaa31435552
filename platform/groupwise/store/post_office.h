// Read access to one post office file. Opened read-only: reading a store never changes it.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/groupwise/store/database.h"
#include "platform/groupwise/store/folder_placement.h"
#include "platform/groupwise/store/item_census.h"
#include "platform/groupwise/store/part_census.h"
#include "platform/groupwise/store/part_tables_check.h"
#include "platform/groupwise/store/records.h"
#include "platform/groupwise/store/short_texts.h"

namespace groupwise::store {

// The most bytes a store reads of a name, subject, address or other short text: far more than any
// real item has, so that a hostile file cannot make a reader hold hundreds of megabytes of one
// field. Bodies and attachments are content and are bounded where they are written. Bytes, as
// SQLite counts a text's characters only up to a NUL character it may hold.
constexpr int64_t kMaxTextBytes = 65536;

// The ids of a folder's items; when they could not all be checked against the post office file,
// or may lack some of their parts, a text that says so and why (empty when the ids are every item
// the folder holds, each whole).
struct ItemIds {
  std::vector<RowId> ids;
  QString unchecked;
  // What a check of the file that runs while the items are read finds they may lack, in the same
  // form; asked once they have been read, it waits for the check to end. Empty when nothing runs.
  std::function<QString()> foundLater;
};

class PostOffice {
 public:
  // Opens the file and checks that it is a post office of our layout, its tables and their
  // columns included, without views, triggers or virtual tables; raises StoreError with a text
  // naming the file and the reason (missing, locked, damaged, of another kind). Reads nothing
  // whose size grows with the file: the folder tree is read when first needed, and damage is
  // looked for in what is read.
  static std::shared_ptr<PostOffice> Open(const QString& path);

  explicit PostOffice(const QString& path);
  const QString& path() const { return db_.path(); }

  std::optional<UserRecord> FindUser(const QString& userId);
  std::optional<UserRecord> User(RowId id);
  std::vector<UserRecord> Users();
  bool MayProxy(RowId owner, RowId grantee);
  // The damage found in the file so far and what was done about it in the user's mailbox, one
  // note each; empty for a sound file.
  QStringList DamageNotes(RowId user);

  // The folder tree comes from the folders' table, read whole when first needed and again once
  // another program has changed the file. Folders without a place in their tree are placed under
  // the top folder, and noted; a tree nested deeper than readers go raises StoreError. A folder
  // name longer than kMaxTextBytes is read as its start. A folder whose row can be read only as far
  // as its place in the tree is shown under a name that says so, as a folder of the user's own, and
  // its list of items says why.
  std::optional<FolderRecord> RootFolder(RowId user);
  std::optional<FolderRecord> Folder(RowId id);
  // The sub-folders, with the folders placed under a top folder after its own.
  std::vector<RowId> ChildFolders(RowId folder);

  // A folder's messages come through the messages' indexes, checked against a census of the
  // messages' and attachments' tables made when first needed (and extended by the rows another
  // program adds to the file). Where the two disagree the index is damaged: the folder is read from
  // the table, and the damage noted. Without a census the ids say why they are unchecked: neither
  // the folder's messages nor their attachments could be checked. A list of items whose recipients
  // or categories may have been lost in a damaged table (found by SQLite's check of those tables,
  // started when a list is first read and asked by foundLater) says so. Messages that name a folder
  // the file does not hold would be in no folder's list: the user's first folder of the Mailbox
  // type shows them after its own, and says so (the outgoing ones the first Sent Items folder, as
  // the Mailbox leaves them to it).
  ItemIds FolderMessages(const FolderRecord& folder);
  // What a Sent Items folder shows: its own messages and the user's outgoing items that stay in
  // the mailbox (which the mailbox listing leaves to this folder).
  ItemIds SentItemsMessages(const FolderRecord& sentItems);
  ItemIds TrashMessages(const UserRecord& user);
  // A message of the user's folders or trash with that item ID, as its own row holds it: where the
  // index of item IDs leads to another row it is damaged; the message is looked for in the table
  // alone, and the damage noted.
  std::optional<RowId> FindMessage(RowId user, const QString& itemId);
  // A message with a text field beyond kMaxTextBytes is read without that field, and notes the
  // first such field (its own, or its recipients', attachments' or categories'). Its attachments
  // are looked at by the census's ids, around their index.
  MessageRecord Message(RowId id);
  QByteArray RawMime(RowId message);
  std::vector<RecipientRecord> Recipients(RowId message);
  // The message's attachments through their index, checked against the census as a folder's
  // messages are; where they disagree they are read from the table by the census's ids.
  std::vector<AttachmentRecord> Attachments(const MessageRecord& message);
  QByteArray AttachmentContent(RowId attachment);
  QStringList MessageCategories(RowId message);
  DocumentRecord Document(RowId id);
  QByteArray DocumentContent(RowId id);

  std::optional<AddressBookRecord> SystemAddressBook();
  // The book's entries through their index, checked against a census of the entries' table made
  // when first needed (and again once another program has changed the file); where the two
  // disagree the entries are read from the table by the census's ids, and the damage is noted for
  // the user under the list's name. Without a census the ids say why they are unchecked; entries
  // whose fields or categories may have been lost in a damaged table say so, as messages do.
  ItemIds Entries(RowId book, RowId user, const QString& listName);
  // An entry with a text field beyond kMaxTextBytes (its note, the "Comments" field's value, beyond
  // kMaxContentBytes) is read without its texts, and notes the first such field (its own, or its
  // fields' or categories').
  EntryRecord Entry(RowId id);
  // The system address-book entry whose mailbox's user ID is the text, or else whose display text
  // is (letter case aside).
  std::optional<EntryRecord> FindSystemEntry(const QString& text);
  std::vector<FieldRecord> Fields(RowId entry);
  QStringList EntryCategories(RowId entry);
  QByteArray Photo(RowId entry);

 private:
  // A census for the file as it was when it was made; without counts, why it could not be made.
  template <typename Counts>
  struct Census {
    std::shared_ptr<const Counts> counts;
    QString failure;
    int64_t version = 0;
    // Made from an older census and the rows added since, not from the whole tables.
    bool extended = false;
  };
  // What a census holds of one list: whether ids found through an index are its rows, how many
  // it holds, and the list read from the table alone.
  struct HeldIds {
    std::function<bool(const std::vector<RowId>&)> agrees;
    int64_t count;
    std::function<std::vector<RowId>()> fromTable;
    const char* rowById;  // a statement that finds a row of the table by its id
    // The ids the index lists, read from the index alone: a row it leads to that the table lost
    // fails any look-up that reads the rows.
    std::function<std::vector<RowId>()> listed;
  };
  // A list of messages through an index, and the same list from the table alone.
  struct ItemLookUp {
    const char* indexed;
    const char* unindexed;
    const char* indexOnly;  // the ids the index holds for the list, without the rows
    // Whether the row of an id the index holds is the list's (what the index cannot say); nullptr
    // where the index alone cannot list the items.
    const char* rowTest;
  };

  std::vector<RowId> Ids(const char* sql, const std::vector<SqlValue>& params);
  QStringList Names(const char* sql, RowId owner);
  [[noreturn]] void Missing(const char* what, RowId id);
  // The first text of the record beyond kMaxTextBytes; partIds holds the ids of the parts found
  // by their ids (ShortTexts::Rows::byIds).
  std::optional<OversizedText> OversizedTextOf(const ShortTexts& texts, RowId record,
                                               const std::vector<SqlValue>& partIds = {});
  // The ids of the message's attachments as a JSON array: the census's, read around the index
  // that damage can make fail or mislead; without a census, what the index finds.
  QString AttachmentIdsOf(RowId message);
  std::shared_ptr<const FolderPlacement> Placement();
  // The census kept when the file has not changed since, else a new one; a census that failed
  // for a reason that may pass (a lock) is not kept.
  template <typename Counts>
  Census<Counts> Current(std::optional<Census<Counts>>& kept, const std::function<Counts()>& make);
  // The census kept, extended by the rows added since when the file has changed; with whole,
  // one made from the whole tables.
  Census<ItemCensus> CurrentCensus(bool whole = false);
  // The messages that name a folder the file does not hold, after the list's own, when the folder
  // is the first of its type in its mailbox; the list says so.
  void AddHomelessMessages(ItemIds& items, const FolderRecord& folder);
  // A message that names a folder the file does not hold.
  struct HomelessMessage {
    RowId id;
    RowId user;
    bool outgoing;
    int64_t position;
  };
  // Every such message of the file, in the order of their positions, found once for each census:
  // through the index of the folders the census has messages in and the tree lacks, each checked
  // against the census.
  struct Homeless {
    std::vector<HomelessMessage> messages;
    QString failure;  // why they could not be read
    int64_t version = 0;
  };
  std::shared_ptr<const Homeless> HomelessOf(const Census<ItemCensus>& census, const FolderPlacement& placement);
  // SQLite's check of the tables that hold the items' parts reads every page they hold: it runs
  // beside the reads, once per opening (another program's change to the file is no damage), again
  // only after a failure that may pass.
  void AddPartsCheck(ItemIds& items, std::shared_ptr<PartTablesCheck>& check, std::span<const PartTable> tables);
  // The note on an index that did not agree with its table, unless the file changed since the
  // census (another program's change is no damage).
  void NoteIndexDamage(int64_t censusVersion, RowId user, const QString& note);
  // The ids found through the index when the census holds the same rows, else the table's, with
  // the damage noted under the list's name; without a census, the index's with why they are
  // unchecked. A list neither path can read raises the index's failure.
  // An extended census that does not agree is made again from the whole tables (wholeCensus)
  // before the index is taken for damaged: rows may have been changed in place since. Rows the
  // index lists that the table has lost (its pages damaged) cannot be read: the list says how many.
  template <typename Counts>
  ItemIds CrossChecked(Census<Counts> census, const std::function<Census<Counts>()>& wholeCensus,
                       const std::function<std::vector<RowId>()>& throughIndex,
                       const std::function<HeldIds(const Counts&)>& heldOf, RowId user, const QString& listName);
  // Attachments of the items that the attachments' index lists and the table has lost: the list
  // says how many.
  void CountLostAttachments(ItemIds& items, const ItemCensus& census);
  // The user's folders of the type, in the order of their positions; a folder whose row cannot be
  // read as far as its type is of none.
  std::vector<RowId> FoldersOfType(RowId user, int32_t type);
  // The list's ids through its index; where a page of the table fails the look-up, the index
  // alone lists them and each row is tested on its own: those on the page stay in the list, to fail
  // as items when read, and the others are read.
  std::vector<RowId> ThroughIndex(const ItemLookUp& lookUp, const std::vector<SqlValue>& params);
  // A folder's or trash's messages, cross-checked against the messages' census.
  ItemIds Checked(const ItemLookUp& lookUp, const std::vector<SqlValue>& params,
                  const std::function<ItemTally(const ItemCensus&)>& held, RowId user, const QString& listName);

  Database db_;
  std::mutex mutex_;  // guards what follows
  std::shared_ptr<const FolderPlacement> placement_;
  int64_t placementVersion_ = 0;
  std::optional<Census<ItemCensus>> census_;
  std::optional<Census<PartCensus>> entryCensus_;
  std::shared_ptr<const Homeless> homeless_;
  std::shared_ptr<PartTablesCheck> messagePartsCheck_;
  std::shared_ptr<PartTablesCheck> entryPartsCheck_;
  std::unordered_map<RowId, QStringList> indexNotes_;  // by user
};

}  // namespace groupwise::store
