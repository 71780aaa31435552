// What a profile of the profile manager shows: its name and its services, each service with its
// providers and each provider with its properties. They hold the profile as it was read when the
// caller took it from the manager.
#pragma once

#include <QString>
#include <vector>

#include "platform/exchange/profiles_file.h"
#include "platform/profman/profman_object.h"

namespace profman {

class ProfileObject : public ProfmanObject {
 public:
  explicit ProfileObject(exchange::Profile profile) : profile_(std::move(profile)) {}

 protected:
  com::Variant Call(com::DispId id, const Args& args) override;

 private:
  exchange::Profile profile_;
};

// A 1-based collection (services, providers): the count and the item at a position.
class Collection : public ProfmanObject {
 public:
  struct Members {
    com::DispId count;
    com::DispId item;
    const char* noun;  // "service" or "provider", for the text of a position past the end
  };
  Collection(Members members, std::vector<com::DispatchPtr> items) : members_(members), items_(std::move(items)) {}

 protected:
  com::Variant Call(com::DispId id, const Args& args) override;

 private:
  Members members_;
  std::vector<com::DispatchPtr> items_;
};

class ServiceObject : public ProfmanObject {
 public:
  explicit ServiceObject(exchange::ProfileService service) : service_(std::move(service)) {}

 protected:
  com::Variant Call(com::DispId id, const Args& args) override;

 private:
  exchange::ProfileService service_;
};

// Each service has one provider: the one that opens its store.
class ProviderObject : public ProfmanObject {
 public:
  explicit ProviderObject(exchange::ProfileService service) : service_(std::move(service)) {}

 protected:
  com::Variant Call(com::DispId id, const Args& args) override;

 private:
  exchange::ProfileService service_;
};

// A provider's properties by tag. An Exchange provider holds its connection state (4 online,
// 4100 cached, anything else offline); a property the provider does not hold reads as empty.
class ProviderProperties : public ProfmanObject {
 public:
  explicit ProviderProperties(exchange::ProfileService service) : service_(std::move(service)) {}

 protected:
  com::Variant Call(com::DispId id, const Args& args) override;

 private:
  exchange::ProfileService service_;
};

}  // namespace profman
