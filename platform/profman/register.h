// Makes the profile manager available to CreateObject under its ProgID.
#pragma once

namespace profman {

constexpr const char* kProgId = "ProfMan.Profiles";

void Register();

}  // namespace profman
