// The kinds of object the GroupWise API hands out; one member ID means different members on
// different kinds.
#pragma once

namespace groupwise {

enum class ObjectKind {
  Session,
  Account,
  Folder,
  FolderCollection,
  MessageCollection,
  Trash,
  TrashEntryCollection,
  TrashEntry,
  Message,
  Subject,
  Sender,
  Body,
  RecipientCollection,
  Recipient,
  AttachmentCollection,
  Attachment,
  CategoryCollection,
  Category,
  Document,
  DocumentFile,
  AddressBook,
  EntryCollection,
  Entry,
  FieldCollection,
  Field,
};

const char* KindName(ObjectKind kind);

}  // namespace groupwise
