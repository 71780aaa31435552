/*
 * Manages mail profiles by two late-bound routes. The profile manager object, created from its
 * ProgID, finds, deletes and creates profiles and reads the state of a service's providers. The
 * live session lists profile names and logs on to a profile to have it configured. Profile names
 * are compared trimmed and lower-cased. Most calls run inside GuardedStep, so a failing one is
 * skipped or leaves its text in errorText instead of ending the work, and both session methods log
 * off before returning.
 */
#include "targets/outlook_profiles.h"

#include <QStringList>
#include <functional>

#include "builder/outlook_target_folder.h"
#include "model/helpers/guid_text.h"
#include "platform/com/collection_walk.h"
#include "platform/members/outlook.h"
#include "platform/members/profile_manager.h"
#include "targets/guarded_step.h"
#include "targets/live_exchange_session.h"
#include "targets/live_store_rules.h"

using com::DispatchDriver;
using com::Variant;
using com::VarType;

namespace {

namespace manager = profman::member;
namespace member = outlook::member;

const QString kProfileManagerProgId = QStringLiteral("ProfMan.Profiles");

// What the Exchange provider's state property holds: online, or cached but reaching the server.
constexpr int32_t kProviderStateTag = 0x66010003;
constexpr int32_t kOnlineState = 4;
constexpr int32_t kCachedOnlineState = 4100;

QString ComparableProfileName(const QString& name) { return name.trimmed().toLower(); }

DispatchDriver ItemAt(DispatchDriver& collection, com::DispId item, int32_t index) {
  return DispatchResult(collection.InvokeHelper(item, com::CallKind::PropertyGet, VarType::Dispatch, {Variant::I4(index)}));
}

// The profile manager's collections answer Item as a property.
com::CollectionWalk ItemsOf(DispatchDriver& collection, com::DispId count, com::DispId item) {
  // Each item of the walk is fetched through that property get; GuardedStep goes to the walk as
  // well.
  return com::CollectionWalk(
      collection, count, [item](DispatchDriver& from, int32_t index) { return ItemAt(from, item, index); }, GuardedStep);
}

// Calls the visit with each profile's index and comparable name until it answers true.
void ForEachProfile(DispatchDriver& profiles, const std::function<bool(int32_t, const QString&)>& visit) {
  int32_t count = 0;
  // A count that cannot be read stays 0, and no profile is visited.
  GuardedStep([&] { count = profiles.GetProperty(manager::profiles::kCount, VarType::I4).ToI4(); });
  for (int32_t index = 1; index <= count; ++index) {
    QString name;
    // A profile whose name cannot be read is skipped rather than visited with an empty name.
    if (!GuardedStep([&] {
          name = ItemAt(profiles, manager::profiles::kItem, index).GetProperty(manager::profile::kName, VarType::BStr).ToString();
        }))
      continue;
    if (visit(index, ComparableProfileName(name))) return;
  }
}

}  // namespace

int GetProviderConfigState(DispatchDriver& service) {
  // An absent service reports 0, as does one with no provider whose state reads as an integer.
  if (service.IsEmpty()) return 0;
  int32_t state = 0;
  GuardedStep([&] {
    DispatchDriver providers = DispatchResult(service.GetProperty(manager::service::kProviders, VarType::Dispatch));
    const com::CollectionWalk walk = ItemsOf(providers, manager::providers::kCount, manager::providers::kItem);
    for (int32_t index : walk) {
      GuardedStep([&] {
        DispatchDriver properties =
            DispatchResult(walk.ItemAt(index).GetProperty(manager::provider::kProperties, VarType::Dispatch));
        const Variant value = properties.InvokeHelper(manager::properties::kValue, com::CallKind::PropertyGet,
                                                      VarType::Variant, {Variant::I4(kProviderStateTag)});
        // A value of another type leaves the state from an earlier provider, so without a match
        // the result is the last integer read.
        if (value.type() == VarType::I4) state = value.ToI4();
      });
      if (state == kOnlineState || state == kCachedOnlineState) {
        // Cached-but-online (4100) is folded into 4, so callers compare with one value.
        state = kOnlineState;
        // This leaves the outer step's lambda, ending the walk at the first online provider.
        return;
      }
    }
  });
  return state;
}

