// Message model to .msg storage tree to compound file.
#include <system_error>

#include "common/atomic_file.h"
#include "common/byte_order.h"
#include "formats/mapi/prop_ids.h"
#include "formats/msg/compound_file.h"
#include "formats/msg/msg_file.h"
#include "formats/msg/named_property_map.h"
#include "formats/msg/property_codec.h"

namespace msg {
namespace {

class MessageEncoder {
 public:
  explicit MessageEncoder(MsgFormat format) : format_(format) {}

  void EncodeMessage(const mapi::Message& message, Storage& storage, bool topLevel, int depth) {
    if (depth > kMaxEmbeddingDepth) throw MsgError("embedded messages nest too deep to be saved");
    storage.clsid = layout::MessageClassId();
    Bytes entries(8, 0);
    const auto recipients = static_cast<uint32_t>(message.recipients.size());
    const auto attachments = static_cast<uint32_t>(message.attachments.size());
    common::AppendLe<uint32_t>(entries, recipients);   // next recipient ID
    common::AppendLe<uint32_t>(entries, attachments);  // next attachment ID
    common::AppendLe<uint32_t>(entries, recipients);
    common::AppendLe<uint32_t>(entries, attachments);
    if (topLevel) entries.resize(layout::kTopLevelHeaderSize, 0);

    mapi::PropertyBag props = message.props;
    if (topLevel) MarkStringKind(props);
    EncodeBag(props, storage, entries);
    storage.streams[layout::kPropertiesStream] = std::move(entries);

    for (uint32_t i = 0; i < recipients; ++i) {
      Storage& sub = storage.AddStorage(layout::RecipientStorageName(i));
      Bytes subEntries(layout::kSubObjectHeaderSize, 0);
      EncodeBag(message.recipients[i].props, sub, subEntries);
      sub.streams[layout::kPropertiesStream] = std::move(subEntries);
    }
    for (uint32_t i = 0; i < attachments; ++i)
      EncodeAttachment(message.attachments[i], storage.AddStorage(layout::AttachmentStorageName(i)), depth);
  }

  const NamedPropertyMap& names() const { return names_; }

 private:
  // Readers tell Unicode files from ANSI ones by this bit of PR_STORE_SUPPORT_MASK.
  void MarkStringKind(mapi::PropertyBag& props) const {
    int32_t mask = props.GetInt32(mapi::id::kStoreSupportMask, 0);
    if (format_ == MsgFormat::kUnicode)
      mask |= static_cast<int32_t>(layout::kStoreUnicodeOk);
    else
      mask &= ~static_cast<int32_t>(layout::kStoreUnicodeOk);
    if (format_ == MsgFormat::kUnicode || props.Get(mapi::id::kStoreSupportMask))
      props.Set(mapi::id::kStoreSupportMask, mapi::PropValue::Int32(mask));
  }

  void EncodeBag(const mapi::PropertyBag& props, Storage& storage, Bytes& entries, bool skipAttachData = false) {
    for (const auto& [id, value] : props.tagged()) {
      if (skipAttachData && id == mapi::id::kAttachDataBin) continue;
      EncodeProperty(id, value, format_, storage, entries);
    }
    for (const auto& [name, value] : props.named())
      EncodeProperty(names_.IdFor(name), value, format_, storage, entries);
  }

  void EncodeAttachment(const mapi::Attachment& attachment, Storage& storage, int depth) {
    Bytes entries(layout::kSubObjectHeaderSize, 0);
    const bool embedded = attachment.embedded != nullptr;
    EncodeBag(attachment.props, storage, entries, embedded);
    if (embedded) {
      common::AppendLe<uint32_t>(entries, layout::kAttachDataObjectTag);
      common::AppendLe<uint32_t>(entries, layout::kFlagsReadableWritable);
      common::AppendLe<uint32_t>(entries, layout::kStorageEntrySize);
      common::AppendLe<uint32_t>(entries, 0);
      Storage& inner = storage.AddStorage(layout::SubstgName(layout::kAttachDataObjectTag));
      EncodeMessage(*attachment.embedded, inner, false, depth + 1);
    }
    storage.streams[layout::kPropertiesStream] = std::move(entries);
  }

  MsgFormat format_;
  NamedPropertyMap names_;
};

}  // namespace

Bytes WriteMsg(const mapi::Message& message, MsgFormat format) {
  Storage root;
  MessageEncoder encoder(format);
  encoder.EncodeMessage(message, root, true, 0);
  encoder.names().WriteTo(root);
  return WriteCompoundFile(root);
}

void WriteMsgFile(const std::string& path, const mapi::Message& message, MsgFormat format) {
  const Bytes bytes = WriteMsg(message, format);
  try {
    // Written beside and moved into place: a write that fails (a full disk) leaves no file, and
    // the file is readable by whoever the umask lets, as any file the user saves.
    common::WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, 0666,
                                common::Durability::kWhole);
  } catch (const std::system_error& e) {
    throw MsgError(e.what());
  }
}

}  // namespace msg
