#include "platform/groupwise/oversized_text.h"

#include "common/shown_value.h"
#include "platform/com/exceptions.h"
#include "platform/groupwise/store/post_office.h"

namespace groupwise {
namespace {

// As the store names a message's subject when it is the text too long to read.
constexpr char kSubjectField[] = "subject";

// The field that names the record (a message's subject, an entry's display text) names it when
// it is the one too long; another field is quoted after its name.
[[noreturn]] void Raise(const char* record, const QString& name, const char* namingField,
                        const store::OversizedText& field) {
  const bool naming = field.field == QLatin1String(namingField);
  const QString shownName = naming ? field.shown : ShownValue(name.trimmed());
  const QString what = naming ? field.field : QStringLiteral("%1 \"%2\"").arg(field.field, field.shown);
  throw com::DispatchException(
      QStringLiteral("The %1 \"%2\" cannot be read: its %3 is %4 bytes long, more than the %5 that can be read.")
          .arg(QLatin1String(record), shownName, what, QString::number(field.length), QString::number(field.bound)),
      com::status::kOutOfMemory);
}

}  // namespace

void RaiseOversizedText(const store::MessageRecord& message) {
  Raise("message", message.subject, kSubjectField, *message.oversized);
}

store::MessageRecord NamedOnly(const store::MessageRecord& message) {
  store::MessageRecord named;
  named.id = message.id;
  named.user = message.user;
  named.itemId = message.itemId;
  const bool subjectTooLong = message.oversized && message.oversized->field == QLatin1String(kSubjectField);
  named.subject = subjectTooLong ? message.oversized->shown : ShownValue(message.subject);
  return named;
}

void RaiseOversizedText(const store::EntryRecord& entry) {
  Raise("address-book entry", entry.displayText.isEmpty() ? entry.name : entry.displayText, "display text",
        *entry.oversized);
}

}  // namespace groupwise
