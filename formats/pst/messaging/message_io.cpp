/*
 * Writes a message and everything it holds as nodes, and reads them back. WriteMessage starts
 * WriteMessageAt at depth 0. That function builds a StoreView over the message's converted
 * properties and writes a recipient table as a subnode. When the message has attachments, it also
 * writes an attachment table and one subnode per attachment through WriteAttachment, which calls
 * WriteMessageAt again at depth + 1 for an embedded message. Sizes add up from the deepest level
 * into each PR_MESSAGE_SIZE. ReadMessageAt and ReadAttachment walk the same structure from the
 * attachment rows' row IDs, and both directions throw past kMaxEmbedding levels. Writing can
 * allocate named-property IDs in the shared NamedProperties, while reading only looks names up.
 */
#include "formats/pst/messaging/message_io.h"

#include <algorithm>
#include <set>

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/text.h"
#include "formats/pst/ltp/table_context.h"
#include "formats/pst/messaging/ansi_code_page.h"
#include "formats/pst/messaging/message_size.h"
#include "formats/pst/messaging/messaging_error.h"
#include "formats/pst/messaging/templates.h"
#include "formats/pst/ndb/byte_order.h"

namespace pst::messaging {

using mapi::PropTag;
using mapi::PropType;
using mapi::PropValue;

namespace {
const ndb::Nid kRecipientTable{0x692};
const ndb::Nid kAttachmentTable{0x671};
// Embedded messages nest through subnodes; deeper than this is damage.
constexpr int kMaxEmbedding = 32;

// In Unicode files, 8-bit strings are decoded from Windows-1252 to UTF-16; in ANSI files, UTF-16
// strings are encoded to Windows-1252. Strings already of the file's kind and all non-string
// values come back unchanged, and multi-valued strings are converted element by element.
PropValue ConvertString(const PropValue& v, ndb::FileFormat format) {
  const bool unicode = format == ndb::FileFormat::Unicode;
  switch (v.type()) {
    case PropType::String8:
      return unicode ? PropValue::Unicode(mapi::Cp1252ToUtf16(*v.As<std::string>())) : v;
    case PropType::Unicode:
      return unicode ? v : PropValue::String8(mapi::Utf16ToCp1252(*v.As<std::u16string>()));
    case PropType::MultiString8: {
      if (!unicode) return v;
      std::vector<std::u16string> out;
      for (const auto& s : *v.As<std::vector<std::string>>()) out.push_back(mapi::Cp1252ToUtf16(s));
      return PropValue::MultiUnicode(out);
    }
    case PropType::MultiUnicode: {
      if (unicode) return v;
      std::vector<std::string> out;
      for (const auto& s : *v.As<std::vector<std::u16string>>()) out.push_back(mapi::Utf16ToCp1252(s));
      return PropValue::Make(PropType::MultiString8, out);
    }
    default: return v;
  }
}

// Table columns use the file's string type.
std::vector<PropTag> ColumnsFor(std::vector<PropTag> columns, ndb::FileFormat format) {
  // Only PT_UNICODE columns change, and only in ANSI files; every other type stays as the template
  // gives it.
  for (PropTag& t : columns) {
    if (format == ndb::FileFormat::Ansi && t.type == PropType::Unicode) t.type = PropType::String8;
  }
  return columns;
}

// A column is added by ID alone, so a row value whose type differs from an existing column with
// the same ID adds nothing. The row ID and row version properties and values of type Object or
// Null never become columns.
void AddColumnsOf(const ltp::PropertyMap& row, std::vector<PropTag>& columns) {
  for (const auto& cell : row) {
    const uint16_t id = cell.first;
    const PropType type = cell.second.type();
    if (id == ltp::kRowIdProp || id == ltp::kRowVersionProp) continue;
    if (type == PropType::Object || type == PropType::Null) continue;
    if (std::none_of(columns.begin(), columns.end(), [&](PropTag t) { return t.id == id; })) {
      columns.push_back({id, type});
    }
  }
}

// The table context writer may put parts of the table into subnodes; both BIDs are returned
// through the out-parameters for the caller's subnode entry.
void WriteTable(ndb::NodeDatabase& db, const ltp::TableContent& table, ndb::Bid& data, ndb::Bid& sub) {
  ltp::SubnodeBuilder subnodes;
  const auto heap = ltp::WriteTableContext(db, table, subnodes);
  data = db.WriteStreamBlocks(heap);
  sub = db.WriteSubnodes(subnodes.Sorted());
}

// Calls use(id, value) for each property of the bag that a store keeps, by the ID the store gives
// it: tagged ones first, then named ones, which get an ID only when kept.
template <typename Use>
void ForEachStoredValue(const mapi::PropertyBag& bag, NamedProperties& names, Use use) {
  auto kept = [](const PropValue& value) {
    return value.type() != PropType::Null && value.type() != PropType::Unspecified;
  };
  for (const auto& [id, value] : bag.tagged())
    if (kept(value)) use(id, value);
  for (const auto& [name, value] : bag.named())
    if (kept(value)) use(names.IdFor(name), value);
}

// True exactly for the string types that ConvertString would change for this format.
bool NeedsConversion(PropType type, ndb::FileFormat format) {
  const bool unicode = format == ndb::FileFormat::Unicode;
  return unicode ? type == PropType::String8 || type == PropType::MultiString8
                 : type == PropType::Unicode || type == PropType::MultiUnicode;
}

// Properties as the store keeps them, with what needs no conversion lent from where it lies
// rather than copied: an attachment's data can be many megabytes. Values set later win.
class StoreView {
 public:
  // The references point into `props`, which must outlive the view.
  explicit StoreView(const ltp::PropertyMap& props) : refs_(ltp::RefsTo(props)) {}
  // As ToStoreProperties gives them.
  StoreView(const mapi::PropertyBag& bag, NamedProperties& names, ndb::FileFormat format) {
    // Values that are already of the file's kind are referenced inside `bag` itself, so the bag
    // must outlive the view. Converted values are kept in held_.
    ForEachStoredValue(bag, names, [&](uint16_t id, const PropValue& value) {
      if (NeedsConversion(value.type(), format))
        Set(id, ConvertString(value, format));
      else
        refs_[id] = &value;
    });
  }

