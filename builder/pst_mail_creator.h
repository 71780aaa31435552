// The builder's one mail creator: a Redemption session logged on to the scratch PST, its store
// and the item collection of its Inbox, and the writing of item records' properties onto items.
#pragma once

#include <QString>
#include <QStringList>

#include "builder/outlook_target_folder.h"
#include "model/item/attachment.h"
#include "model/item/property_set.h"
#include "platform/com/dispatch_driver.h"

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

  // Properties
  void ApplyItemProperties(const CQvGWPropertySet* set, com::DispatchDriver& item);
  void SetItemProperty(int32_t tag, int32_t type, const CQvGWPropertyData* record, com::DispatchDriver& item);
  bool ConvertDateValue(const CQvGWPropertyData* record, double& date);
  void SetAttachmentProperty(int32_t tag, int32_t type, const CQvGWPropertyData* record,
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
