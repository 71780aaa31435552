// An item: properties, bodies, saving into its folder, copying into folders and onto items of
// any session, saving as and importing from message files, documents and contact pictures.
#include <QFile>
#include <QFileInfo>

#include "common/shown_value.h"
#include "formats/mapi/prop_ids.h"
#include "formats/rtf/compressed_rtf.h"
#include "formats/rtf/rtf_text.h"
#include "platform/outlook/contact_item.h"
#include "platform/outlook/message_files.h"
#include "platform/members/outlook.h"
#include "platform/outlook/objects.h"
#include "platform/outlook/property_values.h"

namespace outlook {
namespace {

using com::CallKind;
namespace id = mapi::id;

// Stored beside the HTML body, since this file always encodes that body as UTF-8.
constexpr int32_t kCodePageUtf8 = 65001;

QString Text(const mapi::PropertyBag& bag, uint16_t tag) { return QString::fromStdU16String(bag.GetString(tag)); }

void SetText(mapi::PropertyBag& bag, uint16_t tag, const QString& text) {
  bag.Set(tag, mapi::PropValue::Unicode(text.toStdU16String()));
}

const mapi::Bytes* BinaryOf(const mapi::PropertyBag& bag, uint16_t tag) {
  const mapi::PropValue* value = bag.Get(tag);
  return value ? value->As<mapi::Bytes>() : nullptr;
}

// Reads the whole file into memory. A failed open or a read error raises with the path and Qt's
// error text.
mapi::Bytes ReadWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    Raise(QStringLiteral("Cannot read \"%1\": %2").arg(ShownValue(path), file.errorString()));
  const QByteArray bytes = file.readAll();
  // readAll can return partial data without failing, so the device's error state is checked
  // afterwards.
  if (file.error() != QFileDevice::NoError)
    Raise(QStringLiteral("Cannot read \"%1\": %2").arg(ShownValue(path), file.errorString()));
  return mapi::Bytes(bytes.begin(), bytes.end());
}

// An attachment holding a file's bytes, named after the file.
std::shared_ptr<mapi::Attachment> FileAttachment(const QString& path, const QString& name) {
  auto attachment = std::make_shared<mapi::Attachment>();
  mapi::PropertyBag& props = attachment->props;
  mapi::Bytes data = ReadWholeFile(path);
  // The size property is 32-bit, so it is capped at INT32_MAX; the data itself is kept whole.
  props.Set(id::kAttachSize, mapi::PropValue::Int32(static_cast<int32_t>(std::min<size_t>(data.size(), INT32_MAX))));
  props.Set(id::kAttachDataBin, mapi::PropValue::Binary(std::move(data)));
  props.Set(id::kAttachMethod, mapi::PropValue::Int32(mapi::id::kAttachByValue));
  SetText(props, id::kAttachLongFilename, name);
  SetText(props, id::kAttachFilename, name);
  SetText(props, id::kDisplayName, name);
  const QString suffix = QFileInfo(name).suffix();
  // Only the last suffix is used: "archive.tar.gz" gives ".gz". A name without a suffix sets no
  // extension.
  if (!suffix.isEmpty()) SetText(props, id::kAttachExtension, QLatin1Char('.') + suffix);
  return attachment;
}

QByteArray EntryIdFromHex(const QString& hex) {
  const QByteArray text = hex.trimmed().toLatin1();
  // Needs an even count of hexadecimal digits after trimming: "0A1b" passes, while "0A1" and
  // "0x0A" fail.
  const bool isHex = text.size() % 2 == 0 &&
                     std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  if (!isHex) Raise(QStringLiteral("An entry ID must be given as hexadecimal text."));
  return QByteArray::fromHex(text);
}

}  // namespace

void Item::TakeContent(mapi::Message message) {
  // Locks the target item's session, since the content may come from an item of another session.
  std::lock_guard lock(session()->mutex);
  session()->CheckLoggedOn();
  data_->Assign(std::move(message));
}

