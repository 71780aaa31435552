// The address book: entry IDs for addresses in every session, and for a live session the
// directory's mail users as address lists.
#include "platform/members/outlook.h"
#include "platform/outlook/entry_ids.h"
#include "platform/outlook/objects.h"
#include "platform/outlook/organisation_stores.h"

namespace outlook {

com::Variant AddressBook::Call(com::DispId id, com::CallKind, const Args& args) {
  switch (id) {
    // Both arguments are trimmed. An address that is empty after trimming raises, and a missing
    // type stays an empty string. The entry ID comes back as upper-case hexadecimal text: bytes
    // 0x0a 0xff give "0AFF".
    case member::address_book::kEntryIdForAddress: {
      const QString address = Arg(args, 0).ToString().trimmed();
      if (address.isEmpty()) Raise(QStringLiteral("An entry ID needs an address."));
      const QString type = args.size() > 1 ? args[1].ToString().trimmed() : QString();
      return com::Variant::BStr(QString::fromLatin1(EntryIdForAddress(address, type).toHex().toUpper()));
    }
    // A mail user that names no address list is shown in both lists.
    case member::address_book::kGlobalAddressList:
      // The organisation's result is not used here. The list reads the directory only when its
      // entries are asked for.
      OrganisationOf(*session(), "The global address list");
      return MakeObject<AddressList>(session(), AddressList::Kind::Global);
    case member::address_book::kSecondAddressList:
      OrganisationOf(*session(), "The Exchange address list");
      return MakeObject<AddressList>(session(), AddressList::Kind::AllUsers);
    default: MemberNotFound();
  }
}

// Each call takes a fresh snapshot of the directory's mail users. The global kind walks the global
// list's users, and any other kind walks every user. Each entry keeps the display name, the legacy
// Exchange DN as its address and the mail attribute as its SMTP address.
com::Variant AddressList::Call(com::DispId id, com::CallKind, const Args&) {
  if (id != member::address_list::kEntries) MemberNotFound();
  std::vector<AddressEntryData> entries;
  const auto add = [&](const directory::MailUser& user) {
    entries.push_back({user.displayName, user.legacyExchangeDn, user.mail});
  };
  directory::ExchangeDirectory& directory = OrganisationOf(*session(), "The address list").directory();
  if (kind_ == Kind::Global)
    directory.ForEachUserOfGlobalList(add);
  else
    directory.ForEachUser(add);
  return MakeObject<AddressEntries>(session(), std::move(entries));
}

com::Variant AddressEntries::Call(com::DispId id, com::CallKind, const Args& args) {
  switch (id) {
    case member::address_entries::kCount: return com::Variant::I4(static_cast<int32_t>(entries_.size()));
    case member::address_entries::kItem: {
      // The index is 1-based. With 3 entries, 1 to 3 are valid, while 0 or 4 raise with both the
      // index and the count.
      const int32_t index = Arg(args, 0).ToI4();
      if (index < 1 || static_cast<size_t>(index) > entries_.size())
        Raise(QStringLiteral("There is no address entry at index %1; the list has %2.").arg(index).arg(entries_.size()));
      return MakeObject<AddressEntry>(session(), entries_[static_cast<size_t>(index) - 1]);
    }
    default: MemberNotFound();
  }
}

com::Variant AddressEntry::Call(com::DispId id, com::CallKind, const Args&) {
  switch (id) {
    case member::address_entry::kName: return com::Variant::BStr(data_.name);
    case member::address_entry::kAddress: return com::Variant::BStr(data_.address);
    case member::address_entry::kSmtpAddress: return com::Variant::BStr(data_.smtpAddress);
    default: MemberNotFound();
  }
}

}  // namespace outlook
