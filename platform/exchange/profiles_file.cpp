/*
 * Reads and writes the Outlook profiles JSON file. Reader turns the parsed document into Profiles
 * and fails with BadProfilesFile at the first thing out of shape, naming a 1-based place such as
 * "service 2 of profile 1"; Serialise writes the same shape back. Each edit goes through Change,
 * which takes the lock file, reads the current file, applies the edit and rewrites atomically only
 * when the serialised text has changed. Profile names are matched through Key, so letter case and
 * surrounding spaces do not count.
 */
#include "platform/exchange/profiles_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include "common/atomic_file.h"
#include "common/file_lock.h"
#include "common/shown_value.h"
#include "platform/exchange/exchange_error.h"

namespace exchange {
namespace {

// Checked before reading, so an oversized file is rejected without loading it.
constexpr qint64 kMaxProfilesFile = 16 * 1024 * 1024;

// "  Work " and "work" both give "work".
QString Key(const QString& name) { return name.trimmed().toLower(); }

class Reader {
 public:
  explicit Reader(const QString& path) : path_(path) {}

  [[noreturn]] void Bad(const QString& what) const {
    throw ExchangeError(ExchangeFailure::BadProfilesFile,
                        QStringLiteral("The Outlook profiles file %1 is damaged (%2); it was left as it is.")
                            .arg(ShownValue(path_), what));
  }
  // An optional key may be absent, but when present it must still be text, just like a required
  // one.
  QString Text(const QJsonObject& o, const char* key, const QString& where, bool required = true) const {
    QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() && !required) return {};
    if (!v.isString()) Bad(QStringLiteral("%1 has no text \"%2\"").arg(where, QLatin1String(key)));
    return v.toString();
  }
  ProfileService Service(const QJsonValue& value, const QString& where) const {
    if (!value.isObject()) Bad(QStringLiteral("%1 is not a service").arg(where));
    QJsonObject o = value.toObject();
    ProfileService service;
    QString type = Text(o, "type", where);
    if (type == QLatin1String("exchange")) {
      service.kind = ProfileService::Kind::Exchange;
      service.organisationFile = Text(o, "organisation", where);
      service.server = Text(o, "server", where);
      service.mailbox = Text(o, "mailbox", where);
      QJsonValue state = o.value(QLatin1String("providerState"));
      // Must be a JSON number with no fraction: 4100 passes, 4.5 fails because QJsonValue::toInt
      // gives 0 for it, and a quoted "4" fails as not a number.
      if (!state.isDouble() || state.toDouble() != static_cast<double>(state.toInt()))
        Bad(QStringLiteral("%1 has no whole-number \"providerState\"").arg(where));
      service.providerState = state.toInt();
    } else if (type == QLatin1String("pst")) {
      service.kind = ProfileService::Kind::Pst;
      service.pstPath = Text(o, "path", where);
      service.displayName = Text(o, "displayName", where, false);
    } else {
      // One service of an unknown type makes the whole file unreadable.
      Bad(QStringLiteral("%1 has the unknown type \"%2\"").arg(where, ShownValue(type)));
    }
    return service;
  }
  Profiles Parse(const QByteArray& bytes) const {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
      Bad(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject()) Bad(QStringLiteral("it holds no profiles object"));
    QJsonObject root = document.object();
    Profiles result;
    // Required as text, though an empty string is accepted.
    result.defaultProfile = Text(root, "defaultProfile", QStringLiteral("the file"));
    QJsonValue list = root.value(QLatin1String("profiles"));
    if (!list.isArray()) Bad(QStringLiteral("it holds no list of profiles"));
    int index = 0;
    for (const QJsonValue& item : list.toArray()) {
      // Profiles and services are numbered from 1 so the error names them as a person counts.
      QString where = QStringLiteral("profile %1").arg(++index);
      if (!item.isObject()) Bad(QStringLiteral("%1 is not a profile").arg(where));
      QJsonObject o = item.toObject();
      Profile profile;
      profile.name = Text(o, "name", where);
      QJsonValue services = o.value(QLatin1String("services"));
      if (!services.isArray()) Bad(QStringLiteral("%1 has no list of services").arg(where));
      int s = 0;
      for (const QJsonValue& service : services.toArray())
        profile.services.push_back(Service(service, QStringLiteral("service %1 of %2").arg(++s).arg(where)));
      result.profiles.push_back(std::move(profile));
    }
    return result;
  }

