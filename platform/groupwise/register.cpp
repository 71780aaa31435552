/*
 * Registers kProgId with a factory that makes a new session object for each creation.
 */
#include "platform/groupwise/register.h"

#include "platform/com/prog_id_registry.h"
#include "platform/groupwise/objects/objects.h"

namespace groupwise {

void Register() { com::RegisterProgId(QString::fromLatin1(kProgId), [] { return MakeSession(); }); }

}  // namespace groupwise