bool IsOnlineProfile(const QString& profileName) {
  const QString wanted = ComparableProfileName(profileName);
  if (wanted.isEmpty()) return false;
  DispatchDriver profiles;
  // Without the profile manager the profile counts as not online.
  if (!profiles.CreateDispatch(kProfileManagerProgId)) return false;
  bool online = false;
  ForEachProfile(profiles, [&](int32_t index, const QString& name) {
    if (name != wanted) return false;
    GuardedStep([&] {
      DispatchDriver services =
          DispatchResult(ItemAt(profiles, manager::profiles::kItem, index).GetProperty(manager::profile::kServices, VarType::Dispatch));
      const com::CollectionWalk walk = ItemsOf(services, manager::services::kCount, manager::services::kItem);
      for (int32_t i : walk) {
        if (online) break;
        DispatchDriver service = walk.ItemAt(i);
        online = GetProviderConfigState(service) == kOnlineState;
      }
    });
    // The first matching profile ends the search whether or not one of its services was online.
    return true;
  });
  return online;
}

bool DeleteProfile(const QString& profileName) {
  const QString wanted = ComparableProfileName(profileName);
  DispatchDriver profiles;
  if (!profiles.CreateDispatch(kProfileManagerProgId)) return false;
  ForEachProfile(profiles, [&](int32_t index, const QString& name) {
    if (name == wanted)
      GuardedStep([&] { profiles.Method(manager::profiles::kDelete, VarType::Empty, {Variant::I4(index)}); });
    // Answering false keeps the walk going past a match to the end of the count.
    return false;
  });
  // True means only that the profile manager was created; the deletions report nothing.
  return true;
}

bool RemoveProfile(const QString& profileName) { return DeleteProfile(profileName); }

bool CreateOutlookProfile(QString& profileName, QString& errorText) {
  DispatchDriver profiles;
  com::OleException createFailure;
  if (!profiles.CreateDispatch(kProfileManagerProgId, &createFailure)) {
    errorText = GetOutlookCreateErrorText(createFailure);
    return false;
  }
  // An empty name is replaced by a fresh GUID text, written back so the caller learns the name
  // used.
  if (profileName.isEmpty()) profileName = NewGuidString();
  return GuardedStep([&] {
    profiles.Method(manager::profiles::kAdd, VarType::Empty,
                    {Variant::BStr(profileName), Variant::Bool(false), Variant::Bool(false), Variant::I4(0)});
  }, &errorText);
}

bool CLiveExchangeSession::GetProfileNames(QStringList& names, QString& defaultName, QString& errorText) {
  // A failing listing still returns true; names is only appended to, and empty names are left out.
  if (!CreateSession(errorText)) return false;
  GuardedStep([&] {
    DispatchDriver profiles = DispatchResult(m_session.GetProperty(member::session::kProfiles, VarType::Dispatch));
    const int32_t count = profiles.GetProperty(member::profiles::kCount, VarType::I4).ToI4();
    for (int32_t index = 1; index <= count; ++index) {
      const QString name = profiles.Method(member::profiles::kName, VarType::BStr, {Variant::I4(index)}).ToString();
      if (!name.isEmpty()) names.append(name);
    }
    defaultName = profiles.GetProperty(member::profiles::kDefaultProfileName, VarType::BStr).ToString();
  });
  Logoff();
  return true;
}

bool CLiveExchangeSession::CreateAndConfigureProfile(QString& profileName, QString& errorText, quintptr parentWindow) {
  if (!CreateSession(errorText)) return false;
  // The parent window's handle travels as a 32-bit integer in the parent-window property and in
  // the logon and configure calls.
  const Variant window = Variant::I4(static_cast<int32_t>(parentWindow));
  GuardedStep([&] { m_session.SetProperty(member::session::kParentWindow, window); });
  // The logon below uses profileName as this call leaves it, a generated GUID text when it was
  // empty.
  CreateOutlookProfile(profileName, errorText);
  GuardedStep([&] {
    m_session.SetProperty(member::session::kBeforeLogonOption, Variant::Bool(true));
    m_session.Method(member::session::kLogonProfile, VarType::Empty,
                     {Variant::BStr(profileName), Variant::BStr(QString()), Variant::I4(1), Variant::I4(1), window,
                      Variant::I4(1)});
  });
  GuardedStep([&] {
    DispatchDriver configuration =
        DispatchResult(m_session.GetProperty(member::session::kProfileConfiguration, VarType::Dispatch));
    if (configuration.IsEmpty()) return;
    // Configuration is asked for only while the profile reports 0 for configured.
    if (configuration.GetProperty(member::profile_configuration::kConfigured, VarType::I4).ToI4() == 0)
      configuration.Method(member::profile_configuration::kConfigure, VarType::Empty, {window});
  });
  Logoff();
  // True once the session was created, whatever the steps in between did.
  return true;
}
