#include "platform/groupwise/store/password_hash.h"

#include <crypt.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace groupwise::store {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

QString HashPassword(const QString& password) {
  std::unique_ptr<char, FreeDeleter> salt(crypt_gensalt_ra("$y$", 0, nullptr, 0));
  if (!salt) throw std::runtime_error("no salt for a password hash");
  void* scratch = nullptr;
  int scratchSize = 0;
  const char* hash = crypt_ra(password.toUtf8().constData(), salt.get(), &scratch, &scratchSize);
  std::unique_ptr<void, FreeDeleter> keep(scratch);
  if (!hash || hash[0] == '*') throw std::runtime_error("password hashing failed");
  return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& password, const QString& hash) {
  if (hash.isEmpty()) return false;
  QByteArray stored = hash.toLatin1();
  void* scratch = nullptr;
  int scratchSize = 0;
  const char* computed = crypt_ra(password.toUtf8().constData(), stored.constData(), &scratch, &scratchSize);
  std::unique_ptr<void, FreeDeleter> keep(scratch);
  if (!computed || computed[0] == '*') return false;
  QByteArray mine(computed);
  if (mine.size() != stored.size()) return false;
  // Compared in full so that the time taken does not tell how much of it matched.
  unsigned char difference = 0;
  for (qsizetype i = 0; i < mine.size(); ++i) difference |= static_cast<unsigned char>(mine[i] ^ stored[i]);
  return difference == 0;
}

}  // namespace groupwise::store
