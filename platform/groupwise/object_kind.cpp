/*
 * Maps each ObjectKind to the lower-case English name used for it in text. The switch has one case
 * for every enumerator, so with no default case a compiler can warn when a new kind is added but
 * not named here.
 */
#include "platform/groupwise/object_kind.h"

namespace groupwise {

const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Session: return "session";
    case ObjectKind::Account: return "account";
    case ObjectKind::Folder: return "folder";
    case ObjectKind::FolderCollection: return "folder collection";
    case ObjectKind::MessageCollection: return "message collection";
    case ObjectKind::Trash: return "trash";
    case ObjectKind::TrashEntryCollection: return "trash entry collection";
    case ObjectKind::TrashEntry: return "trash entry";
    case ObjectKind::Message: return "message";
    case ObjectKind::Subject: return "subject";
    case ObjectKind::Sender: return "sender";
    case ObjectKind::Body: return "body";
    case ObjectKind::RecipientCollection: return "recipient collection";
    case ObjectKind::Recipient: return "recipient";
    case ObjectKind::AttachmentCollection: return "attachment collection";
    case ObjectKind::Attachment: return "attachment";
    case ObjectKind::CategoryCollection: return "category collection";
    case ObjectKind::Category: return "category";
    case ObjectKind::Document: return "document";
    case ObjectKind::DocumentFile: return "document file";
    case ObjectKind::AddressBook: return "address book";
    case ObjectKind::EntryCollection: return "entry collection";
    case ObjectKind::Entry: return "address-book entry";
    case ObjectKind::FieldCollection: return "field collection";
    case ObjectKind::Field: return "field";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer; it then
  // gets the generic name.
  return "object";
}

}  // namespace groupwise
