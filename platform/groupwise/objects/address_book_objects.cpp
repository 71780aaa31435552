// Address books, their entries and the entries' fields.
#include "common/shown_value.h"
#include "platform/groupwise/file_writer.h"
#include "platform/groupwise/objects/collection.h"
#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/objects/objects.h"
#include "platform/groupwise/oversized_text.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

using com::Variant;

// One named text field of an address-book entry, answered from a record read when the field was
// made.
class FieldObject : public GwObject {
 public:
  explicit FieldObject(store::FieldRecord field) : GwObject(ObjectKind::Field, field.name), field_(std::move(field)) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    // No member takes arguments, so the count is checked once for all of them.
    args.Expect(0);
    switch (id) {
      case member::field::kName: return Variant::BStr(field_.name);
      // Values are kept as text; dates in the month/day/year form the client shows.
      case member::field::kValue: return Variant::BStr(field_.value);
      default: MemberNotFound();
    }
  }

 private:
  store::FieldRecord field_;
};

// Answers from the entry record read in MakeEntry. Categories, fields and the photo are fetched
// from the office on each call.
class EntryObject : public GwObject {
 public:
  EntryObject(Office office, store::EntryRecord entry)
      : GwObject(ObjectKind::Entry, entry.displayText), office_(std::move(office)), entry_(std::move(entry)) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    // An oversized entry refuses every member, SavePhoto included, before any work is done.
    if (entry_.oversized) RaiseOversizedText(entry_);
    // SavePhoto is the only member with an argument, so it is handled before the zero-argument
    // check below.
    if (id == member::entry::kSavePhoto) {
      args.Expect(1);
      SavePhoto(args.Text(0));
      return {};
    }
    args.Expect(0);
    switch (id) {
      case member::entry::kDisplayText: return Variant::BStr(entry_.displayText);
      case member::entry::kName: return Variant::BStr(entry_.name);
      case member::entry::kCategories: return ObjectResult(MakeCategories(entry_.displayText, office_->EntryCategories(entry_.id)));
      case member::entry::kHasPhoto: return Variant::Bool(entry_.hasPhoto);
      case member::entry::kFields: return ObjectResult(Fields());
      default: MemberNotFound();
    }
  }

 private:
  void SavePhoto(const QString& path) {
    // An entry without a photo raises before the path is touched, so no file is created.
    if (!entry_.hasPhoto)
      throw com::DispatchException(QStringLiteral("%1 has no photo.").arg(ShownValue(entry_.displayText)));
    WriteFileOrRaise(path, office_->Photo(entry_.id));
  }

  com::DispatchPtr Fields() {
    // The fields are read once per call into a shared vector. Both lambdas capture it, so it lives
    // as long as the collection that uses it.
    auto fields = std::make_shared<std::vector<store::FieldRecord>>(office_->Fields(entry_.id));
    return std::make_shared<Collection>(
        ObjectKind::FieldCollection, entry_.displayText, member::fields::kCount, fields->size(),
        [fields](size_t i) { return std::make_shared<FieldObject>((*fields)[i]); },
        [fields](const QString& name) -> com::DispatchPtr {
          // The search by name is linear. When two fields share a name the first one wins, and no
          // match gives null.
          for (const store::FieldRecord& field : *fields)
            if (field.name == name) return std::make_shared<FieldObject>(field);
          return nullptr;
        });
  }

  Office office_;
  store::EntryRecord entry_;
};

// Lists the entries of one address book as seen by one user through a named list; its GwObject
// name is empty.
class AddressBookObject : public GwObject {
 public:
  AddressBookObject(Office office, store::RowId book, store::RowId user, QString listName)
      : GwObject(ObjectKind::AddressBook, {}),
        office_(std::move(office)),
        book_(book),
        user_(user),
        listName_(std::move(listName)) {}

 protected:
  Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    RequireRead(call);
    args.Expect(0);
    // Entries is the only member.
    if (id != member::address_book::kEntries) MemberNotFound();
    store::ItemIds entries = office_->Entries(book_, user_, listName_);
    // The count is taken before the ids are moved into the lambda. The order in which function
    // arguments are evaluated is unspecified, so reading the size inside the call could see an
    // emptied vector.
    size_t count = entries.ids.size();
    return ObjectResult(std::make_shared<Collection>(
        ObjectKind::EntryCollection, QString(), member::entries::kCount, count,
        [office = office_, ids = std::move(entries.ids)](size_t i) { return MakeEntry(office, ids[i]); },
        std::move(entries.unchecked), std::move(entries.foundLater)));
  }

 private:
  Office office_;
  store::RowId book_;
  store::RowId user_;
  QString listName_;
};

}  // namespace

com::DispatchPtr MakeAddressBook(Office office, store::RowId book, store::RowId user, QString listName) {
  return std::make_shared<AddressBookObject>(std::move(office), book, user, std::move(listName));
}

com::DispatchPtr MakeEntry(Office office, store::RowId entry) {
  // The record is read before the office handle is moved into the object.
  store::EntryRecord record = office->Entry(entry);
  return std::make_shared<EntryObject>(std::move(office), std::move(record));
}

}  // namespace groupwise
