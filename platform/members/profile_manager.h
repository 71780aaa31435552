// Member IDs of the profile manager ("ProfMan.Profiles"), one namespace per object kind. Its
// collections are 1-based, with the count as member 1 and Item as member 2.
#pragma once

#include "platform/com/dispatch_object.h"

namespace profman::member {

// The object "ProfMan.Profiles" creates.
namespace profiles {
constexpr com::DispId kCount = 1;
constexpr com::DispId kItem = 2;
// Name, FALSE, FALSE, 0.
constexpr com::DispId kAdd = 3;
// 1-based index.
constexpr com::DispId kDelete = 4;
}  // namespace profiles

namespace profile {
constexpr com::DispId kName = 1;
constexpr com::DispId kServices = 5;
}  // namespace profile

namespace services {
constexpr com::DispId kCount = 1;
constexpr com::DispId kItem = 2;
}  // namespace services

namespace service {
constexpr com::DispId kProviders = 1;
}  // namespace service

namespace providers {
constexpr com::DispId kCount = 1;
constexpr com::DispId kItem = 2;
}  // namespace providers

namespace provider {
constexpr com::DispId kProperties = 7;
}  // namespace provider

// A provider's properties.
namespace properties {
// Property tag; gives the value.
constexpr com::DispId kValue = 5;
}  // namespace properties

}  // namespace profman::member