com::Variant Item::Call(com::DispId dispId, CallKind kind, const Args& args) {
  const bool put = kind == CallKind::PropertyPut;
  mapi::PropertyBag& props = data_->props;
  switch (dispId) {
    case member::item::kSubject:
      if (put) SetText(props, id::kSubject, Arg(args, 0).ToString());
      return put ? com::Variant() : com::Variant::BStr(Text(props, id::kSubject));
    case member::item::kNamedPropertyTag: return NamedPropertyTag(args);
    case member::item::kProperty:
      // A read takes the tag from the first argument; a write also takes the value from the
      // second.
      if (!put) return GetProperty(props, NamesFor(*session(), *data_), Arg(args, 0).ToI4());
      PutProperty(props, NamesFor(*session(), *data_), Arg(args, 0).ToI4(), Arg(args, 1));
      return {};
    case member::item::kCopyTo: return CopyTo(Arg(args, 0));
    case member::item::kSave: return Save();
    case member::item::kBody:
      if (put) SetText(props, id::kBody, Arg(args, 0).ToString());
      return put ? com::Variant() : com::Variant::BStr(Text(props, id::kBody));
    case member::item::kHtmlBody: {
      if (put) {
        // Stored as UTF-8 bytes together with the UTF-8 code page, so the getter below decodes it
        // as UTF-8.
        const QByteArray html = Arg(args, 0).ToString().toUtf8();
        props.Set(id::kHtml, mapi::PropValue::Binary(mapi::Bytes(html.begin(), html.end())));
        props.Set(id::kInternetCodepage, mapi::PropValue::Int32(kCodePageUtf8));
        return {};
      }
      const mapi::Bytes* html = BinaryOf(props, id::kHtml);
      // An item with no HTML body reads as empty text.
      return com::Variant::BStr(html ? QString::fromUtf8(reinterpret_cast<const char*>(html->data()),
                                                         static_cast<qsizetype>(html->size()))
                                     : QString());
    }
    case member::item::kRtfBody: {
      if (put) {
        // RTF is 8-bit text: characters beyond one byte must already be escaped in it.
        const QByteArray rtf = Arg(args, 0).ToString().toLatin1();
        const std::string_view rtfText(rtf.constData(), static_cast<size_t>(rtf.size()));
        props.Set(id::kRtfCompressed, mapi::PropValue::Binary(rtf::CompressRtf(rtfText)));
        // As in Outlook, the plain body follows the RTF body, so readers of either see one text.
        props.Set(id::kBody, mapi::PropValue::Unicode(rtf::RtfToPlainText(rtfText)));
        props.Set(id::kRtfInSync, mapi::PropValue::Boolean(true));
        return {};
      }
      const mapi::Bytes* compressed = BinaryOf(props, id::kRtfCompressed);
      // An item with no compressed RTF reads as empty; damaged data raises with the decompressor's
      // reason.
      if (!compressed) return com::Variant::BStr(QString());
      const rtf::DecompressResult rtf = rtf::DecompressRtf(*compressed);
      if (!rtf.ok()) Raise(QStringLiteral("The item's RTF body is damaged: %1").arg(QString::fromStdString(rtf.error)));
      // Decoded as Latin-1, byte for byte, to match the Latin-1 encoding used by the setter above.
      return com::Variant::BStr(QString::fromLatin1(reinterpret_cast<const char*>(rtf.rtf.data()),
                                                    static_cast<qsizetype>(rtf.rtf.size())));
    }
    case member::item::kDocumentText: {
      // The name of the document file an "IPM.Document" item holds.
      mapi::Attachment* document = data_->attachments.empty() ? nullptr : data_->attachments.front().get();
      if (!put) return com::Variant::BStr(document ? Text(document->props, id::kAttachLongFilename) : QString());
      if (!document) Raise(QStringLiteral("The item holds no document file to name."));
      const QString name = Arg(args, 0).ToString();
      SetText(document->props, id::kAttachLongFilename, name);
      SetText(document->props, id::kDisplayName, name);
      return {};
    }
    case member::item::kSenderEntryId:
    case member::item::kSentRepresentingEntryId: {
      // These entry IDs can only be set; reading one goes to MemberNotFound.
      if (!put) MemberNotFound();
      const QByteArray entryId = EntryIdFromHex(Arg(args, 0).ToString());
      // The member called picks the property: sender or sent-representing.
      props.Set(dispId == member::item::kSenderEntryId ? id::kSenderEntryId : id::kSentRepresentingEntryId,
                mapi::PropValue::Binary(mapi::Bytes(entryId.begin(), entryId.end())));
      return {};
    }
    case member::item::kImport: return Import(Arg(args, 0).ToString(), Arg(args, 1).ToI4());
    case member::item::kSaveAs: return SaveAs(Arg(args, 0).ToString(), Arg(args, 1).ToI4());
    case member::item::kAttachments: return MakeObject<Attachments>(session(), data_);
    case member::item::kRecipients: return MakeObject<Recipients>(session(), data_);
    case member::item::kSession: return MakeObject<Session>(session());
    case member::item::kImportDocument: return AttachDocument(Arg(args, 0).ToString());
    case member::item::kSetContactPicture: return SetContactPicture(Arg(args, 0).ToString());
    default: MemberNotFound();
  }
}

