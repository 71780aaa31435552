// Compound file to .msg storage tree to message model.
#include <fstream>
#include <iterator>

#include "formats/mapi/prop_ids.h"
#include "formats/msg/compound_file.h"
#include "formats/msg/msg_file.h"
#include "formats/msg/named_property_map.h"
#include "formats/msg/property_codec.h"

namespace msg {
namespace {

// Each embedded message adds two storage levels (attachment, then the message).
constexpr int kMaxStorageDepth = 2 * kMaxEmbeddingDepth + 2;

// Turns the storage tree into the message model. It holds a reference to the named-property map,
// which must outlive it.
class MessageDecoder {
 public:
  explicit MessageDecoder(const NamedPropertyMap& names) : names_(names) {}

  mapi::Message DecodeMessage(const Storage& storage, bool topLevel) const {
    mapi::Message message;
    DecodeBag(storage, topLevel ? layout::kTopLevelHeaderSize : layout::kEmbeddedHeaderSize, message.props);
    // ReadCompoundFile keys names upper-cased, so the prefixes are upper-cased to match.
    const std::string recipientPrefix = UpperAscii(layout::kRecipientPrefix);
    const std::string attachmentPrefix = UpperAscii(layout::kAttachmentPrefix);
    // Storage names carry their index in fixed-width hex, so name order is index order.
    for (const auto& [name, sub] : storage.storages) {
      if (name.starts_with(recipientPrefix)) {
        mapi::Recipient recipient;
        DecodeBag(*sub, layout::kSubObjectHeaderSize, recipient.props);
        message.recipients.push_back(std::move(recipient));
      } else if (name.starts_with(attachmentPrefix)) {
        // Other sub-storages are not decoded here.
        message.attachments.push_back(DecodeAttachment(*sub));
      }
    }
    return message;
  }

 private:
  void DecodeBag(const Storage& storage, size_t headerSize, mapi::PropertyBag& props) const {
    DecodeProperties(storage, headerSize, [&](uint16_t id, mapi::PropValue value) {
      // Tagged ids, and named ids missing from the map, are kept by number.
      const mapi::PropName* name = id >= mapi::kFirstNamedId ? names_.NameOf(id) : nullptr;
      if (name)
        props.Set(*name, std::move(value));
      else
        props.Set(id, std::move(value));
    });
  }

  mapi::Attachment DecodeAttachment(const Storage& storage) const {
    mapi::Attachment attachment;
    DecodeBag(storage, layout::kSubObjectHeaderSize, attachment.props);
    const Storage* inner = storage.FindStorage(layout::SubstgName(layout::kAttachDataObjectTag));
    // If the object storage has no property stream, the attachment is kept without an embedded
    // message.
    if (inner && inner->FindStream(layout::kPropertiesStream))
      attachment.embedded = std::make_shared<mapi::Message>(DecodeMessage(*inner, false));
    return attachment;
  }

  const NamedPropertyMap& names_;
};

}  // namespace

mapi::Message ReadMsg(const uint8_t* data, size_t size) {
  // The depth limit, 66 levels, also bounds the recursion of DecodeMessage through
  // DecodeAttachment.
  Storage root = ReadCompoundFile(data, size, kMaxStorageDepth);
  if (!root.FindStream(layout::kPropertiesStream))
    throw MsgError("not a .msg file: the message has no property stream");
  // The map is read from the root only and serves embedded messages too.
  NamedPropertyMap names = NamedPropertyMap::ReadFrom(root);
  return MessageDecoder(names).DecodeMessage(root, true);
}

mapi::Message ReadMsgFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MsgError("cannot open " + path);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a stream error is refused; reaching the end of the file is not.
  if (in.bad()) throw MsgError("cannot read " + path);
  return ReadMsg(bytes.data(), bytes.size());
}

}  // namespace msg
