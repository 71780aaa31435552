// A new store with every node the format requires of a new file, laid out as Outlook lays
// out its own new files.
#include <random>

#include "common/crc32.h"
#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/pst/messaging/store.h"
#include "formats/pst/messaging/templates.h"
#include "formats/pst/ndb/byte_order.h"

namespace pst::messaging {

using mapi::PropType;
using mapi::PropValue;

namespace {
const ndb::Nid kSearchManagementQueue{0x1E1};
const ndb::Nid kSearchActivityList{0x201};
const ndb::Nid kHierarchyTemplate{0x60D};
const ndb::Nid kContentsTemplate{0x60E};
const ndb::Nid kAssocContentsTemplate{0x60F};
const ndb::Nid kSearchContentsTemplate{0x610};
const ndb::Nid kReceiveFolderTable{0x62B};
const ndb::Nid kAttachmentTemplate{0x671};
const ndb::Nid kRecipientTemplate{0x692};
const ndb::Nid kSpamSearchFolder{0x2223};
const ndb::Nid kSpamSearchUpdateQueue{0x2226};
const ndb::Nid kSpamSearchCriteria{0x2227};
constexpr uint16_t kSearchFolderCriteriaProp = 0x660B;

// Names Outlook stamps on the items it saves, registered up front as Outlook's own stores
// have them. Strict readers (libpff) refuse a store whose name-to-ID map has no entries or no
// property set of its own in the GUID stream, so a new store must not start with an empty map.
std::vector<mapi::PropName> NamesOfNewStore() {
  // These are registered in list order after the folders, so they take consecutive IDs after any
  // the map already holds.
  return {
      {mapi::guids::kPsInternetHeaders, u"content-class"},   // PidNameContentClass
      {mapi::guids::kPsInternetHeaders, u"content-type"},    // PidNameContentType
      {mapi::guids::kPsPublicStrings, u"Keywords"},          // PidNameKeywords (categories)
      {mapi::guids::kPsetidCommon, uint32_t{0x8552}},        // PidLidCurrentVersion
      {mapi::guids::kPsetidCommon, uint32_t{0x8554}},        // PidLidCurrentVersionName
  };
}

// Four zero bytes, then the store's record key, then the NID: 24 bytes for the 16-byte key used
// here.
mapi::Bytes EntryId(const mapi::Bytes& recordKey, ndb::Nid nid) {
  mapi::Bytes out;
  ByteWriter w(out);
  w.U32(0);
  for (uint8_t b : recordKey) w.U8(b);
  w.U32(nid.value);
  return out;
}
}  // namespace

// Builds the mandatory nodes through the store's own writers.
class StoreBuilder {
 public:
  explicit StoreBuilder(Store& store) : s_(store) {}

