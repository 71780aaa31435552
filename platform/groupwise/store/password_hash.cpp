#include "platform/groupwise/store/password_hash.h"

#include <crypt.h>

#include <QRegularExpression>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace groupwise::store {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// The greatest costs a login checks: each takes about half a second on a current machine.
constexpr unsigned long kMaxYescryptCount = 7;  // as crypt_gensalt counts it
constexpr int kMaxBcryptCost = 12;
constexpr qint64 kMaxShaCryptRounds = 1'000'000;

// The yescrypt parameters are checked against those crypt_gensalt writes for the counts up to the
// bound rather than decoded: a setting of any other cost is not one of them.
bool YescryptWithinCount(const QByteArray& hash, const char* prefix) {
  for (unsigned long count = 0; count <= kMaxYescryptCount; ++count) {
    std::unique_ptr<char, FreeDeleter> setting(crypt_gensalt_ra(prefix, count, nullptr, 0));
    if (!setting) continue;
    const QByteArray parameters(setting.get(), QByteArray(setting.get()).lastIndexOf('$') + 1);
    if (hash.startsWith(parameters)) return true;
  }
  return false;
}

}  // namespace

bool HashWithinWorkBound(const QString& hash) {
  const QByteArray bytes = hash.toLatin1();
  if (bytes.startsWith("$y$")) return YescryptWithinCount(bytes, "$y$");
  if (bytes.startsWith("$gy$")) return YescryptWithinCount(bytes, "$gy$");
  static const QRegularExpression bcrypt(QStringLiteral("^\\$2[abxy]\\$(\\d\\d)\\$"));
  if (const QRegularExpressionMatch m = bcrypt.match(hash); m.hasMatch())
    return m.captured(1).toInt() <= kMaxBcryptCost;
  static const QRegularExpression shaCrypt(QStringLiteral("^\\$[56]\\$(?:rounds=(\\d+)\\$)?"));
  if (const QRegularExpressionMatch m = shaCrypt.match(hash); m.hasMatch()) {
    if (m.captured(1).isEmpty()) return true;  // the default rounds
    bool number = false;
    const qint64 rounds = m.captured(1).toLongLong(&number);
    return number && rounds <= kMaxShaCryptRounds;
  }
  // MD5-crypt and traditional DES: one fixed, small cost.
  static const QRegularExpression fixedCost(QStringLiteral("^(?:\\$1\\$|[./0-9A-Za-z]{13}$)"));
  return fixedCost.match(hash).hasMatch();
}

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
  if (hash.isEmpty() || !HashWithinWorkBound(hash)) return false;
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
