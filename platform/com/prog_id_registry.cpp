/*
 * Keeps a process-wide map from ProgID to factory and a second map of injected failures, both
 * behind one mutex. CreateObject checks for an injected failure first, then looks up the factory,
 * and runs the factory only after the lock is released. A factory may therefore register or create
 * objects itself without deadlocking.
 */
#include "platform/com/prog_id_registry.h"

#include <QHash>
#include <mutex>

namespace com {
namespace {

struct Registry {
  std::mutex mutex;
  QHash<QString, Factory> factories;
  QHash<QString, OleException> failures;
};

// A function-local static, so the registry is built on first use, whatever the order of static
// initialisation.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterProgId(const QString& progId, Factory factory) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.factories.insert(progId, std::move(factory));
}

void UnregisterProgId(const QString& progId) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.factories.remove(progId);
}

DispatchPtr CreateObject(const QString& progId) {
  Factory factory;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto failure = r.failures.constFind(progId);
    // An injected failure wins even over a registered factory, and a copy of the stored exception
    // is thrown.
    if (failure != r.failures.constEnd()) throw *failure;
    auto it = r.factories.constFind(progId);
    if (it == r.factories.constEnd()) throw OleException(status::kClassNotRegistered);
    factory = *it;
  }
  DispatchPtr object = factory();
  // A factory that returns null is reported as a general failure instead of being handed back
  // empty.
  if (!object) throw OleException(status::kFail);
  return object;
}

void SetCreateFailure(const QString& progId, std::optional<OleException> failure) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (failure)
    r.failures.insert(progId, *failure);
  else
    r.failures.remove(progId);
}

}  // namespace com
