// Where the running program lives.
#pragma once

#include <QString>

namespace win {

// The full path of the running executable; empty when the system cannot tell.
QString ExecutablePath();

}  // namespace win
