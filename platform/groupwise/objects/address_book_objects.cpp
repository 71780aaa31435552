// Address books, their entries and the entries' fields.
#include "platform/groupwise/file_writer.h"
#include "platform/groupwise/objects/collection.h"
#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/objects/objects.h"

namespace groupwise {
namespace {

using com::Variant;

class FieldObject : public GwObject {
 public:
  explicit FieldObject(store::FieldRecord field) : GwObject(ObjectKind::Field, field.name), field_(std::move(field)) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    switch (id) {
      case 0x60010000: return Variant::BStr(field_.name);
      // Values are kept as text; dates in the month/day/year form the client shows.
      case 0: return Variant::BStr(field_.value);
      default: MemberNotFound();
    }
  }

 private:
  store::FieldRecord field_;
};

class EntryObject : public GwObject {
 public:
  EntryObject(Office office, store::EntryRecord entry)
      : GwObject(ObjectKind::Entry, entry.displayText), office_(std::move(office)), entry_(std::move(entry)) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    if (id == 0x60070004) {
      args.Expect(1);
      SavePhoto(args.Text(0));
      return {};
    }
    args.Expect(0);
    switch (id) {
      case 0: return Variant::BStr(entry_.displayText);
      case 0x60010000: return Variant::BStr(entry_.name);
      case 0x60050000: return ObjectResult(MakeCategories(entry_.displayText, office_->EntryCategories(entry_.id)));
      case 0x60070002: return Variant::Bool(entry_.hasPhoto);
      case 0x60020001: return ObjectResult(Fields());
      default: MemberNotFound();
    }
  }

 private:
  void SavePhoto(const QString& path) {
    if (!entry_.hasPhoto) throw com::DispatchException(QStringLiteral("%1 has no photo.").arg(entry_.displayText));
    WriteFileOrRaise(path, office_->Photo(entry_.id));
  }

  com::DispatchPtr Fields() {
    auto fields = std::make_shared<std::vector<store::FieldRecord>>(office_->Fields(entry_.id));
    return std::make_shared<Collection>(
        ObjectKind::FieldCollection, entry_.displayText, 0x60010002, fields->size(),
        [fields](size_t i) { return std::make_shared<FieldObject>((*fields)[i]); },
        [fields](const QString& name) -> com::DispatchPtr {
          for (const store::FieldRecord& field : *fields)
            if (field.name == name) return std::make_shared<FieldObject>(field);
          return nullptr;
        });
  }

  Office office_;
  store::EntryRecord entry_;
};

class AddressBookObject : public GwObject {
 public:
  AddressBookObject(Office office, store::RowId book)
      : GwObject(ObjectKind::AddressBook, {}), office_(std::move(office)), book_(book) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    if (id != 0x60010005) MemberNotFound();
    std::vector<store::RowId> ids = office_->Entries(book_);
    size_t count = ids.size();
    return ObjectResult(std::make_shared<Collection>(
        ObjectKind::EntryCollection, QString(), 0x60010003, count,
        [office = office_, ids = std::move(ids)](size_t i) { return MakeEntry(office, ids[i]); }));
  }

 private:
  Office office_;
  store::RowId book_;
};

}  // namespace

com::DispatchPtr MakeAddressBook(Office office, store::RowId book) {
  return std::make_shared<AddressBookObject>(std::move(office), book);
}

com::DispatchPtr MakeEntry(Office office, store::RowId entry) {
  store::EntryRecord record = office->Entry(entry);
  return std::make_shared<EntryObject>(std::move(office), std::move(record));
}

}  // namespace groupwise
