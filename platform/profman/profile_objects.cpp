/*
 * Builds the tree a profile shows to late-bound callers. A profile hands out its services in a
 * 1-based Collection, each service a one-item Collection holding its provider, and the provider an
 * object that answers property lookups by tag. Each level keeps its own copy of the service it was
 * given. Every Services, Providers or Properties call builds new objects, so no state is shared
 * between them.
 */
#include "platform/profman/profile_objects.h"

#include "formats/mapi/prop_ids.h"
#include "formats/mapi/prop_type.h"
#include "platform/com/exceptions.h"
#include "platform/members/profile_manager.h"

namespace profman {
namespace {

template <typename T, typename... A>
com::Variant MakeObject(A&&... args) {
  return com::Variant::Dispatch(std::make_shared<T>(std::forward<A>(args)...));
}

// Raw tag of the property id with the Int32 type. Only this exact tag is answered, so the same id
// with another type reads as empty.
const int32_t kConnectionStateTag =
    static_cast<int32_t>(mapi::PropTag{mapi::id::kProfileConfigFlags, mapi::PropType::Int32}.Raw());

}  // namespace

com::Variant ProfileObject::Call(com::DispId id, const Args&) {
  switch (id) {
    case member::profile::kName: return com::Variant::BStr(profile_.name);
    case member::profile::kServices: {
      std::vector<com::DispatchPtr> services;
      for (const exchange::ProfileService& service : profile_.services)
        services.push_back(std::make_shared<ServiceObject>(service));
      return MakeObject<Collection>(Collection::Members{member::services::kCount, member::services::kItem, "service"},
                                    std::move(services));
    }
    default: MemberNotFound();
  }
}

com::Variant Collection::Call(com::DispId id, const Args& args) {
  if (id == members_.count) return com::Variant::I4(static_cast<int32_t>(items_.size()));
  if (id != members_.item) MemberNotFound();
  const int32_t position = Arg(args, 0).ToI4();
  // For example, a profile with two services asked for position 3 raises "There is no service at
  // position 3; there are 2."
  if (position < 1 || position > static_cast<int32_t>(items_.size()))
    throw com::DispatchException(QStringLiteral("There is no %1 at position %2; there are %3.")
                                     .arg(QString::fromUtf8(members_.noun))
                                     .arg(position)
                                     .arg(items_.size()));
  return com::Variant::Dispatch(items_[static_cast<size_t>(position) - 1]);
}

com::Variant ServiceObject::Call(com::DispId id, const Args&) {
  if (id != member::service::kProviders) MemberNotFound();
  return MakeObject<Collection>(Collection::Members{member::providers::kCount, member::providers::kItem, "provider"},
                                std::vector<com::DispatchPtr>{std::make_shared<ProviderObject>(service_)});
}

com::Variant ProviderObject::Call(com::DispId id, const Args&) {
  if (id != member::provider::kProperties) MemberNotFound();
  return MakeObject<ProviderProperties>(service_);
}

com::Variant ProviderProperties::Call(com::DispId id, const Args& args) {
  if (id != member::properties::kValue) MemberNotFound();
  const int32_t tag = Arg(args, 0).ToI4();
  // Both conditions must hold. A service of another kind gives empty, while an Exchange-kind
  // service returns its state as stored, 0 included.
  if (tag == kConnectionStateTag && service_.kind == exchange::ProfileService::Kind::Exchange)
    return com::Variant::I4(service_.providerState);
  return {};
}

}  // namespace profman
