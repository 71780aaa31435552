// The object kinds of the stand-in. Each answers its members by ID; one ID means different
// members on different kinds.
#pragma once

#include <QString>

#include "formats/pst/messaging/store.h"
#include "platform/outlook/item_data.h"
#include "platform/outlook/outlook_object.h"

namespace outlook {

class Session : public OutlookObject {
 public:
  Session();
  explicit Session(std::shared_ptr<SessionState> state) : OutlookObject(std::move(state)) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;
  bool AnswersLoggedOff(com::DispId id, com::CallKind kind) const override;

 private:
  com::Variant CallMember(com::DispId id, com::CallKind kind, const Args& args);
  com::Variant LogonPst(const Args& args);
  com::Variant OpenMessageFile(const Args& args);
};

class Stores : public OutlookObject {
 public:
  using OutlookObject::OutlookObject;

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  com::Variant AddPstStore(const QString& path, const QString& displayName, const QString& password);
};

class StoreObject : public OutlookObject {
 public:
  StoreObject(std::shared_ptr<SessionState> session, SessionStore& store)
      : OutlookObject(std::move(session)), store_(store) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  com::Variant CallOrganisationMember(com::DispId id, const Args& args);
  com::Variant DefaultFolder(int32_t kind);
  SessionStore& store_;
};

class Folder : public OutlookObject {
 public:
  Folder(std::shared_ptr<SessionState> session, pst::messaging::Store& store, pst::ndb::Nid id)
      : OutlookObject(std::move(session)), store_(store), id_(id) {}

  // Adds a copy of the message to this folder, committed within a second or by the folder's
  // save or the log-off, which raise when that commit fails (the save taking the copies back);
  // for items of any session.
  void AddCopy(const mapi::Message& message);

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  pst::messaging::Store& store_;
  pst::ndb::Nid id_;
};

class Folders : public OutlookObject {
 public:
  Folders(std::shared_ptr<SessionState> session, pst::messaging::Store& store, pst::ndb::Nid parent)
      : OutlookObject(std::move(session)), store_(store), parent_(parent) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  com::Variant FolderAt(size_t index);
  pst::messaging::Store& store_;
  pst::ndb::Nid parent_;
  size_t cursor_ = 0;  // position of first/next, 1-based; 0 before the first
};

class Items : public OutlookObject {
 public:
  Items(std::shared_ptr<SessionState> session, pst::messaging::Store& store, pst::ndb::Nid folder)
      : OutlookObject(std::move(session)), store_(store), folder_(folder) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  pst::messaging::Store& store_;
  pst::ndb::Nid folder_;
};

class Item : public OutlookObject {
 public:
  Item(std::shared_ptr<SessionState> session, std::shared_ptr<ItemData> data)
      : OutlookObject(std::move(session)), data_(std::move(data)) {}

  // Takes another item's content in place of its own (the copy onto an item).
  void TakeContent(mapi::Message message);

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  com::Variant Save();
  com::Variant CopyTo(const com::Variant& destination);
  com::Variant SaveAs(const QString& path, int32_t format);
  com::Variant Import(const QString& path, int32_t format);
  com::Variant NamedPropertyTag(const Args& args);
  com::Variant AttachDocument(const QString& path);
  com::Variant SetContactPicture(const QString& path);
  std::shared_ptr<ItemData> data_;
};

class Attachments : public OutlookObject {
 public:
  Attachments(std::shared_ptr<SessionState> session, std::shared_ptr<ItemData> item)
      : OutlookObject(std::move(session)), item_(std::move(item)) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  com::Variant AddFromFile(const Args& args);
  size_t Index(const com::Variant& oneBased) const;
  std::shared_ptr<ItemData> item_;
};

class AttachmentObject : public OutlookObject {
 public:
  AttachmentObject(std::shared_ptr<SessionState> session, std::shared_ptr<ItemData> item,
                   std::shared_ptr<mapi::Attachment> attachment)
      : OutlookObject(std::move(session)), item_(std::move(item)), attachment_(std::move(attachment)) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  std::shared_ptr<ItemData> item_;
  std::shared_ptr<mapi::Attachment> attachment_;
};

class Recipients : public OutlookObject {
 public:
  Recipients(std::shared_ptr<SessionState> session, std::shared_ptr<ItemData> item)
      : OutlookObject(std::move(session)), item_(std::move(item)) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  std::shared_ptr<ItemData> item_;
};

class RecipientObject : public OutlookObject {
 public:
  RecipientObject(std::shared_ptr<SessionState> session, std::shared_ptr<mapi::Recipient> recipient)
      : OutlookObject(std::move(session)), recipient_(std::move(recipient)) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  std::shared_ptr<mapi::Recipient> recipient_;
};

class AddressBook : public OutlookObject {
 public:
  using OutlookObject::OutlookObject;

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;
};

// The directory's mail users as an address list: the global list and the list of all users.
class AddressList : public OutlookObject {
 public:
  enum class Kind { Global, AllUsers };
  AddressList(std::shared_ptr<SessionState> session, Kind kind) : OutlookObject(std::move(session)), kind_(kind) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  Kind kind_;
};

// What an address entry shows of a mail user.
struct AddressEntryData {
  QString name;
  QString address;  // the legacy DN, the address Exchange knows a mailbox by
  QString smtpAddress;
};

class AddressEntries : public OutlookObject {
 public:
  AddressEntries(std::shared_ptr<SessionState> session, std::vector<AddressEntryData> entries)
      : OutlookObject(std::move(session)), entries_(std::move(entries)) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  std::vector<AddressEntryData> entries_;
};

class AddressEntry : public OutlookObject {
 public:
  AddressEntry(std::shared_ptr<SessionState> session, AddressEntryData data)
      : OutlookObject(std::move(session)), data_(std::move(data)) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  AddressEntryData data_;
};

// The object a live session hands to the members that open its public folders and archive
// stores; it has no members of its own.
class ExchangeConnection : public OutlookObject {
 public:
  using OutlookObject::OutlookObject;

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;
};

// A live store's helper: store entry IDs and the servers' mailbox tables.
class ExchangeHelper : public OutlookObject {
 public:
  using OutlookObject::OutlookObject;

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;
};

// The mailboxes of one Exchange server, answering a query with a recordset.
class MailboxTable : public OutlookObject {
 public:
  MailboxTable(std::shared_ptr<SessionState> session, QString server)
      : OutlookObject(std::move(session)), server_(std::move(server)) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;

 private:
  QString server_;
};

class DateConverter : public OutlookObject {
 public:
  using OutlookObject::OutlookObject;

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;
};

template <typename T, typename... A>
com::Variant MakeObject(A&&... args) {
  return com::Variant::Dispatch(std::make_shared<T>(std::forward<A>(args)...));
}

}  // namespace outlook
