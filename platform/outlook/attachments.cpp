// An item's attachments: files added as attachments, their properties, removal and saving
// their content to files. A new attachment joins its item when it is saved.
#include <QFile>
#include <QFileInfo>
#include <system_error>

#include "common/atomic_file.h"
#include "common/shown_value.h"
#include "formats/mapi/prop_ids.h"
#include "platform/outlook/objects.h"
#include "platform/members/outlook.h"
#include "platform/outlook/property_values.h"

namespace outlook {
namespace {

using com::CallKind;
namespace id = mapi::id;

void SetText(mapi::PropertyBag& bag, uint16_t tag, const QString& text) {
  bag.Set(tag, mapi::PropValue::Unicode(text.toStdU16String()));
}

// Raises with the path shown through ShownValue and the file's own error text, and never returns.
[[noreturn]] void RaiseUnreadable(const QString& path, const QFile& file) {
  Raise(QStringLiteral("Cannot read \"%1\": %2").arg(ShownValue(path), file.errorString()));
}

// The file's bytes read straight into the attachment's buffer, without a copy in between.
mapi::Bytes ReadWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) RaiseUnreadable(path, file);
  // The buffer is sized from the file's size at open. A negative size gives an empty buffer, and
  // the whole content is then picked up by readAll below.
  mapi::Bytes bytes(static_cast<size_t>(std::max<qint64>(file.size(), 0)));
  size_t filled = 0;
  while (filled < bytes.size()) {
    const qint64 read = file.read(reinterpret_cast<char*>(bytes.data() + filled), static_cast<qint64>(bytes.size() - filled));
    if (read < 0) RaiseUnreadable(path, file);
    // A file that ends before the buffer is full has shrunk, so the buffer is cut to the bytes
    // actually read.
    if (read == 0) break;
    filled += static_cast<size_t>(read);
  }
  bytes.resize(filled);
  // What a file that grew since its size was taken (or that reports none) holds beyond it.
  const QByteArray rest = file.readAll();
  // A read error during readAll raises instead of returning part of the file.
  if (file.error() != QFileDevice::NoError) RaiseUnreadable(path, file);
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

}  // namespace

// Converts a 1-based index to 0-based and raises outside 1..count. With two attachments, 2 gives 1
// and 3 raises.
size_t Attachments::Index(const com::Variant& oneBased) const {
  const int32_t index = oneBased.ToI4();
  if (index < 1 || static_cast<size_t>(index) > item_->attachments.size()) {
    Raise(QStringLiteral("There is no attachment at index %1; the item has %2.").arg(index).arg(item_->attachments.size()));
  }
  return static_cast<size_t>(index) - 1;
}

com::Variant Attachments::Call(com::DispId dispId, CallKind, const Args& args) {
  switch (dispId) {
    case member::attachments::kAdd: return AddFromFile(args);
    case member::attachments::kCount: return com::Variant::I4(static_cast<int32_t>(item_->attachments.size()));
    // The object shares the attachment with the item's list, so puts through it change the item's
    // attachment.
    case member::attachments::kItem: return MakeObject<AttachmentObject>(session(), item_, item_->attachments[Index(Arg(args, 0))]);
    case member::attachments::kRemove: {
      const size_t index = Index(Arg(args, 0));
      // Later attachments move down one place, so index n now names what was n+1.
      item_->attachments.erase(item_->attachments.begin() + static_cast<std::ptrdiff_t>(index));
      return {};
    }
    default: MemberNotFound();
  }
}

// The arguments are path, a second that is not read, position and display name. A missing position
// stores -1. An empty or missing name falls back to the path's file name.
com::Variant Attachments::AddFromFile(const Args& args) {
  const QString path = Arg(args, 0).ToString();
  const int32_t position = args.size() > 2 ? args[2].ToI4() : -1;
  QString name = args.size() > 3 ? args[3].ToString() : QString();
  if (name.isEmpty()) name = QFileInfo(path).fileName();

  mapi::Bytes bytes = ReadWholeFile(path);
  const size_t size = bytes.size();

  auto attachment = std::make_shared<mapi::Attachment>();
  mapi::PropertyBag& props = attachment->props;
  props.Set(id::kAttachMethod, mapi::PropValue::Int32(id::kAttachByValue));
  props.Set(id::kAttachDataBin, mapi::PropValue::Binary(std::move(bytes)));
  // Clamped, so a file over 2 GiB records INT32_MAX instead of a wrapped negative size.
  props.Set(id::kAttachSize, mapi::PropValue::Int32(static_cast<int32_t>(std::min<size_t>(size, INT32_MAX))));
  props.Set(id::kRenderingPosition, mapi::PropValue::Int32(position));
  SetText(props, id::kAttachLongFilename, name);
  SetText(props, id::kAttachFilename, name);
  SetText(props, id::kDisplayName, name);
  const QString suffix = QFileInfo(name).suffix();
  // Set only when the name has a suffix, stored with a leading dot: "report.pdf" gives ".pdf".
  if (!suffix.isEmpty()) SetText(props, id::kAttachExtension, QLatin1Char('.') + suffix);
  // The new attachment is not yet in the item's list; only its save member adds it.
  return MakeObject<AttachmentObject>(session(), item_, std::move(attachment));
}

com::Variant AttachmentObject::Call(com::DispId dispId, CallKind kind, const Args& args) {
  mapi::PropertyBag& props = attachment_->props;
  switch (dispId) {
    case member::attachment::kProperty:
      // Any kind other than a put reads the property. A put takes the tag first and the value
      // second.
      if (kind != CallKind::PropertyPut) return GetProperty(props, NamesFor(*session(), *item_), Arg(args, 0).ToI4());
      PutProperty(props, NamesFor(*session(), *item_), Arg(args, 0).ToI4(), Arg(args, 1));
      return {};
    case member::attachment::kSave: {
      auto& list = item_->attachments;
      // Added only when absent, so a second save still leaves one entry.
      if (std::find(list.begin(), list.end(), attachment_) == list.end()) list.push_back(attachment_);
      return {};
    }
    case member::attachment::kSaveToFile: {
      const mapi::PropValue* value = props.Get(id::kAttachDataBin);
      const mapi::Bytes* data = value ? value->As<mapi::Bytes>() : nullptr;
      // Embedded messages and attachments without binary data raise instead of writing a file.
      if (!data || attachment_->embedded) Raise(QStringLiteral("The attachment holds no file content."));
      const QString path = Arg(args, 0).ToString();
      try {
        // Written beside and moved into place: a write that fails (a full disk) leaves no file.
        common::WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                    {reinterpret_cast<const char*>(data->data()), data->size()}, 0666,
                                    common::Durability::kWhole);
      } catch (const std::system_error& e) {
        Raise(QStringLiteral("Cannot write \"%1\": %2")
                  .arg(ShownValue(path), QString::fromStdString(e.code().message())));
      }
      return {};
    }
    // Gives the first non-empty value among the long file name, the short file name and the
    // display name. When all three are empty, it gives an empty string.
    case member::attachment::kFileName: {
      for (const uint16_t tag : {id::kAttachLongFilename, id::kAttachFilename, id::kDisplayName}) {
        const std::u16string name = props.GetString(tag);
        if (!name.empty()) return com::Variant::BStr(QString::fromStdU16String(name));
      }
      return com::Variant::BStr(QString());
    }
    default: MemberNotFound();
  }
}

}  // namespace outlook
