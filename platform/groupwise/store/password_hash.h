// Passwords are kept only as crypt(3) hashes.
#pragma once

#include <QString>

namespace groupwise::store {

// A new hash of the password with a fresh random salt (yescrypt).
QString HashPassword(const QString& password);

// True when the password matches the stored hash; an empty or malformed hash matches nothing.
bool VerifyPassword(const QString& password, const QString& hash);

}  // namespace groupwise::store
