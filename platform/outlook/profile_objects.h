// The session's objects for Outlook profiles: the list of profile names with the default, and the
// object that configures the profile the session's last profile logon named. Both work on the
// profiles file and answer before any logon: the profile pages list and configure profiles on a
// session that was never logged on, or whose logon failed.
#pragma once

#include <QString>

#include "platform/exchange/profiles_file.h"
#include "platform/outlook/outlook_object.h"

namespace outlook {

// The profiles as the file held them when the session handed out this object.
class ProfileList : public OutlookObject {
 public:
  explicit ProfileList(std::shared_ptr<SessionState> session);

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;
  bool AnswersLoggedOff(com::DispId, com::CallKind) const override { return true; }

 private:
  exchange::Profiles profiles_;
};

// Asks for the Exchange server and mailbox of a profile through the dialog service, checks them
// against the organisation's directory and writes the profile's Exchange service.
class ProfileConfiguration : public OutlookObject {
 public:
  ProfileConfiguration(std::shared_ptr<SessionState> session, QString profileName)
      : OutlookObject(std::move(session)), profileName_(std::move(profileName)) {}

 protected:
  com::Variant Call(com::DispId id, com::CallKind kind, const Args& args) override;
  bool AnswersLoggedOff(com::DispId, com::CallKind) const override { return true; }

 private:
  exchange::Profile CurrentProfile(const exchange::ProfilesFile& file) const;
  void Configure(quint64 ownerWindowId);
  QString profileName_;
};

// The configuration object of the profile the session's last profile logon named; none when
// there was no profile logon.
com::Variant ProfileConfigurationOf(const std::shared_ptr<SessionState>& session);

}  // namespace outlook
