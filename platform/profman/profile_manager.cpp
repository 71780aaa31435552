#include "platform/profman/profile_manager.h"

#include "platform/com/exceptions.h"
#include "platform/members/profile_manager.h"
#include "platform/profman/profile_objects.h"

namespace profman {

com::Variant ProfileManager::Call(com::DispId id, const Args& args) {
  switch (id) {
    case member::profiles::kCount: return com::Variant::I4(static_cast<int32_t>(file_.Read().profiles.size()));
    case member::profiles::kItem: {
      const int32_t position = Arg(args, 0).ToI4();
      exchange::Profiles profiles = file_.Read();
      if (position < 1 || position > static_cast<int32_t>(profiles.profiles.size()))
        throw com::DispatchException(QStringLiteral("There is no Outlook profile at position %1; there are %2.")
                                         .arg(position)
                                         .arg(profiles.profiles.size()));
      return com::Variant::Dispatch(
          std::make_shared<ProfileObject>(std::move(profiles.profiles[static_cast<size_t>(position) - 1])));
    }
    case member::profiles::kAdd:
      // The other arguments (FALSE, FALSE, 0) ask for nothing a profile of ours could offer.
      Add(Arg(args, 0).ToString());
      return {};
    case member::profiles::kDelete:
      file_.DeleteAt(Arg(args, 0).ToI4());
      return {};
    default: MemberNotFound();
  }
}

void ProfileManager::Add(const QString& name) {
  // A blank name could never be chosen again: the profile lists leave blank names out.
  if (name.trimmed().isEmpty()) throw com::DispatchException(QStringLiteral("An Outlook profile needs a name."));
  file_.Add(exchange::Profile{name, {}});
}

}  // namespace profman
