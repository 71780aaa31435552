// Creation of automation objects by ProgID. The stand-in libraries register their factories;
// tests can make a creation fail with a chosen reason.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/com/dispatch_object.h"
#include "platform/com/exceptions.h"

namespace com {

using Factory = std::function<DispatchPtr()>;

void RegisterProgId(const QString& progId, Factory factory);
void UnregisterProgId(const QString& progId);

// Creates the object; raises OleException (class not registered, or the injected failure).
DispatchPtr CreateObject(const QString& progId);

// Test hook: every creation of the ProgID fails with this exception until cleared.
void SetCreateFailure(const QString& progId, std::optional<OleException> failure);

}  // namespace com