  void Build(const std::u16string& displayName, const std::u16string& password) {
    ndb::NodeDatabase& db = *s_.db_;
    // Outlook's first folder is 0x8022: the type's first index is left unused.
    db.AllocateNid(ndb::NidType::NormalFolder);
    // Each AllocateNid takes the type's next index, so this order fixes the NIDs of the IPM
    // subtree, the search root and Deleted Items.
    s_.ipmSubtree_ = db.AllocateNid(ndb::NidType::NormalFolder);
    s_.searchRoot_ = db.AllocateNid(ndb::NidType::NormalFolder);
    s_.deletedItems_ = db.AllocateNid(ndb::NidType::NormalFolder);

    std::random_device random;
    mapi::Bytes recordKey(16);
    // Each random_device result is cut to its low byte.
    for (auto& b : recordKey) b = static_cast<uint8_t>(random());
    ltp::PropertyMap& store = s_.storeProps_;
    store[mapi::id::kRecordKey] = PropValue::Binary(recordKey);
    store[mapi::id::kDisplayName] = s_.TextValue(displayName);
    store[mapi::id::kIpmSubtreeEntryId] = PropValue::Binary(EntryId(recordKey, s_.ipmSubtree_));
    store[mapi::id::kIpmWastebasketEntryId] = PropValue::Binary(EntryId(recordKey, s_.deletedItems_));
    store[mapi::id::kFinderEntryId] = PropValue::Binary(EntryId(recordKey, s_.searchRoot_));
    // The password is kept only as the CRC32 of its Windows-1252 bytes; an empty password stores
    // 0.
    int32_t crc = 0;
    if (!password.empty()) {
      const std::string bytes = mapi::Utf16ToCp1252(password);
      crc = static_cast<int32_t>(common::RawCrc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    store[mapi::id::kPstPassword] = PropValue::Int32(crc);
    s_.WriteProperties(Store::kMessageStore, ndb::Nid{}, store);

    // The root folder is its own parent, so AddFolder gives it no hierarchy row.
    AddFolder(s_.RootFolder(), s_.RootFolder(), u"", true);
    // A parent must already be in folders_, because AddHierarchyRow looks it up with at(). That is
    // why Deleted Items follows the IPM subtree.
    AddFolder(s_.ipmSubtree_, s_.RootFolder(), u"Top of Personal Folders", true);
    AddFolder(s_.searchRoot_, s_.RootFolder(), u"Search Root", false);
    AddFolder(s_.deletedItems_, s_.ipmSubtree_, u"Deleted Items", false);
    AddSpamSearchFolder();

    EmptyTable(kHierarchyTemplate, templates::HierarchyColumns());
    EmptyTable(kContentsTemplate, templates::ContentsColumns());
    EmptyTable(kAssocContentsTemplate, templates::AssocContentsColumns());
    EmptyTable(kSearchContentsTemplate, templates::SearchContentsColumns());
    EmptyTable(kReceiveFolderTable, templates::ReceiveFolderColumns());
    EmptyTable(kAttachmentTemplate, templates::AttachmentColumns());
    EmptyTable(kRecipientTemplate, templates::RecipientColumns());
    // The search management queue is a node with no data, while the activity list gets an empty
    // data block.
    db.PutNode({kSearchManagementQueue, ndb::Bid{}, ndb::Bid{}, ndb::Nid{}});
    db.PutNode({kSearchActivityList, db.WriteBlock(nullptr, 0, false), ndb::Bid{}, ndb::Nid{}});
    // Registered after the folders, so the map is dirty and the Commit that follows has new names
    // to write.
    for (const mapi::PropName& name : NamesOfNewStore()) s_.names_.IdFor(name);
    s_.Commit();
  }

 private:
  // The folder is built in memory and marked dirty for the commit, rather than written here.
  void AddFolder(ndb::Nid nid, ndb::Nid parent, const std::u16string& name, bool hasSubfolders) {
    Store::FolderState state;
    state.parent = parent;
    state.props[mapi::id::kDisplayName] = s_.TextValue(name);
    state.props[mapi::id::kContentCount] = PropValue::Int32(0);
    state.props[mapi::id::kContentUnreadCount] = PropValue::Int32(0);
    state.props[mapi::id::kSubfolders] = PropValue::Boolean(hasSubfolders);
    state.hierarchy.columns = Columns(templates::HierarchyColumns());
    state.contents.columns = Columns(templates::ContentsColumns());
    state.assoc.columns = Columns(templates::AssocContentsColumns());
    // Copied before the move, because the state's properties are moved into folders_ on the next
    // line.
    const ltp::PropertyMap props = state.props;
    s_.folders_.emplace(nid.value, std::move(state));
    s_.MarkDirty(nid);
    if (parent != nid) AddHierarchyRow(parent, nid, props);
  }

  void AddHierarchyRow(ndb::Nid parent, ndb::Nid child, const ltp::PropertyMap& props) {
    Store::FolderState& state = s_.folders_.at(parent.value);
    ltp::PropertyMap row;
    for (mapi::PropTag t : state.hierarchy.columns) {
      auto it = props.find(t.id);
      if (it != props.end()) row[t.id] = it->second;
    }
    row[ltp::kRowIdProp] = PropValue::Int32(static_cast<int32_t>(child.value));
    row[ltp::kRowVersionProp] = PropValue::Int32(0);
    Store::AddEdit(state.hierarchy, Store::TableEdit::Kind::Add, child, std::move(row));
    // The cached subfolder IDs and names are reset, so they are rebuilt including the new child.
    state.subFolderIds.reset();
    state.subFolderNames.reset();
  }

  // The spam search folder lives beside the search root; the format lists it among the nodes
  // of a new file, with its update queue and criteria.
  void AddSpamSearchFolder() {
    // Unlike the other folders, its properties are written straight away and it gets no
    // FolderState. It still gets a row in the root's hierarchy, so the root must already exist.
    ltp::PropertyMap props;
    props[mapi::id::kDisplayName] = s_.TextValue(u"SPAM Search Folder 2");
    props[mapi::id::kContentCount] = PropValue::Int32(0);
    props[mapi::id::kContentUnreadCount] = PropValue::Int32(0);
    props[mapi::id::kSubfolders] = PropValue::Boolean(false);
    s_.WriteProperties(kSpamSearchFolder, s_.RootFolder(), props);
    AddHierarchyRow(s_.RootFolder(), kSpamSearchFolder, props);
    s_.db_->PutNode({kSpamSearchUpdateQueue, ndb::Bid{}, ndb::Bid{}, ndb::Nid{}});
    s_.WriteProperties(kSpamSearchCriteria, ndb::Nid{}, {{kSearchFolderCriteriaProp, PropValue::Int32(0)}});
  }

  // Same rule as the attachment and recipient columns: PT_UNICODE becomes PT_STRING8 only in ANSI
  // files.
  std::vector<mapi::PropTag> Columns(std::vector<mapi::PropTag> columns) const {
    for (auto& t : columns) {
      if (s_.format() == ndb::FileFormat::Ansi && t.type == PropType::Unicode) t.type = PropType::String8;
    }
    return columns;
  }

  // A template table: the columns in the file's string kind and no rows.
  void EmptyTable(ndb::Nid nid, const std::vector<mapi::PropTag>& columns) {
    s_.WriteTable(nid, ltp::TableContent{Columns(columns), {}});
  }

  Store& s_;
};

std::unique_ptr<Store> Store::Create(const std::string& path, ndb::FileFormat format, const std::u16string& displayName,
                                     const std::u16string& password, ndb::NdbOptions options) {
  // If Build throws, the unique_ptr destroys the partly built store before the exception leaves.
  std::unique_ptr<Store> store(new Store(ndb::NodeDatabase::Create(path, format, options)));
  StoreBuilder(*store).Build(displayName, password);
  return store;
}

}  // namespace pst::messaging
