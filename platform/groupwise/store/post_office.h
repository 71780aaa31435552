// Read access to one post office file. Opened read-only: reading a store never changes it.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/groupwise/store/database.h"
#include "platform/groupwise/store/folder_placement.h"
#include "platform/groupwise/store/records.h"

namespace groupwise::store {

// The most characters a store reads of a name, subject, address or other short text: far more
// than any real item has, so that a hostile file cannot make a reader hold hundreds of megabytes
// of one field. Bodies and attachments are content and are bounded where they are written.
constexpr int64_t kMaxTextLength = 65536;

class PostOffice {
 public:
  // Opens the file and checks that it is a post office of our layout, its tables and their
  // columns included, without views, triggers or virtual tables; raises StoreError with a text
  // naming the file and the reason (missing, locked, damaged, of another kind). A file whose
  // structure SQLite finds damaged, and folders without a place in their tree, are read as far
  // as they can be, and noted.
  static std::shared_ptr<PostOffice> Open(const QString& path);

  explicit PostOffice(const QString& path);
  const QString& path() const { return db_.path(); }

  std::optional<UserRecord> FindUser(const QString& userId);
  std::optional<UserRecord> User(RowId id);
  std::vector<UserRecord> Users();
  bool MayProxy(RowId owner, RowId grantee);
  // The damage found in the file when it was opened and what was done about it in the user's
  // mailbox, one note each; empty for a sound file.
  QStringList DamageNotes(RowId user) const;

  // A folder name longer than kMaxTextLength is read as its start.
  std::optional<FolderRecord> RootFolder(RowId user);
  std::optional<FolderRecord> Folder(RowId id);
  // The sub-folders, with the folders placed under a top folder after its own.
  std::vector<RowId> ChildFolders(RowId folder);

  std::vector<RowId> FolderMessages(RowId folder);
  // What a Sent Items folder shows: its own messages and the user's outgoing items that stay in
  // the mailbox (which the mailbox listing leaves to this folder).
  std::vector<RowId> SentItemsMessages(const FolderRecord& sentItems);
  std::vector<RowId> TrashMessages(RowId user);
  // A message of the user's folders or trash with that item ID.
  std::optional<RowId> FindMessage(RowId user, const QString& itemId);
  // A message with a text field beyond kMaxTextLength is read without its text fields, and notes
  // the first such field (its own, or its recipients', attachments' or categories').
  MessageRecord Message(RowId id);
  QByteArray RawMime(RowId message);
  std::vector<RecipientRecord> Recipients(RowId message);
  std::vector<AttachmentRecord> Attachments(RowId message);
  QByteArray AttachmentContent(RowId attachment);
  QStringList MessageCategories(RowId message);
  DocumentRecord Document(RowId id);
  QByteArray DocumentContent(RowId id);

  std::optional<RowId> SystemAddressBook();
  std::vector<RowId> Entries(RowId book);
  EntryRecord Entry(RowId id);
  // The system address-book entry whose display text is the text (letter case aside).
  std::optional<EntryRecord> FindSystemEntry(const QString& displayText);
  std::vector<FieldRecord> Fields(RowId entry);
  QStringList EntryCategories(RowId entry);
  QByteArray Photo(RowId entry);

 private:
  std::vector<RowId> Ids(const char* sql, const std::vector<SqlValue>& params);
  QStringList Names(const char* sql, RowId owner);
  [[noreturn]] void Missing(const char* what, RowId id);
  std::optional<OversizedText> OversizedTextOf(RowId message);

  Database db_;
  QString damage_;  // what SQLite's check of the file found
  std::optional<FolderPlacement> placement_;
};

}  // namespace groupwise::store
