// Messages as large as mail comes, for the tests and benchmarks that bound their MIME form.
#pragma once

#include <functional>

#include "tools/postoffice/post_office_builder.h"

namespace postoffice::testing {

// Attached messages, each with a plain and an HTML body: four MIME parts each as written.
inline MessageSpec AttachedHtmlMessages(int count) {
  MessageSpec message;
  message.subject = QStringLiteral("Attached");
  auto inner = std::make_shared<MessageSpec>();
  inner->subject = QStringLiteral("Inner");
  inner->bodyPlain = QStringLiteral("inner");
  inner->attachments.push_back({QStringLiteral("text.htm"), "<p>inner</p>", QStringLiteral("text/html"), {}, nullptr});
  for (int i = 0; i < count; ++i) message.attachments.push_back({QStringLiteral("Inner"), {}, {}, {}, inner});
  return message;
}

// Recipients named name(i), To, Cc and Bcc in turn.
inline MessageSpec Addressed(int count, const std::function<QString(int)>& name) {
  MessageSpec message;
  message.subject = QStringLiteral("Many recipients");
  for (int i = 0; i < count; ++i) message.recipients.push_back({name(i), QStringLiteral("r%1@example.org").arg(i), i % 3});
  return message;
}

}  // namespace postoffice::testing
