/*
 * Answers the profile count, a profile's name by position, and the default profile's name. All
 * three come from the snapshot of the profiles file taken when the session created this object, so
 * later changes to the file are not seen here.
 */
#include "platform/members/outlook.h"
#include "platform/outlook/profile_objects.h"

namespace outlook {

ProfileList::ProfileList(std::shared_ptr<SessionState> session)
    : OutlookObject(std::move(session)), profiles_(exchange::ProfilesFile().Read()) {}

com::Variant ProfileList::Call(com::DispId id, com::CallKind, const Args& args) {
  const auto& all = profiles_.profiles;
  switch (id) {
    case member::profiles::kCount: return com::Variant::I4(static_cast<int32_t>(all.size()));
    case member::profiles::kName: {
      const int32_t position = Arg(args, 0).ToI4();
      // Positions are 1-based: with three profiles, 1 to 3 are valid and 0 or 4 raise.
      if (position < 1 || position > static_cast<int32_t>(all.size()))
        Raise(QStringLiteral("There is no Outlook profile at position %1; there are %2.").arg(position).arg(all.size()));
      return com::Variant::BStr(all[static_cast<size_t>(position) - 1].name);
    }
    case member::profiles::kDefaultProfileName: return com::Variant::BStr(profiles_.defaultProfile);
    default: MemberNotFound();
  }
}

}  // namespace outlook
