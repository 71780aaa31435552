/*
 * Reads, checks and writes the organisation INI file and reads the read account's password file.
 * Read takes whatever keys it finds, resolving the two path keys against the file's own folder;
 * Load calls Read and then insists on the directory address, base DN and store folder. Save writes
 * the paths back relative when they lie below the file's folder. ReadPassword opens the password
 * file once and checks the open descriptor, not the name, before reading it.
 */
#include "platform/exchange/organisation_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "common/shown_value.h"
#include "common/unique_fd.h"
#include "platform/exchange/exchange_error.h"

namespace exchange {
namespace {

// Largest password file accepted, in bytes; a larger one is refused before reading.
constexpr qsizetype kMaxPasswordFile = 4096;

// Every failure here except Save's is reported as BadOrganisationFile.
[[noreturn]] void Bad(const QString& text) { throw ExchangeError(ExchangeFailure::BadOrganisationFile, text); }

// An empty setting stays empty, so an absent key is not turned into the file's folder; "stores"
// beside /etc/org/a.conf becomes /etc/org/stores, and "../s" becomes /etc/s.
QString Absolute(const QDir& base, const QString& file) {
  return file.isEmpty() ? file : QDir::cleanPath(base.absoluteFilePath(file));
}

QString Relative(const QDir& base, const QString& file) {
  if (file.isEmpty()) return file;
  QString relative = base.relativeFilePath(file);
  // A path outside the base folder stays absolute: from /etc/org, /etc/org/stores is saved as
  // "stores", but /var/s would give "../../var/s" and is kept as /var/s.
  return relative.startsWith(QStringLiteral("..")) ? file : relative;
}

}  // namespace

QString OrganisationFile::DefaultPath() {
  // The environment variable, when set and not empty, wins over the configuration folder.
  QString named = qEnvironmentVariable("KELVARA_EXCHANGE_CONFIG");
  if (!named.isEmpty()) return named;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/kelvara/exchange-organisation.conf");
}

OrganisationFile OrganisationFile::Read(const QString& path) {
  QFileInfo info(path);
  if (!info.isFile())
    Bad(QStringLiteral("The Exchange organisation file %1 does not exist. Build one with tools/organisation, or "
                       "name yours in KELVARA_EXCHANGE_CONFIG.")
            .arg(ShownValue(path)));
  if (!info.isReadable())
    Bad(QStringLiteral("The Exchange organisation file %1 cannot be read.").arg(ShownValue(path)));
  QSettings settings(path, QSettings::IniFormat);
  // A malformed file shows only through status(); missing keys simply read back as empty strings
  // below.
  if (settings.status() != QSettings::NoError)
    Bad(QStringLiteral("The Exchange organisation file %1 is not a valid settings file.").arg(ShownValue(path)));
  QDir base = info.absoluteDir();
  OrganisationFile file;
  file.path = info.absoluteFilePath();
  file.directoryUri = settings.value(QStringLiteral("Directory/Uri")).toString().trimmed();
  file.baseDn = settings.value(QStringLiteral("Directory/BaseDn")).toString().trimmed();
  file.domain = settings.value(QStringLiteral("Directory/Domain")).toString().trimmed();
  file.readAccount = settings.value(QStringLiteral("Directory/ReadAccount")).toString().trimmed();
  file.readPasswordFile = Absolute(base, settings.value(QStringLiteral("Directory/ReadPasswordFile")).toString().trimmed());
  file.storeFolder = Absolute(base, settings.value(QStringLiteral("Stores/Folder")).toString().trimmed());
  // A password file without a read account is accepted and just not used for binding.
  if (!file.readAccount.isEmpty() && file.readPasswordFile.isEmpty())
    Bad(QStringLiteral("The Exchange organisation file %1 names a read account but no password file for it "
                       "(Directory/ReadPasswordFile).")
            .arg(ShownValue(path)));
  return file;
}

OrganisationFile OrganisationFile::Load(const QString& path) {
  OrganisationFile file = Read(path);
  // Checked in this order, and only the first missing value is named.
  const std::pair<const QString*, const char*> required[] = {
      {&file.directoryUri, "the directory's address (Directory/Uri)"},
      {&file.baseDn, "the directory's base DN (Directory/BaseDn)"},
      {&file.storeFolder, "the folder of the mailbox stores (Stores/Folder)"},
  };
  for (const auto& [value, what] : required)
    if (value->isEmpty())
      Bad(QStringLiteral("The Exchange organisation file %1 does not name %2.")
          .arg(ShownValue(path), QString::fromLatin1(what)));
  return file;
}

void OrganisationFile::Save(const QString& target) const {
  QDir base = QFileInfo(target).absoluteDir();
  // Removed first because QSettings keeps keys already in an existing file, so an old ReadAccount
  // would otherwise survive a save without one.
  QFile::remove(target);
  QSettings settings(target, QSettings::IniFormat);
  settings.setValue(QStringLiteral("Directory/Uri"), directoryUri);
  settings.setValue(QStringLiteral("Directory/BaseDn"), baseDn);
  settings.setValue(QStringLiteral("Directory/Domain"), domain);
  if (!readAccount.isEmpty()) {
    settings.setValue(QStringLiteral("Directory/ReadAccount"), readAccount);
    settings.setValue(QStringLiteral("Directory/ReadPasswordFile"), Relative(base, readPasswordFile));
  }
  settings.setValue(QStringLiteral("Stores/Folder"), Relative(base, storeFolder));
  // sync writes now, so status() then tells whether the write worked.
  settings.sync();
  if (settings.status() != QSettings::NoError)
    throw std::runtime_error("cannot write the organisation file " + target.toStdString());
}

directory::Password OrganisationFile::ReadPassword() const {
  auto bad = [this](const QString& why) {
    Bad(QStringLiteral("The read account's password file %1 %2.").arg(ShownValue(readPasswordFile), why));
  };
  // O_NOFOLLOW refuses a symbolic link as the last path component.
  common::UniqueFd fd(::open(readPasswordFile.toLocal8Bit().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) bad(QStringLiteral("cannot be opened (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
  struct stat st {};
  QByteArray bytes;
  QString problem;
  // Checks are on the opened descriptor, so the file checked is the file read. Mode 0640 gives
  // 0640 & 077 = 040 and is refused; 0600 passes.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    problem = QStringLiteral("is not a regular file");
  else if (st.st_uid != ::geteuid())
    problem = QStringLiteral("belongs to another user");
  else if ((st.st_mode & 077) != 0)
    problem = QStringLiteral("can be read by other users; allow only its owner (chmod 600)");
  else if (st.st_size > kMaxPasswordFile)
    problem = QStringLiteral("is too large to hold a password");
  if (problem.isEmpty()) {
    bytes.resize(static_cast<qsizetype>(st.st_size));
    // A single read; fewer bytes than the size reported by fstat counts as failure.
    ssize_t got = ::read(fd.get(), bytes.data(), static_cast<size_t>(bytes.size()));
    if (got != static_cast<ssize_t>(bytes.size())) problem = QStringLiteral("cannot be read");
  }
  // Closed before either throwing or returning.
  fd.Reset();
  if (!problem.isEmpty()) {
    // Whatever was read is wiped before the error is thrown.
    directory::WipeBytes(bytes);
    bad(problem);
  }
  while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
  return directory::Password::FromUtf8(bytes);
}

}  // namespace exchange
