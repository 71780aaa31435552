#include "platform/profman/register.h"

#include <QString>

#include "platform/com/prog_id_registry.h"
#include "platform/exchange/profiles_file.h"
#include "platform/profman/profile_manager.h"

namespace profman {

void Register() {
  // Each manager works on the profiles file named when it is created.
  com::RegisterProgId(QString::fromUtf8(kProgId),
                      [] { return std::make_shared<ProfileManager>(exchange::ProfilesFile()); });
}

}  // namespace profman
