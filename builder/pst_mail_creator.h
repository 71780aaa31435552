// The builder's one mail creator: a Redemption session logged on to the scratch PST, its store
// and the item collection of its Inbox, and the writing of item records' properties onto items.
#pragma once

#include <QString>
#include <QStringList>

#include "builder/outlook_target_folder.h"
#include "model/item/attachment.h"
#include "model/item/item.h"
#include "model/item/property_set.h"
#include "platform/com/dispatch_driver.h"

// The recipient was added already under the same type, names and addresses compared without
// case and surrounding blanks.
bool IsDuplicateRecipient(const QStringList& names, const QStringList& addresses, const QList<int>& types,
                          QString name, QString address, int type);

// Attachments that only stand for parts of the message body ("ATT00001.htm", "Untitled
// attachment 00003.dat"); a user's own files are never among them.
bool IsPlaceholderAttachmentName(const QString& name);

// The attachment that carries the whole message in its MIME form.
bool IsMimeBodyAttachmentName(const QString& name);

class CPstMailCreator : public COutlookTargetFolder {
 public:
  CPstMailCreator() = default;
  ~CPstMailCreator() override;

  void SetPstPath(const QString& path) { m_pstPath = path; }

  // Session
  bool OpenSession(QString& errorText);
  void CloseSession();
  bool GetDefaultFolder(com::DispatchDriver& folder, QString& errorText);
  bool EnsureInboxItems(bool refresh);
  bool SaveMailAsMHT(com::DispatchDriver& item, const QString& path, QString& errorText);
  bool HasSession() const { return !m_session.IsEmpty(); }

  // Items
  bool CreateMail(com::DispatchDriver& item, const CQvGWItem* record, QString& errorText, bool document);
  bool AddContactPicture(com::DispatchDriver& item, const CQvGWAttachment* attachment);
  void SetSenderProperties(com::DispatchDriver& item, const CQvGWItem* record);
  void CleanUpAttachments(com::DispatchDriver& item);
  bool ImportMimeBody(com::DispatchDriver& item, com::DispatchDriver& attachment);

  // With mimeImported, a record whose file the MIME import already put on the item (same name,
  // same bytes) is not added again.
  void AddAttachments(com::DispatchDriver& item, const CQvGWAttachments& records, bool mimeImported);
  void AddRecipients(com::DispatchDriver& item, const CQvGWRecipients& records);

  // Properties
  void ApplyItemProperties(const CQvGWPropertySet* set, com::DispatchDriver& item);
  void SetItemProperty(int32_t tag, mapi::PropType type, const CQvGWPropertyData* record, com::DispatchDriver& item);
  bool ConvertDateValue(const CQvGWPropertyData* record, double& date);
  void SetAttachmentProperty(int32_t tag, mapi::PropType type, const CQvGWPropertyData* record,
                             com::DispatchDriver& attachment);
  void ApplyAttachmentProperties(com::DispatchDriver& attachment, const CQvGWAttachment* record);
  static int SplitTaggedValues(QString text, QStringList& list);

 private:
  void ApplySessionOptions();
  int GetMajorVersion() const;
  void EnsureStore();

  QString m_pstPath;
  com::DispatchDriver m_session;
  com::DispatchDriver m_inboxItems;
  com::DispatchDriver m_store;
  QString m_versionText;
};
