/*
 * Opens and creates personal folders files, holding the password in a Secret that copies it out of
 * the caller's QString, wipes the original, and wipes its own copy when destroyed. OpenStoreFile
 * retries Store::Open in a loop. After each wrong password it asks the user through the dialog
 * service, until a password opens the file or the question is cancelled.
 */
#include "platform/outlook/store_files.h"

#include <QFileInfo>

#include "common/shown_value.h"
#include "platform/outlook/session_state.h"
#include "platform/ui/dialog_service.h"

namespace outlook {
namespace {

const QString kPasswordCaption = QStringLiteral("Personal Folders Password");

QString PasswordQuestion(const QString& path, bool refused) {
  const QString question = QStringLiteral("Type the password of the personal folders file\n%1").arg(ShownValue(path));
  return refused ? QStringLiteral("The password you typed is not correct.\n") + question : question;
}

// The password's only copy, wiped whichever way its holder ends.
struct Secret {
  explicit Secret(QString& password) : text(password.toStdU16String()) { ui::WipeSecret(password); }
  ~Secret() { ui::WipeSecret(text); }
  std::u16string text;
};

}  // namespace

std::unique_ptr<pst::messaging::Store> CreateStoreFile(const QString& path, pst::ndb::FileFormat format,
                                                       const QString& displayName, QString password) {
  const Secret secret(password);
  // An empty display name falls back to the file name without its last suffix: mail.old.pst gives
  // mail.old.
  const QString name = displayName.isEmpty() ? QFileInfo(path).completeBaseName() : displayName;
  auto store = pst::messaging::Store::Create(path.toStdString(), format, name.toStdU16String(), secret.text);
  store->Commit();
  return store;
}

std::unique_ptr<pst::messaging::Store> OpenStoreFile(const QString& path, QString password, quint64 parentWindow) {
  const std::string file = path.toStdString();
  Secret secret(password);
  for (bool refused = false;; refused = true) {
    try {
      return pst::messaging::Store::Open(file, true, secret.text);
    } catch (const pst::messaging::WrongPasswordError&) {
      ui::WipeSecret(secret.text);
    }
    // Only a password the user typed is called wrong: the first one came from the caller, mostly none.
    QString typed;
    const bool given = ui::Dialogs().AskPassword({parentWindow, kPasswordCaption, PasswordQuestion(path, refused)}, typed);
    // The typed text goes into the secret before the cancel check, so even on a cancelled question
    // the only remaining copy is the Secret's, wiped when the function leaves.
    secret.text = typed.toStdU16String();
    ui::WipeSecret(typed);
    if (!given) {
      Raise(QStringLiteral("The password of the personal folders file \"%1\" was not given: the file was not opened.")
                .arg(ShownValue(path)));
    }
  }
}

}  // namespace outlook
