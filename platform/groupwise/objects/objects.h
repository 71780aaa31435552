// Makers of the API objects, one per kind; each kind's members live in its own file.
#pragma once

#include <QStringList>
#include <memory>

#include "platform/com/dispatch_object.h"
#include "platform/groupwise/store/post_office.h"

namespace groupwise {

using Office = std::shared_ptr<store::PostOffice>;

com::DispatchPtr MakeSession();
com::DispatchPtr MakeAccount(Office office, store::UserRecord user);
com::DispatchPtr MakeFolder(Office office, store::FolderRecord folder);
com::DispatchPtr MakeTrash(Office office, store::UserRecord user);
com::DispatchPtr MakeMessage(Office office, store::RowId message);
com::DispatchPtr MakeAttachment(Office office, store::AttachmentRecord attachment);
com::DispatchPtr MakeDocument(Office office, store::RowId document);
com::DispatchPtr MakeCategories(QString identity, QStringList names);
// The book as the user reads it, under the name its list goes by in a note on damage.
com::DispatchPtr MakeAddressBook(Office office, store::RowId book, store::RowId user, QString listName);
com::DispatchPtr MakeEntry(Office office, store::RowId entry);

}  // namespace groupwise
