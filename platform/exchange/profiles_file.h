// The user's Outlook profiles: one file (JSON) holding the profiles in order, the default
// profile, and per profile its services. An Exchange service names the organisation file, the
// server and the mailbox, and carries the provider state (4 online, 4100 cached, anything else
// offline); a PST service names a PST file. Every change is a read, change and atomic rewrite
// under a lock, so concurrent changes are serialised and a crash never leaves half a file. A
// file that cannot be read as profiles is reported and never written over.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace exchange {

struct ProfileService {
  enum class Kind { Exchange, Pst };
  static constexpr int kOnline = 4;
  static constexpr int kCached = 4100;

  Kind kind = Kind::Exchange;
  // Exchange services
  QString organisationFile;
  QString server;
  QString mailbox;
  int providerState = kOnline;
  // PST services
  QString pstPath;
  QString displayName;

  bool IsOnline() const { return kind == Kind::Exchange && (providerState == kOnline || providerState == kCached); }
};

struct Profile {
  QString name;
  std::vector<ProfileService> services;
};

struct Profiles {
  std::vector<Profile> profiles;
  QString defaultProfile;

  // Names compare trimmed and without regard to letter case; the first match counts.
  const Profile* Find(const QString& name) const;
};

class ProfilesFile {
 public:
  // KELVARA_OUTLOOK_PROFILES, else the user's XDG configuration folder.
  static QString DefaultPath();
  explicit ProfilesFile(QString path = DefaultPath());
  const QString& path() const { return path_; }

  // A missing file holds no profiles. Throws ExchangeError (BadProfilesFile).
  Profiles Read() const;

  // Appends a profile; the first profile of a file without a default becomes the default.
  // Throws ProfileExists for a name already used.
  void Add(const Profile& profile);
  // Deletes the profile at a 1-based position; throws UnknownProfile when there is none.
  void DeleteAt(int position);
  // Deletes the first profile of that name; false when there is none.
  bool Delete(const QString& name);
  // Throws UnknownProfile when no profile has that name.
  void SetDefault(const QString& name);
  // Read, change and write back as one step under the lock; nothing is written when the change
  // leaves the profiles as they were.
  void Change(const std::function<void(Profiles&)>& change);

 private:
  QString path_;
};

}  // namespace exchange
