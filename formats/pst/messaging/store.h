// A PST store (MS-PST 2.4): its message store object, folders with their hierarchy, contents
// and associated contents tables, and messages. New stores get every node the format requires
// of a new file (2.7.1): root folder, "Top of Personal Folders", "Deleted Items", the search
// root and spam search folder, the table templates and the name-to-ID map.
//
// Messages are written as they are added; folder counts and the rows added to or changed in
// folder tables wait in memory for Commit, which adds them to the tables in the file and
// commits it. Nothing reaches the file's header before it.
//
// With TIDEMARK_PST_CHECK_HEAPS set (test runs set it), a store that committed checks every
// heap of its file when it closes and stops the process, listing them, if any is laid out
// otherwise than Outlook lays it out.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/mapi/message.h"
#include "formats/pst/ltp/table_context.h"
#include "formats/pst/messaging/messaging_error.h"
#include "formats/pst/messaging/named_properties.h"
#include "formats/pst/ndb/node_database.h"

namespace pst::messaging {

struct FolderInfo {
  ndb::Nid id;
  std::u16string name;
  std::u16string containerClass;
  int32_t contentCount = 0;
  int32_t unreadCount = 0;
  int32_t assocCount = 0;
  bool hasSubfolders = false;
};

class Store {
 public:
  static std::unique_ptr<Store> Create(const std::string& path, ndb::FileFormat format, const std::u16string& displayName,
                                       const std::u16string& password = {}, ndb::NdbOptions options = {});
  // Throws WrongPasswordError when the store has a password and `password` is not it.
  static std::unique_ptr<Store> Open(const std::string& path, bool writable, const std::u16string& password = {},
                                     ndb::NdbOptions options = {});
  ~Store();

  std::u16string DisplayName() const;
  bool HasPassword() const;
  ndb::FileFormat format() const { return db_->header().format; }

  ndb::Nid RootFolder() const { return kRootFolder; }
  ndb::Nid IpmSubtree() const { return ipmSubtree_; }
  ndb::Nid DeletedItems() const { return deletedItems_; }

  FolderInfo Folder(ndb::Nid folder);
  std::vector<FolderInfo> SubFolders(ndb::Nid folder);
  // The same folders' IDs in the same order, kept between calls (and grown as folders are
  // created), so that a walk over the sub-folders one position at a time costs one lookup a
  // step however many there are.
  const std::vector<ndb::Nid>& SubFolderIds(ndb::Nid folder);
  std::optional<ndb::Nid> FindSubFolder(ndb::Nid parent, const std::u16string& name);
  ndb::Nid CreateFolder(ndb::Nid parent, const std::u16string& name, const std::u16string& containerClass);
  // Gives the folder another display name, in its parent's hierarchy table as well.
  void RenameFolder(ndb::Nid folder, const std::u16string& name);

  std::vector<ndb::Nid> Messages(ndb::Nid folder, bool associated = false);
  ndb::Nid AddMessage(ndb::Nid folder, const mapi::Message& message, bool associated = false);
  mapi::Message ReadMessage(ndb::Nid message);
  void UpdateMessage(ndb::Nid message, const mapi::Message& content);
  void DeleteMessage(ndb::Nid message);
  // Deletes the messages added to the folder since the last commit that succeeded (a commit that
  // fails keeps them for the next), so that no commit writes them.
  void DiscardUncommittedMessages(ndb::Nid folder);
  // Adds a copy to a folder of another store (or this one); named properties get that
  // store's IDs.
  ndb::Nid CopyMessage(ndb::Nid message, Store& target, ndb::Nid folder);

  // Bytes the file takes now, for callers that split large exports.
  uint64_t FileSize() const { return db_->FileSize(); }
  void Commit();
  // Everything inconsistent in the file (folder tables reach it at Commit): what the node
  // database's check finds, and heaps laid out otherwise than Outlook lays them out.
  std::vector<std::string> Check();
  ndb::NodeDatabase& database() { return *db_; }
  // The store's name-to-ID map, for callers that hand out IDs of named properties.
  NamedProperties& names() { return names_; }

 private:
  // Rows added, changed and removed since the last commit. The rows themselves stay in the
  // file: a commit adds these to it, writing only the blocks they touch where it can.
  struct TableEdit {
    enum class Kind { Add, Update, Erase } kind;
    uint32_t id = 0;
    ltp::PropertyMap row;
  };
  struct TableState {
    ndb::NidType type;
    std::vector<mapi::PropTag> columns;
    std::vector<TableEdit> edits;
  };
  struct FolderState {
    ndb::Nid parent;
    ltp::PropertyMap props;
    TableState hierarchy{ndb::NidType::HierarchyTable, {}, {}};
    TableState contents{ndb::NidType::ContentsTable, {}, {}};
    TableState assoc{ndb::NidType::AssocContentsTable, {}, {}};
    // The row IDs of the hierarchy table, filled on first use and kept up as rows are added.
    std::optional<std::vector<ndb::Nid>> subFolderIds;
    // The first sub-folder of each display name, filled on first use and kept up as folders are
    // added; a rename fills it again.
    std::optional<std::unordered_map<std::u16string, ndb::Nid>> subFolderNames;
  };
  // The nodes every store has at the same place.
  static constexpr ndb::Nid kMessageStore{0x21};
  static constexpr ndb::Nid kRootFolder{0x122};

  explicit Store(std::unique_ptr<ndb::NodeDatabase> db);
  void LoadStore();
  FolderState& State(ndb::Nid folder);
  // The folder's properties or tables changed: the next commit writes them.
  void MarkDirty(ndb::Nid folder) { dirtyFolders_.insert(folder.value); }
  ltp::PropertyMap ReadProperties(ndb::Nid nid);
  void WriteProperties(ndb::Nid nid, ndb::Nid parent, const ltp::PropertyMap& props);
  void WriteTable(ndb::Nid nid, const ltp::TableContent& table);
  // The table as the file has it with the edits since the last commit.
  ltp::TableContent CurrentTable(ndb::Nid folder, const TableState& table);
  std::vector<ndb::Nid> RowIds(ndb::Nid folder, const TableState& table);
  void CommitChanges();
  void CommitTable(ndb::Nid folder, TableState& table);
  static void AddEdit(TableState& table, TableEdit::Kind kind, ndb::Nid id, ltp::PropertyMap row);
  // Adds, or changes in place, without rewriting the table; false when the edits need that.
  bool EditTableInPlace(ndb::Nid folder, const TableState& table);
  void RefreshHierarchyRow(ndb::Nid folder);
  void ChangeCounts(ndb::Nid folder, const ltp::PropertyMap& message, bool associated, int delta);
  std::u16string Text(const ltp::PropertyMap& props, uint16_t id) const;
  mapi::PropValue TextValue(const std::u16string& text) const;

  std::unique_ptr<ndb::NodeDatabase> db_;
  NamedProperties names_;
  ltp::PropertyMap storeProps_;
  ndb::Nid ipmSubtree_{0x8022}, deletedItems_{0x8062}, searchRoot_{0x8042};
  std::map<uint32_t, FolderState> folders_;
  // Of folders_, those the next commit writes, in the same order.
  std::set<uint32_t> dirtyFolders_;
  // The messages added since the last commit that succeeded, by folder.
  std::map<uint32_t, std::vector<ndb::Nid>> uncommittedMessages_;
  bool committed_ = false;
  bool commitFailed_ = false;  // the last commit failed
  friend class StoreBuilder;
};

}  // namespace pst::messaging
