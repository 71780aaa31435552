// Makes the GroupWise API available to CreateDispatch under its ProgID.
#pragma once

namespace groupwise {

constexpr const char* kProgId = "NovellGroupwareSession";

void Register();

}  // namespace groupwise
