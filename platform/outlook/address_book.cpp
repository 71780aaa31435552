// The address book of a PST session: entry IDs for addresses. Address lists belong to
// Exchange servers.
#include "platform/outlook/entry_ids.h"
#include "platform/outlook/objects.h"
#include "platform/members/outlook.h"

namespace outlook {

com::Variant AddressBook::Call(com::DispId id, com::CallKind, const Args& args) {
  switch (id) {
    case member::address_book::kEntryIdForAddress: {
      const QString address = Arg(args, 0).ToString().trimmed();
      if (address.isEmpty()) Raise(QStringLiteral("An entry ID needs an address."));
      const QString type = args.size() > 1 ? args[1].ToString().trimmed() : QString();
      return com::Variant::BStr(QString::fromLatin1(EntryIdForAddress(address, type).toHex().toUpper()));
    }
    case member::address_book::kGlobalAddressList: RaiseNotAvailable("The global address list");
    case member::address_book::kSecondAddressList: RaiseNotAvailable("The Exchange address list");
    default: MemberNotFound();
  }
}

}  // namespace outlook
