#include "reader/testing/fixture_post_office.h"

#include <QDir>
#include <QFile>
#include <exception>

#include "reader/testing/message_lines.h"
#include "tools/postoffice/demo_mailbox.h"

namespace reader::testing {
namespace {

constexpr char kConfigVariable[] = "KELVARA_GW_CONFIG";
constexpr char kMessagesVariable[] = "WELLHEAD_AUTOLOGIN_MESSAGES";

}  // namespace

QString AutoLoginWellheadProgram() { return QStringLiteral(WELLHEAD_AUTOLOGIN_PROGRAM); }

FixturePostOffice::FixturePostOffice()
    : config_(Replace(kConfigVariable, configPath())),
      messages_(Replace(kMessagesVariable, dir_.filePath(QStringLiteral("wellhead-messages.txt")))) {
  if (!dir_.isValid()) return;
  try {
    postoffice::WriteDemo(dir_.path());
    valid_ = QFile::exists(configPath());
  } catch (const std::exception&) {
    valid_ = false;
  }
}

FixturePostOffice::~FixturePostOffice() {
  Restore(messages_);
  Restore(config_);
}

QString FixturePostOffice::configPath() const { return dir_.filePath(QStringLiteral("client.conf")); }

QStringList FixturePostOffice::WellheadMessages() const {
  QFile file(dir_.filePath(QStringLiteral("wellhead-messages.txt")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return DecodeMessageLines(file.readAll());
}

FixturePostOffice::SavedVariable FixturePostOffice::Replace(const char* name, const QString& value) {
  SavedVariable saved{name, qEnvironmentVariableIsSet(name), qgetenv(name)};
  qputenv(name, QFile::encodeName(value));
  return saved;
}

void FixturePostOffice::Restore(const SavedVariable& saved) {
  if (saved.wasSet)
    qputenv(saved.name, saved.value);
  else
    qunsetenv(saved.name);
}

}  // namespace reader::testing