 private:
  QString path_;
};

// Gives the shape Reader accepts; a PST service's displayName is always written, empty or not.
// Change compares this output, so equal Profiles give equal bytes.
QByteArray Serialise(const Profiles& profiles) {
  QJsonArray list;
  for (const Profile& profile : profiles.profiles) {
    QJsonArray services;
    for (const ProfileService& s : profile.services) {
      QJsonObject o;
      if (s.kind == ProfileService::Kind::Exchange) {
        o.insert(QStringLiteral("type"), QStringLiteral("exchange"));
        o.insert(QStringLiteral("organisation"), s.organisationFile);
        o.insert(QStringLiteral("server"), s.server);
        o.insert(QStringLiteral("mailbox"), s.mailbox);
        o.insert(QStringLiteral("providerState"), s.providerState);
      } else {
        o.insert(QStringLiteral("type"), QStringLiteral("pst"));
        o.insert(QStringLiteral("path"), s.pstPath);
        o.insert(QStringLiteral("displayName"), s.displayName);
      }
      services.append(o);
    }
    list.append(QJsonObject{{QStringLiteral("name"), profile.name}, {QStringLiteral("services"), services}});
  }
  QJsonObject root{{QStringLiteral("defaultProfile"), profiles.defaultProfile}, {QStringLiteral("profiles"), list}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

[[noreturn]] void UnknownProfile(const QString& what) {
  throw ExchangeError(ExchangeFailure::UnknownProfile, QStringLiteral("There is no Outlook profile %1.").arg(what));
}

}  // namespace

// Returns a pointer into profiles, valid only until that vector changes.
const Profile* Profiles::Find(const QString& name) const {
  QString wanted = Key(name);
  for (const Profile& profile : profiles)
    if (Key(profile.name) == wanted) return &profile;
  return nullptr;
}

QString ProfilesFile::DefaultPath() {
  QString named = qEnvironmentVariable("KELVARA_OUTLOOK_PROFILES");
  if (!named.isEmpty()) return named;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/kelvara/outlook-profiles.json");
}

ProfilesFile::ProfilesFile(QString path) : path_(std::move(path)) {}

Profiles ProfilesFile::Read() const {
  QFile file(path_);
  // A missing file is not an error; one that exists but cannot be opened, or is too large, is.
  if (!file.exists()) return {};
  Reader reader(path_);
  if (!file.open(QIODevice::ReadOnly)) reader.Bad(file.errorString());
  if (file.size() > kMaxProfilesFile) reader.Bad(QStringLiteral("it is larger than any profiles file"));
  return reader.Parse(file.readAll());
}

void ProfilesFile::Change(const std::function<void(Profiles&)>& change) {
  // The folder is made first so the lock file can be created in it.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  // Blocks until any other change finishes; reading after the lock means the edit sees the latest
  // saved profiles.
  common::FileLock lock = common::FileLock::Acquire(QFile::encodeName(path_ + QStringLiteral(".lock")).toStdString());
  Profiles profiles = Read();
  QByteArray before = Serialise(profiles);
  change(profiles);
  QByteArray after = Serialise(profiles);
  // An edit that changes nothing writes nothing, so such an edit on a missing file creates no
  // profiles file.
  if (after == before) return;
  try {
    const std::string path = QFile::encodeName(path_).toStdString();
    // Written with mode 0600 through path plus ".new".
    common::WriteFileAtomically(path, after.toStdString(), 0600, common::Durability::kFlushed, path + ".new");
  } catch (const std::runtime_error& e) {
    throw ExchangeError(ExchangeFailure::ProfilesUnwritable,
                        QStringLiteral("The Outlook profiles could not be saved: %1").arg(QString::fromLocal8Bit(e.what())));
  }
}

void ProfilesFile::Add(const Profile& profile) {
  Change([&](Profiles& profiles) {
    // Matched through Key, so adding " WORK" when "Work" exists throws.
    if (profiles.Find(profile.name))
      throw ExchangeError(ExchangeFailure::ProfileExists,
                          QStringLiteral("An Outlook profile named \"%1\" exists already.")
                              .arg(ShownValue(profile.name.trimmed())));
    profiles.profiles.push_back(profile);
    // The default takes the name as given, untrimmed.
    if (profiles.defaultProfile.isEmpty()) profiles.defaultProfile = profile.name;
  });
}

void ProfilesFile::DeleteAt(int position) {
  Change([&](Profiles& profiles) {
    // Positions run from 1 to the count; 0 or count + 1 throws.
    if (position < 1 || position > static_cast<int>(profiles.profiles.size()))
      UnknownProfile(QStringLiteral("at position %1").arg(position));
    auto at = profiles.profiles.begin() + (position - 1);
    // Deleting the default leaves no default; no other profile is promoted.
    if (Key(at->name) == Key(profiles.defaultProfile)) profiles.defaultProfile.clear();
    profiles.profiles.erase(at);
  });
}

bool ProfilesFile::Delete(const QString& name) {
  bool found = false;
  Change([&](Profiles& profiles) {
    for (auto it = profiles.profiles.begin(); it != profiles.profiles.end(); ++it) {
      if (Key(it->name) != Key(name)) continue;
      if (Key(it->name) == Key(profiles.defaultProfile)) profiles.defaultProfile.clear();
      profiles.profiles.erase(it);
      found = true;
      // Returns right after erase, which invalidates the iterator, so only the first match is
      // deleted.
      return;
    }
  });
  // When nothing matched, nothing changed, so the file was not written.
  return found;
}

void ProfilesFile::SetDefault(const QString& name) {
  Change([&](Profiles& profiles) {
    const Profile* profile = profiles.Find(name);
    if (!profile) UnknownProfile(QStringLiteral("named \"%1\"").arg(ShownValue(name.trimmed())));
    // Stores the saved spelling: SetDefault(" work ") with a profile named "Work" saves "Work".
    profiles.defaultProfile = profile->name;
  });
}

}  // namespace exchange
