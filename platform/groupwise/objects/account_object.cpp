// An account: the logged-in user's mailbox, or a mailbox opened as a proxy.
#include "common/shown_value.h"
#include "platform/groupwise/objects/gw_object.h"
#include "platform/groupwise/objects/objects.h"
#include "platform/members/groupwise.h"

namespace groupwise {
namespace {

namespace account = member::account;

// One user's mailbox. It keeps a handle on the shared post office and the user's record, and it
// gives the user's userId to GwObject as its name.
class AccountObject : public GwObject {
 public:
  AccountObject(Office office, store::UserRecord user)
      : GwObject(ObjectKind::Account, user.userId), office_(std::move(office)), user_(std::move(user)) {}

 protected:
  com::Variant Answer(com::DispId id, com::CallKind call, const Arguments& args) override {
    // Every member is read-only, so a write call is refused before its arguments are checked.
    RequireRead(call);
    switch (id) {
      case account::kRootFolder: {
        args.Expect(0);
        std::optional<store::FolderRecord> root = office_->RootFolder(user_.id);
        // A mailbox with no root folder raises an error, while a missing system address book below
        // gives a null object.
        if (!root)
          throw com::DispatchException(QStringLiteral("The mailbox of %1 has no folders.")
                     .arg(ShownValue(user_.userId)));
        return ObjectResult(MakeFolder(office_, std::move(*root)));
      }
      case account::kSystemAddressBook: {
        args.Expect(0);
        std::optional<store::AddressBookRecord> book = office_->SystemAddressBook();
        return ObjectResult(book ? MakeAddressBook(office_, book->id, user_.id, book->name) : nullptr);
      }
      case account::kTrash: args.Expect(0); return ObjectResult(MakeTrash(office_, user_));
      case account::kDamageNotes:
        args.Expect(0);
        // The notes come back as one string, one per line; an empty list gives an empty string.
        return com::Variant::BStr(office_->DamageNotes(user_.id).join(u'\n'));
      case account::kOpenProxy: args.Expect(1); return ObjectResult(OpenProxy(args.Text(0)));
      case account::kMessageById: {
        args.Expect(1);
        QString itemId = args.Text(0);
        // The item id is looked up only within this user's mailbox.
        std::optional<store::RowId> message = office_->FindMessage(user_.id, itemId);
        if (!message)
          throw com::DispatchException(QStringLiteral("The item %1 was not found.").arg(ShownValue(itemId)));
        return ObjectResult(MakeMessage(office_, *message));
      }
      default: MemberNotFound();
    }
  }

 private:
  // The mailbox behind a system address-book entry, when its owner lets this user in (one's
  // own mailbox always). Entries that are no mailbox give nothing.
  com::DispatchPtr OpenProxy(const QString& entryText) {
    // An unknown entry, or an entry that is not a mailbox, gives a null object rather than an
    // error.
    std::optional<store::EntryRecord> entry = office_->FindSystemEntry(entryText);
    if (!entry || !entry->mailboxUser) return nullptr;
    std::optional<store::UserRecord> owner = office_->User(*entry->mailboxUser);
    if (!owner) return nullptr;
    // Opening one's own mailbox skips the grant check; any other owner must have granted this user
    // proxy access.
    if (owner->id != user_.id && !office_->MayProxy(owner->id, user_.id))
      throw com::DispatchException(QStringLiteral("%1 has not granted you proxy access.")
          .arg(ShownValue(owner->displayName)));
    // The new account shares this account's post office handle.
    return MakeAccount(office_, std::move(*owner));
  }

  Office office_;
  store::UserRecord user_;
};

}  // namespace

com::DispatchPtr MakeAccount(Office office, store::UserRecord user) {
  return std::make_shared<AccountObject>(std::move(office), std::move(user));
}

}  // namespace groupwise
