// Attachments, categories, and the document behind a document reference.
#include <limits>

#include "platform/groupwise/file_writer.h"
#include "platform/groupwise/mime_renderer.h"
#include "platform/groupwise/objects/collection.h"
#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/objects/objects.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

using com::Variant;

constexpr int32_t kEmbeddedMessage = 2;

// Wraps one attachment record together with the office it came from. Every member is read-only,
// and Save is the only one that takes an argument.
class AttachmentObject : public GwObject {
 public:
  AttachmentObject(Office office, store::AttachmentRecord attachment)
      : GwObject(ObjectKind::Attachment, attachment.name), office_(std::move(office)), attachment_(std::move(attachment)) {}

 protected:
  // Save is handled before Expect(0) because it takes a path argument and every other member takes
  // none.
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    if (id == member::attachment::kSave) {
      args.Expect(1);
      Save(args.Text(0));
      return {};
    }
    args.Expect(0);
    switch (id) {
      case member::attachment::kName: return Variant::BStr(attachment_.name);
      case member::attachment::kSize:
        // An I4 cannot hold sizes past int32 max, so a 3 GB attachment raises an overflow instead
        // of turning into a negative number.
        if (attachment_.size > std::numeric_limits<int32_t>::max()) throw com::OleException(com::status::kOverflow);
        return Variant::I4(static_cast<int32_t>(attachment_.size));
      case member::attachment::kType: return Variant::I4(attachment_.type);
      case member::attachment::kEmbeddedMessage:
        // If the attachment is not an embedded message, the answer is a null object; otherwise the
        // embedded row is loaded as a full message through MakeMessage.
        return ObjectResult(attachment_.embeddedMessage ? MakeMessage(office_, *attachment_.embeddedMessage) : nullptr);
      case member::attachment::kMimeType: return Variant::BStr(attachment_.mimeType);
      case member::attachment::kContentId: return Variant::BStr(attachment_.contentId);
      default: MemberNotFound();
    }
  }

 private:
  // An embedded message is written as a MIME file rendered from its loaded message record; any
  // other attachment writes its content bytes, which are fetched by attachment id only when Save
  // is called.
  void Save(const QString& path) {
    if (attachment_.embeddedMessage) {
      store::MessageRecord inner = office_->Message(*attachment_.embeddedMessage);
      SaveMimeFile(*office_, inner, path);
      return;
    }
    WriteFileOrRaise(path, office_->AttachmentContent(attachment_.id));
  }

  Office office_;
  store::AttachmentRecord attachment_;
};

class CategoryObject : public GwObject {
 public:
  explicit CategoryObject(QString name) : GwObject(ObjectKind::Category, name), name_(std::move(name)) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    if (id != member::category::kName) MemberNotFound();
    return Variant::BStr(name_);
  }

 private:
  QString name_;
};

class DocumentFileObject : public GwObject {
 public:
  DocumentFileObject(Office office, store::DocumentRecord document)
      : GwObject(ObjectKind::DocumentFile, document.name), office_(std::move(office)), document_(std::move(document)) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    // Two ways of saving the document's current version; both write the file.
    if (id != member::document_file::kSave && id != member::document_file::kSaveAlternate) MemberNotFound();
    args.Expect(1);
    // The content is read from the office on every save, not when the object is made.
    WriteFileOrRaise(args.Text(0), office_->DocumentContent(document_.id));
    return {};
  }

 private:
  Office office_;
  store::DocumentRecord document_;
};

// Its File member builds a new DocumentFileObject on each read, sharing the office and taking a
// copy of this record.
class DocumentObject : public GwObject {
 public:
  DocumentObject(Office office, store::DocumentRecord document)
      : GwObject(ObjectKind::Document, document.name), office_(std::move(office)), document_(std::move(document)) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    if (id != member::document::kFile) MemberNotFound();
    return ObjectResult(std::make_shared<DocumentFileObject>(office_, document_));
  }

 private:
  Office office_;
  store::DocumentRecord document_;
};

}  // namespace

com::DispatchPtr MakeAttachment(Office office, store::AttachmentRecord attachment) {
  return std::make_shared<AttachmentObject>(std::move(office), std::move(attachment));
}

com::DispatchPtr MakeDocument(Office office, store::RowId document) {
  // The record is read right away, so a store failure surfaces while the document object is being
  // created rather than on a later member call.
  store::DocumentRecord record = office->Document(document);
  return std::make_shared<DocumentObject>(std::move(office), std::move(record));
}

com::DispatchPtr MakeCategories(QString identity, QStringList names) {
  // The count is taken before names is moved into the factory, because after the move names.size()
  // no longer describes the list.
  size_t count = static_cast<size_t>(names.size());
  return std::make_shared<Collection>(ObjectKind::CategoryCollection, std::move(identity), member::categories::kCount, count,
                                      [names = std::move(names)](size_t i) {
                                        // The collection passes 0-based positions, so Item(1)
                                        // yields names[0].
                                        return std::make_shared<CategoryObject>(names[static_cast<qsizetype>(i)]);
                                      });
}

}  // namespace groupwise
