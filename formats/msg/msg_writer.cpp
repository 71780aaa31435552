// Message model to .msg storage tree to compound file.
#include <optional>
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

    // The message's own properties are encoded where they lie, not copied: a body of hundreds of
    // megabytes is held once.
    const std::optional<mapi::PropValue> kind = topLevel ? StringKind(message.props) : std::nullopt;
    EncodeBag(message.props, storage, entries, false, kind ? &*kind : nullptr);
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
  // Readers tell Unicode files from ANSI ones by this bit of PR_STORE_SUPPORT_MASK: the value the
  // top-level message stores in its place, if any.
  std::optional<mapi::PropValue> StringKind(const mapi::PropertyBag& props) const {
    int32_t mask = props.GetInt32(mapi::id::kStoreSupportMask, 0);
    if (format_ == MsgFormat::kUnicode)
      mask |= static_cast<int32_t>(layout::kStoreUnicodeOk);
    else
      mask &= ~static_cast<int32_t>(layout::kStoreUnicodeOk);
    if (format_ == MsgFormat::kUnicode || props.Get(mapi::id::kStoreSupportMask)) return mapi::PropValue::Int32(mask);
    return std::nullopt;
  }

  // supportMask, when given, is stored for PR_STORE_SUPPORT_MASK in its place among the others.
  void EncodeBag(const mapi::PropertyBag& props, Storage& storage, Bytes& entries, bool skipAttachData = false,
                 const mapi::PropValue* supportMask = nullptr) {
    constexpr uint16_t kMaskId = mapi::id::kStoreSupportMask;
    for (const auto& [id, value] : props.tagged()) {
      if (skipAttachData && id == mapi::id::kAttachDataBin) continue;
      if (supportMask && id >= kMaskId) {
        EncodeProperty(kMaskId, *supportMask, format_, storage, entries);
        supportMask = nullptr;
        if (id == kMaskId) continue;
      }
      EncodeProperty(id, value, format_, storage, entries);
    }
    if (supportMask) EncodeProperty(kMaskId, *supportMask, format_, storage, entries);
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
  Storage root;
  MessageEncoder encoder(format);
  encoder.EncodeMessage(message, root, true, 0);
  encoder.names().WriteTo(root);
  try {
    // Written beside and moved into place: a write that fails (a full disk) leaves no file, and
    // the file is readable by whoever the umask lets, as any file the user saves. The file goes
    // to the disk as it is laid out, never whole in memory.
    common::WriteFileAtomically(
        path,
        [&](const common::ContentWriter& write) {
          WriteCompoundFile(root, [&](std::span<const uint8_t> bytes) {
            write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
          });
        },
        0666, common::Durability::kWhole);
  } catch (const std::system_error& e) {
    throw MsgError(e.what());
  }
}

}  // namespace msg
