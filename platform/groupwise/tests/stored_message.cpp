/*
 * Builds a one-user post office file holding only the given message, then reopens it through the
 * store so a test can render or save that message's record.
 */
#include "platform/groupwise/tests/stored_message.h"

namespace groupwise::fixture {

StoredMessage::StoredMessage(const postoffice::MessageSpec& message) {
  const QString path = dir_.filePath(QStringLiteral("po.db"));
  QString itemId;
  {
    postoffice::PostOfficeBuilder builder(path, QStringLiteral("ALONE"));
    postoffice::Id user = builder.AddUser({QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x"), QStringLiteral("p")});
    itemId = builder.AddMessage(builder.RootFolder(user), message);
    builder.Commit();
  }
  // The store opens the file only once the committed builder has gone out of scope.
  office_ = store::PostOffice::Open(path);
  record_ = office_->Message(*office_->FindMessage(office_->FindUser(QStringLiteral("u"))->id, itemId));
}

}  // namespace groupwise::fixture
