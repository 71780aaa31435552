/*
 * Maps a message's class name to the member table it answers with, by prefix match on the trimmed,
 * upper-cased name. Table order matters: a more specific prefix must come before the one it
 * extends. For example, " gw.message.mail.ngw.discuss.x" gives DiscussionNote because that entry
 * comes before "GW.MESSAGE.MAIL".
 */
#include "platform/groupwise/objects/message_class.h"

#include <utility>

namespace groupwise {

MessageClass ClassifyMessage(const QString& className) {
  static const std::pair<const char*, MessageClass> kPrefixes[] = {
      {"GW.MESSAGE.DOCUMENTREFERENCE", MessageClass::DocumentReference},
      {"GW.MESSAGE.NOTE.NGW_MAPI_ASSOCIATED_ITEM", MessageClass::DocumentReference},
      {"GW.MESSAGE.MAIL.NGW.DISCUSS", MessageClass::DiscussionNote},
      {"GW.MESSAGE.MAIL", MessageClass::Mail},
      {"GW.MESSAGE.APPOINTMENT", MessageClass::Appointment},
      {"GW.MESSAGE.NOTE", MessageClass::Note},
      {"GW.MESSAGE.TASK", MessageClass::Task},
  };
  QString normalised = className.trimmed().toUpper();
  for (const auto& [prefix, kind] : kPrefixes)
    if (normalised.startsWith(QLatin1String(prefix))) return kind;
  // Empty and unknown class names fall back to mail.
  return MessageClass::Mail;
}

}  // namespace groupwise
