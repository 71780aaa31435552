/*
 * Reads and edits a PST store's folders and messages, holding folder changes in memory until
 * Commit. Each folder touched gets a FolderState in folders_ with its properties, its three
 * tables' columns and the table edits made since the last commit. Message nodes are written to the
 * node database at once, while their table rows and the folder counts wait as TableEdits and
 * dirty-folder marks. Commit walks dirtyFolders_ and writes each folder's properties and tables,
 * patching a table in place where it can and rewriting it otherwise. Then it saves the name map
 * and commits the database.
 */
#include "formats/pst/messaging/store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/crc32.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/pst/ltp/heap_check.h"
#include "formats/pst/messaging/message_io.h"
#include "formats/pst/messaging/templates.h"
#include "formats/pst/ndb/byte_order.h"

namespace pst::messaging {

using mapi::PropTag;
using mapi::PropType;
using mapi::PropValue;

namespace {
// Set by test runs, so that every file written through a store has its heaps checked when the
// store closes, whichever test or process wrote it.
constexpr char kCheckHeapsOnClose[] = "TIDEMARK_PST_CHECK_HEAPS";
// Bit of the message-flags property that ChangeCounts reads to decide whether a message counts as
// unread.
constexpr int32_t kMsgFlagRead = 0x01;

// Entry IDs of the store's own folders: four flag bytes, the store's record key, the NID.
std::optional<ndb::Nid> NidOfEntryId(const ltp::PropertyMap& props, uint16_t id) {
  // Gives nullopt unless the property holds exactly 24 bytes: 4 flag bytes, 16 for the record key,
  // then the NID. The NID is read little-endian at offset 20.
  auto it = props.find(id);
  if (it == props.end() || !it->second.As<mapi::Bytes>() || it->second.As<mapi::Bytes>()->size() != 24) {
    return std::nullopt;
  }
  return ndb::Nid{common::ReadLe<uint32_t>(it->second.As<mapi::Bytes>()->data() + 20)};
}

// The column list arrives by value and is changed in place. Example: on an ANSI file a
// {DisplayName, Unicode} column becomes {DisplayName, String8}. On a Unicode file every column is
// kept as given.
std::vector<PropTag> ForFormat(std::vector<PropTag> columns, ndb::FileFormat format) {
  for (PropTag& t : columns) {
    if (format == ndb::FileFormat::Ansi && t.type == PropType::Unicode) t.type = PropType::String8;
  }
  return columns;
}

// The password as the store keeps it: the CRC of its Windows-1252 bytes.
uint32_t PasswordCrc(const std::u16string& password) {
  // The CRC is taken over the converted single-byte string, so the same password yields the same
  // value however it was typed as UTF-16.
  const std::string bytes = mapi::Utf16ToCp1252(password);
  return common::RawCrc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A missing property and one that is not Int32 both read as 0. Callers therefore treat absent
// counts as zero, and an absent password as none.
int32_t IntOf(const ltp::PropertyMap& props, uint16_t id) {
  auto it = props.find(id);
  if (it == props.end()) return 0;
  if (const auto* v = it->second.As<int32_t>()) return *v;
  return 0;
}

// A cell is copied only when the property exists with exactly the column's type. A String8 subject
// under a Unicode column is left out rather than converted.
ltp::PropertyMap RowOf(const ltp::PropertyMap& props, const std::vector<PropTag>& columns, ndb::Nid id) {
  ltp::PropertyMap row;
  for (PropTag t : columns) {
    auto it = props.find(t.id);
    if (it != props.end() && it->second.type() == t.type) row[t.id] = it->second;
  }
  // Every row carries its NID as the row ID and version 0. FindRow, EraseRow and RowIds match rows
  // on this cell.
  row[ltp::kRowIdProp] = PropValue::Int32(static_cast<int32_t>(id.value));
  row[ltp::kRowVersionProp] = PropValue::Int32(0);
  return row;
}

ltp::PropertyMap* FindRow(ltp::TableContent& table, ndb::Nid id) {
  for (auto& row : table.rows) {
    auto it = row.find(ltp::kRowIdProp);
    // The row ID is stored as Int32, so it is cast back to uint32_t before comparing. NIDs with
    // the high bit set then still match.
    if (it != row.end() && it->second.As<int32_t>() && static_cast<uint32_t>(*it->second.As<int32_t>()) == id.value) {
      return &row;
    }
  }
  return nullptr;
}

void EraseRow(ltp::TableContent& table, ndb::Nid id) {
  // Removes every row with this ID, not only the first.
  std::erase_if(table.rows, [&](const ltp::PropertyMap& row) {
    auto it = row.find(ltp::kRowIdProp);
    return it != row.end() && it->second.As<int32_t>() && static_cast<uint32_t>(*it->second.As<int32_t>()) == id.value;
  });
}
}  // namespace

Store::Store(std::unique_ptr<ndb::NodeDatabase> db) : db_(std::move(db)) {}
Store::~Store() {
  // The heap check runs only when the variable is set to a non-empty value, the store committed at
  // least once, and the last commit did not fail.
  const char* check = std::getenv(kCheckHeapsOnClose);
  // After a failed commit the file is as last committed and what is in memory cannot be read
  // back through it.
  if (!committed_ || commitFailed_ || !check || !*check) return;
  const std::vector<std::string> problems = ltp::CheckHeapLayouts(*db_);
  if (problems.empty()) return;
  std::fprintf(stderr, "%s: heaps that other readers cannot follow:\n", db_->path().c_str());
  for (const std::string& problem : problems) std::fprintf(stderr, "  %s\n", problem.c_str());
  // Aborts rather than throwing, since this runs in a destructor. The listed problems go to stderr
  // first.
  std::abort();
}

std::unique_ptr<Store> Store::Open(const std::string& path, bool writable, const std::u16string& password,
                                   ndb::NdbOptions options) {
  std::unique_ptr<Store> store(new Store(ndb::NodeDatabase::Open(path, writable, options)));
  // LoadStore must run before the password check because the stored CRC comes from storeProps_.
  store->LoadStore();
  const uint32_t stored = static_cast<uint32_t>(IntOf(store->storeProps_, mapi::id::kPstPassword));
  // A stored value of 0 means no password, so any password, empty or not, opens such a store.
  if (stored != 0 && stored != PasswordCrc(password)) throw WrongPasswordError("The password of the store is wrong.");
  return store;
}

void Store::LoadStore() {
  storeProps_ = ReadProperties(kMessageStore);
  // Each folder NID falls back to the member's initial value when the entry ID is missing or
  // malformed.
  ipmSubtree_ = NidOfEntryId(storeProps_, mapi::id::kIpmSubtreeEntryId).value_or(ipmSubtree_);
  deletedItems_ = NidOfEntryId(storeProps_, mapi::id::kIpmWastebasketEntryId).value_or(deletedItems_);
  searchRoot_ = NidOfEntryId(storeProps_, mapi::id::kFinderEntryId).value_or(searchRoot_);
  names_.Load(*db_);
}

std::u16string Store::DisplayName() const { return Text(storeProps_, mapi::id::kDisplayName); }
bool Store::HasPassword() const { return IntOf(storeProps_, mapi::id::kPstPassword) != 0; }

std::u16string Store::Text(const ltp::PropertyMap& props, uint16_t id) const {
  auto it = props.find(id);
  if (it == props.end()) return {};
  std::u16string text;
  if (const auto* u = it->second.As<std::u16string>()) text = *u;
  if (const auto* a = it->second.As<std::string>()) text = mapi::Cp1252ToUtf16(*a);
  // Some writers store the terminator with the text.
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

PropValue Store::TextValue(const std::u16string& text) const {
  // The file's format picks the property type, so names written here match what ForFormat gave the
  // table columns.
  return format() == ndb::FileFormat::Unicode ? PropValue::Unicode(text) : PropValue::String8(mapi::Utf16ToCp1252(text));
}

ltp::PropertyMap Store::ReadProperties(ndb::Nid nid) {
  const auto node = db_->FindNode(nid);
  if (!node) throw MessagingError("The store has no object " + ndb::Hex(nid.value) + ".");
  // Throws when the node is missing, so callers never see an empty map for an unknown NID.
  return ltp::ReadPropertyContext(*db_, ltp::NodeData::Read(*db_, node->data, node->sub));
}

void Store::WriteProperties(ndb::Nid nid, ndb::Nid parent, const ltp::PropertyMap& props) {
  ltp::SubnodeBuilder subnodes;
  const auto heap = ltp::WritePropertyContext(*db_, props, subnodes);
  // Table nodes are written with an empty parent NID, unlike property nodes, which record their
  // folder.
  db_->PutNode({nid, db_->WriteStreamBlocks(heap), db_->WriteSubnodes(subnodes.Sorted()), parent});
}

void Store::WriteTable(ndb::Nid nid, const ltp::TableContent& table) {
  ltp::SubnodeBuilder subnodes;
  const auto heap = ltp::WriteTableContext(*db_, table, subnodes);
  db_->PutNode({nid, db_->WriteStreamBlocks(heap), db_->WriteSubnodes(subnodes.Sorted()), ndb::Nid{}});
}

void Store::AddEdit(TableState& table, TableEdit::Kind kind, ndb::Nid id, ltp::PropertyMap row) {
  // An Update for an ID that already has a pending edit folds into it instead of adding a second
  // edit. Example: an Add followed by an Update leaves a single Add that carries the new row. An
  // Erase followed by an Update drops the update. With no earlier edit, the Update is appended.
  if (kind == TableEdit::Kind::Update) {
    // A row added or changed since the last commit takes the newer cells where it is.
    for (auto it = table.edits.rbegin(); it != table.edits.rend(); ++it) {
      if (it->id != id.value) continue;
      if (it->kind != TableEdit::Kind::Erase) it->row = std::move(row);
      return;
    }
  }
  table.edits.push_back({kind, id.value, std::move(row)});
}

ltp::TableContent Store::CurrentTable(ndb::Nid folder, const TableState& table) {
  const auto node = db_->FindNode(folder.WithType(table.type));
  // A folder whose table node does not exist yet, such as one just created, starts from an empty
  // table with the cached columns.
  ltp::TableContent content = node ? ltp::ReadTableContext(*db_, ltp::NodeData::Read(*db_, node->data, node->sub))
                                   : ltp::TableContent{table.columns, {}};
  // Edits are replayed in the order they were made, so an Erase followed by an Add, as
  // UpdateMessage queues them, ends with the new row present.
  for (const TableEdit& edit : table.edits) {
    switch (edit.kind) {
      case TableEdit::Kind::Add: content.rows.push_back(edit.row); break;
      case TableEdit::Kind::Update:
        if (ltp::PropertyMap* row = FindRow(content, ndb::Nid{edit.id})) *row = edit.row;
        break;
      case TableEdit::Kind::Erase: EraseRow(content, ndb::Nid{edit.id}); break;
    }
  }
  return content;
}

std::vector<ndb::Nid> Store::RowIds(ndb::Nid folder, const TableState& table) {
  std::vector<ndb::Nid> out;
  for (const auto& row : CurrentTable(folder, table).rows) {
    auto it = row.find(ltp::kRowIdProp);
    if (it != row.end() && it->second.As<int32_t>()) out.push_back(ndb::Nid{static_cast<uint32_t>(*it->second.As<int32_t>())});
  }
  return out;
}

void Store::CommitTable(ndb::Nid folder, TableState& table) {
  const ndb::Nid nid = folder.WithType(table.type);
  // A table with no edits is skipped only if its node exists. A new folder's empty tables are
  // therefore still written on its first commit.
  if (table.edits.empty() && db_->FindNode(nid)) return;
  // The edits are cleared only after the write returns. If the write throws, they stay queued and
  // the next commit retries them.
  if (!EditTableInPlace(folder, table)) WriteTable(nid, CurrentTable(folder, table));
  table.edits.clear();
}

bool Store::EditTableInPlace(ndb::Nid folder, const TableState& table) {
  const auto node = db_->FindNode(folder.WithType(table.type));
  // Answers false for a missing node so that CommitTable writes the whole table.
  if (!node || table.edits.empty()) return false;
  ltp::TableEditor editor(*db_, *node);
  std::optional<uint32_t> firstAdded, lastAdded;
  size_t added = 0;
  for (const TableEdit& edit : table.edits) {
    // The first loop only checks the edits, so nothing is written unless every edit can be
    // applied. Any Erase forces a full rewrite.
    if (edit.kind == TableEdit::Kind::Erase) return false;
    if (edit.kind == TableEdit::Kind::Update && !editor.CanUpdate()) return false;
    if (edit.kind != TableEdit::Kind::Add) continue;
    // Added rows must come in strictly increasing ID order. Adds of 0x24 then 0x44 pass, but 0x44
    // then 0x24 forces a rewrite.
    if (lastAdded && edit.id <= *lastAdded) return false;
    if (!firstAdded) firstAdded = edit.id;
    lastAdded = edit.id;
    ++added;
  }
  // The editor is given the first added ID and how many rows are added, and decides whether
  // appending fits.
  if (firstAdded && !editor.CanAppend(*firstAdded, added)) return false;
  for (const TableEdit& edit : table.edits) {
    if (edit.kind == TableEdit::Kind::Add) {
      editor.AppendRow(edit.row);
    } else {
      editor.UpdateRow(edit.row);
    }
  }
  // The editor's changes are finished here. CommitTable skips the full rewrite only when this path
  // returns true.
  editor.Finish();
  return true;
}

Store::FolderState& Store::State(ndb::Nid folder) {
  auto it = folders_.find(folder.value);
  if (it != folders_.end()) return it->second;
  const auto node = db_->FindNode(folder);
  // Fails for a missing node and for any NID whose type is not a normal or search folder. A
  // message NID therefore never gets a FolderState.
  if (!node || (folder.Type() != ndb::NidType::NormalFolder && folder.Type() != ndb::NidType::SearchFolder)) {
    throw MessagingError("The store has no folder " + ndb::Hex(folder.value) + ".");
  }
  FolderState state;
  state.parent = node->parent;
  state.props = ltp::ReadPropertyContext(*db_, ltp::NodeData::Read(*db_, node->data, node->sub));
  auto loadColumns = [&](TableState& table, const std::vector<PropTag>& columns) {
    const auto tableNode = db_->FindNode(folder.WithType(table.type));
    // An existing table keeps the columns stored in the file. Only a missing table gets the
    // template's columns, adjusted to the file's format.
    table.columns = tableNode ? ltp::TableEditor(*db_, *tableNode).Columns() : ForFormat(columns, format());
  };
  loadColumns(state.hierarchy, templates::HierarchyColumns());
  loadColumns(state.contents, templates::ContentsColumns());
  loadColumns(state.assoc, templates::AssocContentsColumns());
  // folders_ is a std::map, so references returned here stay valid while other folders are added
  // later.
  return folders_.emplace(folder.value, std::move(state)).first->second;
}

FolderInfo Store::Folder(ndb::Nid folder) {
  const FolderState& state = State(folder);
  FolderInfo info;
  info.id = folder;
  info.name = Text(state.props, mapi::id::kDisplayName);
  info.containerClass = Text(state.props, mapi::id::kContainerClass);
  info.contentCount = IntOf(state.props, mapi::id::kContentCount);
  info.unreadCount = IntOf(state.props, mapi::id::kContentUnreadCount);
  info.assocCount = IntOf(state.props, mapi::id::kAssocContentCount);
  auto sub = state.props.find(mapi::id::kSubfolders);
  // Reads true only when the property exists, is Boolean and holds true.
  info.hasSubfolders = sub != state.props.end() && sub->second.As<bool>() && *sub->second.As<bool>();
  return info;
}

std::vector<FolderInfo> Store::SubFolders(ndb::Nid folder) {
  std::vector<FolderInfo> out;
  for (ndb::Nid id : SubFolderIds(folder)) out.push_back(Folder(id));
  return out;
}

const std::vector<ndb::Nid>& Store::SubFolderIds(ndb::Nid folder) {
  FolderState& state = State(folder);
  // The list is built once from the table as edited. CreateFolder appends to it afterwards, so it
  // stays current without being rebuilt.
  if (!state.subFolderIds) state.subFolderIds = RowIds(folder, state.hierarchy);
  return *state.subFolderIds;
}

std::optional<ndb::Nid> Store::FindSubFolder(ndb::Nid parent, const std::u16string& name) {
  FolderState& state = State(parent);
  if (!state.subFolderNames) {
    std::unordered_map<std::u16string, ndb::Nid> names;
    // try_emplace keeps the first folder seen for each name. With two sub-folders named u"Mail",
    // the one whose row comes first wins.
    for (ndb::Nid id : SubFolderIds(parent)) names.try_emplace(Text(State(id).props, mapi::id::kDisplayName), id);
    state.subFolderNames = std::move(names);
  }
  const auto found = state.subFolderNames->find(name);
  if (found == state.subFolderNames->end()) return std::nullopt;
  return found->second;
}

ndb::Nid Store::CreateFolder(ndb::Nid parent, const std::u16string& name, const std::u16string& containerClass) {
  // Called first so that a parent that is missing or not a folder throws before a NID is
  // allocated.
  State(parent);
  const ndb::Nid nid = db_->AllocateNid(ndb::NidType::NormalFolder);
  FolderState state;
  state.parent = parent;
  state.props[mapi::id::kDisplayName] = TextValue(name);
  state.props[mapi::id::kContentCount] = PropValue::Int32(0);
  state.props[mapi::id::kContentUnreadCount] = PropValue::Int32(0);
  state.props[mapi::id::kSubfolders] = PropValue::Boolean(false);
  if (!containerClass.empty()) state.props[mapi::id::kContainerClass] = TextValue(containerClass);
  state.hierarchy.columns = ForFormat(templates::HierarchyColumns(), format());
  state.contents.columns = ForFormat(templates::ContentsColumns(), format());
  state.assoc.columns = ForFormat(templates::AssocContentsColumns(), format());
  // The row follows the parent's hierarchy columns, which may come from the file rather than the
  // template.
  ltp::PropertyMap row = RowOf(state.props, State(parent).hierarchy.columns, nid);
  // Reading the name back through Text makes the cached key match what a rebuild would find. On an
  // ANSI file this is the name after its Windows-1252 round trip.
  const std::u16string storedName = Text(state.props, mapi::id::kDisplayName);
  folders_.emplace(nid.value, std::move(state));
  MarkDirty(nid);
  FolderState& parentState = State(parent);
  AddEdit(parentState.hierarchy, TableEdit::Kind::Add, nid, std::move(row));
  // Each cache is extended only if it has been built. One not yet built will pick the new folder
  // up from the table edits.
  if (parentState.subFolderIds) parentState.subFolderIds->push_back(nid);
  if (parentState.subFolderNames) parentState.subFolderNames->try_emplace(storedName, nid);
  parentState.props[mapi::id::kSubfolders] = PropValue::Boolean(true);
  MarkDirty(parent);
  // The parent's counts and subfolder flag changed, so its own row in the grandparent's table is
  // refreshed as well.
  RefreshHierarchyRow(parent);
  return nid;
}

void Store::RenameFolder(ndb::Nid folder, const std::u16string& name) {
  FolderState& state = State(folder);
  state.props[mapi::id::kDisplayName] = TextValue(name);
  MarkDirty(folder);
  // A folder that is its own parent has no row to update. For any other folder the parent's name
  // cache is dropped, and FindSubFolder rebuilds it.
  if (state.parent != folder) State(state.parent).subFolderNames.reset();
  RefreshHierarchyRow(folder);
}

void Store::RefreshHierarchyRow(ndb::Nid folder) {
  FolderState& state = State(folder);
  // A folder recorded as its own parent has no row in any hierarchy table, so nothing is queued.
  if (state.parent == folder) return;
  FolderState& parentState = State(state.parent);
  AddEdit(parentState.hierarchy, TableEdit::Kind::Update, folder, RowOf(state.props, parentState.hierarchy.columns, folder));
  MarkDirty(state.parent);
}

void Store::ChangeCounts(ndb::Nid folder, const ltp::PropertyMap& message, bool associated, int delta) {
  FolderState& state = State(folder);
  auto bump = [&](uint16_t id) { state.props[id] = PropValue::Int32(IntOf(state.props, id) + delta); };
  if (associated) {
    bump(mapi::id::kAssocContentCount);
  } else {
    bump(mapi::id::kContentCount);
    // A message counts toward unread only while its read flag is clear. Associated messages change
    // only the associated count.
    if (!(IntOf(message, mapi::id::kMessageFlags) & kMsgFlagRead)) bump(mapi::id::kContentUnreadCount);
  }
  MarkDirty(folder);
  // The new counts reach the parent's hierarchy row through an Update edit.
  RefreshHierarchyRow(folder);
}

std::vector<ndb::Nid> Store::Messages(ndb::Nid folder, bool associated) {
  FolderState& state = State(folder);
  return RowIds(folder, associated ? state.assoc : state.contents);
}

ndb::Nid Store::AddMessage(ndb::Nid folder, const mapi::Message& message, bool associated) {
  FolderState& state = State(folder);
  const ndb::Nid nid = db_->AllocateNid(associated ? ndb::NidType::AssocMessage : ndb::NidType::NormalMessage);
  ltp::PropertyMap props = ToStoreProperties(message.props, names_, format());
  const WrittenNode node = WriteMessage(*db_, names_, message, props);
  // The message node is written now. Its table row and the folder counts wait for Commit.
  db_->PutNode({nid, node.data, node.sub, folder});
  TableState& table = associated ? state.assoc : state.contents;
  AddEdit(table, TableEdit::Kind::Add, nid, RowOf(props, table.columns, nid));
  ChangeCounts(folder, props, associated, +1);
  // Recorded so that DiscardUncommittedMessages can remove it if no commit succeeds first.
  uncommittedMessages_[folder.value].push_back(nid);
  return nid;
}

mapi::Message Store::ReadMessage(ndb::Nid message) {
  const auto node = db_->FindNode(message);
  if (!node) throw MessagingError("The store has no message " + ndb::Hex(message.value) + ".");
  return messaging::ReadMessage(*db_, names_, node->data, node->sub);
}

void Store::UpdateMessage(ndb::Nid message, const mapi::Message& content) {
  const auto node = db_->FindNode(message);
  if (!node) throw MessagingError("The store has no message " + ndb::Hex(message.value) + ".");
  const bool associated = message.Type() == ndb::NidType::AssocMessage;
  // The old properties are read before the node is overwritten, because ChangeCounts needs the old
  // flags.
  const ltp::PropertyMap oldProps = ReadProperties(message);
  ltp::PropertyMap props = ToStoreProperties(content.props, names_, format());
  const WrittenNode written = WriteMessage(*db_, names_, content, props);
  db_->PutNode({message, written.data, written.sub, node->parent});
  FolderState& state = State(node->parent);
  TableState& table = associated ? state.assoc : state.contents;
  // Queued as an Erase and an Add rather than an Update, so the next commit rewrites this table.
  AddEdit(table, TableEdit::Kind::Erase, message, {});
  AddEdit(table, TableEdit::Kind::Add, message, RowOf(props, table.columns, message));
  // Old counts are taken off and new ones added. Example: an unread message saved as read leaves
  // the content count unchanged and lowers unread by one.
  ChangeCounts(node->parent, oldProps, associated, -1);
  ChangeCounts(node->parent, props, associated, +1);
}

void Store::DeleteMessage(ndb::Nid message) {
  const auto node = db_->FindNode(message);
  if (!node) throw MessagingError("The store has no message " + ndb::Hex(message.value) + ".");
  const bool associated = message.Type() == ndb::NidType::AssocMessage;
  const ltp::PropertyMap oldProps = ReadProperties(message);
  FolderState& state = State(node->parent);
  // The row erase is queued before the node goes, and counts are taken from properties read
  // beforehand.
  AddEdit(associated ? state.assoc : state.contents, TableEdit::Kind::Erase, message, {});
  db_->RemoveNode(message);
  ChangeCounts(node->parent, oldProps, associated, -1);
}

void Store::DiscardUncommittedMessages(ndb::Nid folder) {
  const auto added = uncommittedMessages_.find(folder.value);
  if (added == uncommittedMessages_.end()) return;
  for (ndb::Nid message : added->second) {
    // One deleted since is gone already.
    if (db_->FindNode(message)) DeleteMessage(message);
  }
  uncommittedMessages_.erase(added);
}

ndb::Nid Store::CopyMessage(ndb::Nid message, Store& target, ndb::Nid folder) {
  // The message goes through ReadMessage and the target's AddMessage, which converts properties
  // with the target's name map.
  return target.AddMessage(folder, ReadMessage(message), message.Type() == ndb::NidType::AssocMessage);
}

void Store::Commit() {
  try {
    // A failed commit is flagged and the exception rethrown. The uncommitted-message list
    // survives, so a later discard still finds those messages.
    CommitChanges();
  } catch (const std::exception&) {
    commitFailed_ = true;
    throw;
  }
  // Reached only when CommitChanges returned, so the flag and list are reset only after success.
  commitFailed_ = false;
  uncommittedMessages_.clear();
}

void Store::CommitChanges() {
  while (!dirtyFolders_.empty()) {
    // Takes the lowest dirty NID each time and erases it only once its writes are done. A throw
    // leaves that folder and the rest dirty for the next commit.
    const ndb::Nid folder{*dirtyFolders_.begin()};
    FolderState& state = folders_.at(folder.value);
    WriteProperties(folder, state.parent, state.props);
    CommitTable(folder, state.hierarchy);
    CommitTable(folder, state.contents);
    CommitTable(folder, state.assoc);
    dirtyFolders_.erase(dirtyFolders_.begin());
  }
  // The name map is saved after the folders, and the database commit comes last. committed_
  // becomes true only if every step succeeded.
  names_.Save(*db_);
  db_->Commit();
  committed_ = true;
}

// Checks the file as last written, so table edits not yet committed are not checked.
std::vector<std::string> Store::Check() { return ltp::CheckFile(*db_); }

}  // namespace pst::messaging
