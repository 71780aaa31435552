// A profiles file of a test's own in a temporary folder, named by KELVARA_OUTLOOK_PROFILES for as
// long as it lives (in this process and every process it starts); the earlier value comes back
// at the end.
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include "platform/exchange/profiles_file.h"

namespace exchange::testing {

class ScopedProfilesFile {
 public:
  explicit ScopedProfilesFile(const Profiles& initial = {})
      : wasSet_(qEnvironmentVariableIsSet(kVariable)), saved_(qgetenv(kVariable)) {
    qputenv(kVariable, path_.toLocal8Bit());
    if (!initial.profiles.empty()) file().Change([&](Profiles& all) { all = initial; });
  }
  ~ScopedProfilesFile() {
    if (wasSet_)
      qputenv(kVariable, saved_);
    else
      qunsetenv(kVariable);
  }
  ScopedProfilesFile(const ScopedProfilesFile&) = delete;
  ScopedProfilesFile& operator=(const ScopedProfilesFile&) = delete;

  const QString& path() const { return path_; }
  ProfilesFile file() const { return ProfilesFile(path_); }

  // The file as it lies on disk; empty when there is none.
  QByteArray Bytes() const {
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteBytes(const QByteArray& content) const {
    QFile f(path_);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
      throw std::runtime_error("cannot write the test's profiles file");
  }

 private:
  static constexpr const char* kVariable = "KELVARA_OUTLOOK_PROFILES";
  QTemporaryDir dir_;
  QString path_ = dir_.filePath(QStringLiteral("outlook-profiles.json"));
  bool wasSet_;
  QByteArray saved_;
};

}  // namespace exchange::testing