com::Variant Item::Save() {
  // Only an item that has both a store and a folder can be saved in place.
  if (!data_->store || !data_->folder) {
    Raise(QStringLiteral("This item was opened from a file and belongs to no folder; copy it into a folder instead."));
  }
  // Read before the save, because adding a message fills in saved.
  const bool adding = !data_->saved;
  // A saved item is updated in place. A new one is added and its id kept in saved, so the next
  // Save updates it instead of adding it again.
  data_->LendMessage([&](const mapi::Message& message) {
    if (data_->saved) {
      data_->store->UpdateMessage(*data_->saved, message);
    } else {
      data_->saved = data_->store->AddMessage(*data_->folder, message);
    }
  });
  // A new item whose save failed is taken out again and stays unsaved: a caller that then
  // places it another way would otherwise have it twice once a later commit goes through.
  CommitOrTakeBack(*data_->store, [&] {
    // A failed update of an item that was already saved is not undone here; only a new item is
    // taken out again.
    if (!adding) return;
    data_->store->DeleteMessage(*data_->saved);
    data_->saved.reset();
  });
  return {};
}

com::Variant Item::CopyTo(const com::Variant& destination) {
  // A Nothing destination becomes a null target and so reaches the error below.
  const com::DispatchPtr target = destination.IsNoObject() ? nullptr : destination.ToDispatch();
  if (auto folder = std::dynamic_pointer_cast<Folder>(target)) {
    // The message is lent for the length of the copy; AddCopy locks the folder's session while it
    // works.
    data_->LendMessage([&](const mapi::Message& message) { folder->AddCopy(message); });
  } else if (auto item = std::dynamic_pointer_cast<Item>(target)) {
    // The target is given its own message, which TakeContent moves into the target's data.
    item->TakeContent(data_->ToMessage());
  } else {
    Raise(QStringLiteral("An item can be copied only into a folder or onto another item."));
  }
  return {};
}

com::Variant Item::SaveAs(const QString& path, int32_t format) {
  if (path.isEmpty()) Raise(QStringLiteral("No file name was given."));
  // Lent, not copied: a body or attachments of hundreds of megabytes are held once.
  data_->LendMessage([&](const mapi::Message& message) {
    // Only a contact saved as RFC 822 gets the subject and the vCard attachment, and these go on a
    // copy, so the item stays as it was.
    if (format == file_format::kRfc822 && IsContact(message.props))
      WriteMessageFile(path, ContactAsMimeMessage(message), format);
    else
      WriteMessageFile(path, message, format);
  });
  return {};
}

com::Variant Item::Import(const QString& path, int32_t format) {
  // The file is read before Assign, so a file that cannot be read leaves the item as it was.
  data_->Assign(ReadMessageFile(path, format));
  return {};
}

com::Variant Item::NamedPropertyTag(const Args& args) {
  const QString guidText = Arg(args, 0).ToString();
  const auto guid = mapi::Guid::Parse(guidText.toStdU16String());
  if (!guid) Raise(QStringLiteral("\"%1\" is not a property set GUID.").arg(ShownValue(guidText)));
  const com::Variant& key = Arg(args, 1);
  mapi::PropName name{*guid, {}};
  // A string key names the property by name; a key of any other type is read as a 32-bit numeric
  // id.
  if (key.type() == com::VarType::BStr) {
    if (key.ToString().isEmpty()) Raise(QStringLiteral("A named property needs a name."));
    name.id = key.ToString().toStdU16String();
  } else {
    name.id = static_cast<uint32_t>(key.ToI4());
  }
  const uint16_t propId = NamesFor(*session(), *data_).IdFor(name);
  // The property id goes in the upper 16 bits with the type bits left zero: id 0x8001 gives
  // 0x80010000.
  return com::Variant::I4(static_cast<int32_t>(static_cast<uint32_t>(propId) << 16));
}

com::Variant Item::AttachDocument(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // Put at the front, so that DocumentText reads it as the first attachment.
  data_->attachments.insert(data_->attachments.begin(), FileAttachment(path, name));
  // The file name becomes the subject only when the item has none.
  if (Text(data_->props, id::kSubject).isEmpty()) SetText(data_->props, id::kSubject, name);
  return {};
}

com::Variant Item::SetContactPicture(const QString& path) {
  // Named ContactPicture.jpg, whatever the name of the file it was read from.
  auto picture = FileAttachment(path, QStringLiteral("ContactPicture.jpg"));
  picture->props.Set(id::kAttachmentContactPhoto, mapi::PropValue::Boolean(true));
  picture->props.Set(id::kAttachmentHidden, mapi::PropValue::Boolean(true));
  picture->props.Set(id::kRenderingPosition, mapi::PropValue::Int32(-1));
  // A contact has one picture: a new one takes the old one's place.
  std::erase_if(data_->attachments, [](const auto& attachment) {
    return attachment->props.GetBool(id::kAttachmentContactPhoto);
  });
  data_->attachments.push_back(std::move(picture));
  // The contact itself is flagged as having a picture, through the address set's named property.
  data_->props.Set(mapi::PropName{mapi::guids::kPsetidAddress, mapi::lid::kHasPicture}, mapi::PropValue::Boolean(true));
  return {};
}

}  // namespace outlook
