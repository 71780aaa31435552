// Passwords are kept only as crypt(3) hashes.
#pragma once

#include <QString>

namespace groupwise::store {

// A new hash of the password with a fresh random salt (yescrypt).
QString HashPassword(const QString& password);

// Whether checking a password against the hash takes no more work than a login may: a hash
// names its own cost, and a hostile one could make a single check run for hours. True for the
// costs this system's hashing chooses and somewhat beyond; false for greater costs and for kinds
// of hash whose cost is not known here.
bool HashWithinWorkBound(const QString& hash);

// True when the password matches the stored hash; an empty or malformed hash matches nothing,
// and neither does one beyond the work bound (it is not checked at all).
bool VerifyPassword(const QString& password, const QString& hash);

}  // namespace groupwise::store
