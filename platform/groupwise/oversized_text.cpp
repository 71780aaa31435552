#include "platform/groupwise/oversized_text.h"

#include "common/shown_value.h"
#include "platform/com/exceptions.h"
#include "platform/groupwise/store/post_office.h"

namespace groupwise {

void RaiseOversizedText(const store::MessageRecord& message) {
  const store::OversizedText& field = *message.oversized;
  // An oversized subject names the message as well; another field is quoted after its name.
  const bool subject = field.field == QLatin1String("subject");
  const QString name = subject ? field.shown : ShownValue(message.subject.trimmed());
  const QString what = subject ? field.field : QStringLiteral("%1 \"%2\"").arg(field.field, field.shown);
  throw com::DispatchException(
      QStringLiteral("The message \"%1\" cannot be read: its %2 is %3 bytes long, more than the %4 that can be read.")
          .arg(name, what, QString::number(field.length), QString::number(store::kMaxTextBytes)),
      com::status::kOutOfMemory);
}

}  // namespace groupwise