  // Replaces whatever the ID referred to before, whether a value in the source or one already
  // held.
  void Set(uint16_t id, PropValue value) {
    PropValue& held = held_[id];
    held = std::move(value);
    refs_[id] = &held;
  }
  const PropValue* Find(uint16_t id) const {
    const auto it = refs_.find(id);
    return it == refs_.end() ? nullptr : it->second;
  }
  const ltp::PropertyRefs& refs() const { return refs_; }

 private:
  ltp::PropertyMap held_;
  ltp::PropertyRefs refs_;
};

// Declared ahead because WriteAttachment and WriteMessageAt call each other for embedded messages.
WrittenNode WriteMessageAt(ndb::NodeDatabase& db, NamedProperties& names, const mapi::Message& message,
                           const ltp::PropertyMap& converted, int depth);

// An attachment's node: its properties, its data (large data in its own subnodes), and for an
// embedded message that message's node as a subnode.
WrittenNode WriteAttachment(ndb::NodeDatabase& db, NamedProperties& names, const mapi::Attachment& attachment,
                            int depth, ltp::PropertyMap& row) {
  const ndb::FileFormat format = db.header().format;
  StoreView props(attachment.props, names, format);
  ltp::SubnodeBuilder subnodes;
  uint64_t embeddedSize = 0;
  // The embedded message takes NID type NormalMessage, index 1. That NID only has to be unique
  // within this attachment's own SubnodeBuilder.
  if (attachment.embedded) {
    const ltp::PropertyMap inner = ToStoreProperties(attachment.embedded->props, names, format);
    const WrittenNode written = WriteMessageAt(db, names, *attachment.embedded, inner, depth + 1);
    const ndb::Nid nid = ndb::Nid::Make(ndb::NidType::NormalMessage, 1);
    subnodes.Add({nid, written.data, written.sub});
    // The object value is 8 bytes: the subnode's NID little-endian, then four zero bytes.
    // ReadAttachment reads back only the first 4.
    mapi::Bytes object(8);
    common::WriteLe<uint32_t>(object.data(), nid.value);
    common::WriteLe<uint32_t>(object.data() + 4, 0);
    props.Set(mapi::id::kAttachDataBin, PropValue::Make(PropType::Object, object));
    props.Set(mapi::id::kAttachMethod, PropValue::Int32(mapi::id::kAttachEmbeddedMsg));
    // The attached message's size, whatever size the attachment came with.
    embeddedSize = written.size;
    props.Set(mapi::id::kAttachSize, PropValue::Int32(SizeValue(embeddedSize)));
  }
  int32_t size = 0;
  if (const PropValue* data = props.Find(mapi::id::kAttachDataBin)) {
    if (const auto* bytes = data->As<mapi::Bytes>()) size = SizeValue(bytes->size());
  }
  if (!props.Find(mapi::id::kAttachSize)) props.Set(mapi::id::kAttachSize, PropValue::Int32(size));
  if (!props.Find(mapi::id::kAttachMethod)) props.Set(mapi::id::kAttachMethod, PropValue::Int32(mapi::id::kAttachByValue));
  if (!props.Find(mapi::id::kRenderingPosition)) props.Set(mapi::id::kRenderingPosition, PropValue::Int32(-1));
  // Written after every Set, so the property context holds the defaults and the embedded
  // reference.
  const auto heap = ltp::WritePropertyContext(db, props.refs(), subnodes);
  // Only these properties go into the attachment table row; any that are absent leave the cell
  // missing. The caller adds the row ID and row version.
  for (uint16_t id : {mapi::id::kAttachSize, mapi::id::kAttachFilename, mapi::id::kAttachMethod,
                      mapi::id::kRenderingPosition, mapi::id::kAttachLongFilename, mapi::id::kDisplayName}) {
    if (const PropValue* value = props.Find(id)) row[id] = *value;
  }
  // The attachment's own values plus its embedded message's size, which WriteMessageAt adds to the
  // parent's size.
  return {db.WriteStreamBlocks(heap), db.WriteSubnodes(subnodes.Sorted()),
          PropertiesSize(props.refs()) + embeddedSize};
}

// `converted` is the message's own properties as ToStoreProperties gives them.
WrittenNode WriteMessageAt(ndb::NodeDatabase& db, NamedProperties& names, const mapi::Message& message,
                           const ltp::PropertyMap& converted, int depth) {
  // The top message is depth 0, so up to 32 levels of embedding below it are accepted.
  if (depth > kMaxEmbedding) throw MessagingError("Messages are embedded in each other too deeply.");
  const ndb::FileFormat format = db.header().format;
  ltp::PropertyMap declared;
  // In ANSI files a copy gains the code-page declaration; `converted` itself stays as the caller
  // gave it.
  if (format == ndb::FileFormat::Ansi) {
    declared = converted;
    DeclareAnsiCodePage(declared);
  }
  StoreView props(format == ndb::FileFormat::Ansi ? declared : converted);
  ltp::SubnodeBuilder subnodes;

  uint64_t size = 0;
  ltp::TableContent recipients;
  // The recipient table is written even for a message with no recipients, whereas the attachment
  // table is written only when there are attachments.
  recipients.columns = ColumnsFor(templates::RecipientColumns(), format);
  for (size_t i = 0; i < message.recipients.size(); ++i) {
    ltp::PropertyMap row = ToStoreProperties(message.recipients[i].props, names, format);
    // The recipient's index goes into both row-ID properties, and ReadMessageAt erases both along
    // with the row version.
    row[mapi::id::kRowId] = PropValue::Int32(static_cast<int32_t>(i));
    row[ltp::kRowIdProp] = PropValue::Int32(static_cast<int32_t>(i));
    row[ltp::kRowVersionProp] = PropValue::Int32(0);
    AddColumnsOf(row, recipients.columns);
    // Each row counts fully, including its row ID and version; a row holding only those three
    // Int32 values adds 12 bytes.
    size += PropertiesSize(ltp::RefsTo(row));
    recipients.rows.push_back(std::move(row));
  }
  ndb::Bid data, sub;
  WriteTable(db, recipients, data, sub);
  subnodes.Add({kRecipientTable, data, sub});

  if (!message.attachments.empty()) {
    ltp::TableContent table;
    table.columns = ColumnsFor(templates::AttachmentColumns(), format);
    for (size_t i = 0; i < message.attachments.size(); ++i) {
      // Attachment NIDs start at index 1. The row ID carries the NID's value so that ReadMessageAt
      // can find the subnode from the row.
      const ndb::Nid nid = ndb::Nid::Make(ndb::NidType::Attachment, static_cast<uint32_t>(i + 1));
      ltp::PropertyMap row;
      // WriteAttachment fills `row` with the table's cells.
      const WrittenNode node = WriteAttachment(db, names, message.attachments[i], depth, row);
      subnodes.Add({nid, node.data, node.sub});
      size += node.size;
      row[ltp::kRowIdProp] = PropValue::Int32(static_cast<int32_t>(nid.value));
      row[ltp::kRowVersionProp] = PropValue::Int32(0);
      AddColumnsOf(row, table.columns);
      table.rows.push_back(std::move(row));
    }
    WriteTable(db, table, data, sub);
    subnodes.Add({kAttachmentTable, data, sub});
  }
  props.Set(mapi::id::kHasAttachments, PropValue::Boolean(!message.attachments.empty()));
  if (!message.attachments.empty()) {
    // The flags are taken from the message's own bag and gain the attachment bit; without
    // attachments, kMessageFlags stays as converted.
    constexpr int32_t kMsgFlagHasAttach = 0x10;
    props.Set(mapi::id::kMessageFlags,
              PropValue::Int32(message.props.GetInt32(mapi::id::kMessageFlags) | kMsgFlagHasAttach));
  }
  // Computed here, from what is written now, so that an update keeps it true; it counts itself.
  props.Set(mapi::id::kMessageSize, PropValue::Int32(0));
  size += PropertiesSize(props.refs());
  // Replacing the zero placeholder with another Int32 keeps the same 4 bytes, so the total still
  // counts the size property itself. SizeValue clamps the total to what PT_LONG holds.
  props.Set(mapi::id::kMessageSize, PropValue::Int32(SizeValue(size)));
  const auto heap = ltp::WritePropertyContext(db, props.refs(), subnodes);
  return {db.WriteStreamBlocks(heap), db.WriteSubnodes(subnodes.Sorted()), size};
}

mapi::Message ReadMessageAt(ndb::NodeDatabase& db, const NamedProperties& names, ndb::Bid dataBid, ndb::Bid subBid,
                            int depth);

// Linear search that returns the first entry with the NID, or null when there is none.
const ndb::SubnodeEntry* FindSubnode(const ltp::NodeData& node, ndb::Nid nid) {
  for (const auto& e : node.subnodes) {
    if (e.nid == nid) return &e;
  }
  return nullptr;
}

mapi::Attachment ReadAttachment(ndb::NodeDatabase& db, const NamedProperties& names, const ndb::SubnodeEntry& entry,
                                int depth) {
  const ltp::NodeData node = ltp::NodeData::Read(db, entry.data, entry.sub);
  ltp::PropertyMap props = ltp::ReadPropertyContext(db, node);
  mapi::Attachment out;
  auto object = props.find(mapi::id::kAttachDataBin);
  // Only an Object-typed data value is an embedded message; binary attachment data is left in the
  // properties.
  if (object != props.end() && object->second.type() == PropType::Object) {
    const auto& bytes = *object->second.As<mapi::Bytes>();
    if (bytes.size() < 4) throw MessagingError("An embedded message's reference is truncated.");
    // The NID is looked up among this attachment node's own subnodes, matching where
    // WriteAttachment put it.
    const ndb::SubnodeEntry* inner = FindSubnode(node, ndb::Nid{common::ReadLe<uint32_t>(bytes.data())});
    if (!inner) throw MessagingError("An attachment refers to an embedded message it does not hold.");
    out.embedded = std::make_shared<mapi::Message>(ReadMessageAt(db, names, inner->data, inner->sub, depth + 1));
    // The reference is dropped because the embedded message is returned in out.embedded instead.
    props.erase(object);
  }
  out.props = FromStoreProperties(props, names);
  return out;
}

mapi::Message ReadMessageAt(ndb::NodeDatabase& db, const NamedProperties& names, ndb::Bid dataBid, ndb::Bid subBid,
                            int depth) {
  if (depth > kMaxEmbedding) throw MessagingError("Messages are embedded in each other too deeply.");
  const ltp::NodeData node = ltp::NodeData::Read(db, dataBid, subBid);
  mapi::Message message;
  message.props = FromStoreProperties(ltp::ReadPropertyContext(db, node), names);
  if (const auto* entry = FindSubnode(node, kRecipientTable)) {
    const auto table = ltp::ReadTableContext(db, ltp::NodeData::Read(db, entry->data, entry->sub));
    // Each row is taken by value, so the erasures below do not change the table just read.
    for (ltp::PropertyMap row : table.rows) {
      row.erase(ltp::kRowIdProp);
      row.erase(ltp::kRowVersionProp);
      row.erase(mapi::id::kRowId);
      message.recipients.push_back({FromStoreProperties(row, names)});
    }
  }
  if (const auto* entry = FindSubnode(node, kAttachmentTable)) {
    const auto table = ltp::ReadTableContext(db, ltp::NodeData::Read(db, entry->data, entry->sub));
    for (const auto& row : table.rows) {
      auto id = row.find(ltp::kRowIdProp);
      // Rows without a row ID are skipped. The row ID is the NID of the attachment's subnode, as
      // WriteMessageAt stores it.
      if (id == row.end()) continue;
      const ndb::SubnodeEntry* attachment = FindSubnode(node, ndb::Nid{static_cast<uint32_t>(*id->second.As<int32_t>())});
      if (!attachment) throw MessagingError("An attachment listed in its message's table is missing.");
      // Attachments keep the table's row order and the message's depth; only an embedded message
      // goes one level deeper.
      message.attachments.push_back(ReadAttachment(db, names, *attachment, depth));
    }
  }
  return message;
}
}  // namespace

// Named properties not yet in the map get new IDs here, which marks the map dirty.
ltp::PropertyMap ToStoreProperties(const mapi::PropertyBag& bag, NamedProperties& names, ndb::FileFormat format) {
  ltp::PropertyMap out;
  ForEachStoredValue(bag, names, [&](uint16_t id, const PropValue& value) { out[id] = ConvertString(value, format); });
  return out;
}

namespace {
// Some writers store the terminator of a string with it.
PropValue WithoutTerminator(const PropValue& v) {
  // Every trailing NUL is removed, so u"abc\0\0" becomes u"abc". Multi-valued and non-string
  // values pass through unchanged.
  if (const auto* u = v.As<std::u16string>(); u && !u->empty() && u->back() == u'\0') {
    std::u16string text = *u;
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return PropValue::Unicode(text);
  }
  if (const auto* a = v.As<std::string>(); a && !a->empty() && a->back() == '\0') {
    std::string text = *a;
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return PropValue::String8(text);
  }
  return v;
}

// Subjects may start with U+0001 and a character giving the length of their prefix ("RE: ");
// the text itself follows.
PropValue WithoutPrefixMarker(const PropValue& v) {
  // The first two characters are dropped whenever the first is U+0001, without checking the length
  // character. For example, U+0001, a length character, then "RE: Lunch" becomes "RE: Lunch".
  if (const auto* u = v.As<std::u16string>(); u && u->size() >= 2 && (*u)[0] == u'\x01') {
    return PropValue::Unicode(u->substr(2));
  }
  if (const auto* a = v.As<std::string>(); a && a->size() >= 2 && (*a)[0] == '\x01') {
    return PropValue::String8(a->substr(2));
  }
  return v;
}
}  // namespace

mapi::PropertyBag FromStoreProperties(const ltp::PropertyMap& props, const NamedProperties& names) {
  mapi::PropertyBag bag;
  for (const auto& [key, stored] : props) {
    const uint16_t id = key;
    // Terminators are stripped before the subject marker, so a trailing NUL never survives into
    // the text.
    PropValue value = WithoutTerminator(stored);
    if (id == mapi::id::kSubject) value = WithoutPrefixMarker(value);
    if (id >= mapi::kFirstNamedId) {
      // Named IDs that the map cannot name are dropped from the bag.
      if (auto name = names.NameOf(id)) bag.Set(*name, value);
    } else {
      bag.Set(id, value);
    }
  }
  return bag;
}

WrittenNode WriteMessage(ndb::NodeDatabase& db, NamedProperties& names, const mapi::Message& message,
                         ltp::PropertyMap& converted) {
  const WrittenNode written = WriteMessageAt(db, names, message, converted, 0);
  // The caller's map gains the same PR_MESSAGE_SIZE that was written into the node.
  converted[mapi::id::kMessageSize] = PropValue::Int32(SizeValue(written.size));
  return written;
}

mapi::Message ReadMessage(ndb::NodeDatabase& db, const NamedProperties& names, ndb::Bid data, ndb::Bid sub) {
  return ReadMessageAt(db, names, data, sub, 0);
}

}  // namespace pst::messaging
