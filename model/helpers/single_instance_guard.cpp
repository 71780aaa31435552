/*
 * The guard consists of creating the named mutex and recording its creation error.
 */
#include "model/helpers/single_instance_guard.h"

// creationError_ reads mutex_, so mutex_ must stay declared first.
CSingleInstanceGuard::CSingleInstanceGuard(const QString& name)
    : mutex_(name), creationError_(mutex_.creationError()) {}
