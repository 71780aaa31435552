/*
 * Maps a mail user and a store kind to a PST file in the database folder and opens it for one
 * session. Open makes the folder, takes a non-blocking lock on the path plus ".lock", and reads an
 * existing file at once; the returned OpenStore holds that lock and, for a file not there yet, no
 * content. The first store() call then builds the file under a ".new" name with its kind's
 * folders, renames it into place and opens it. Each failing step comes out as an ExchangeError
 * whose kind tells which step failed.
 */
#include "platform/exchange/mailbox_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/shown_value.h"
#include "platform/exchange/exchange_error.h"

namespace exchange {
namespace {

struct NewFolder {
  const char16_t* name;
  const char16_t* containerClass;
};

// The folders of a new mailbox, below its top of information store; Deleted Items comes with
// every new store file.
constexpr NewFolder kMailboxFolders[] = {
    {u"Inbox", u"IPF.Note"},          {u"Sent Items", u"IPF.Note"},     {u"Drafts", u"IPF.Note"},
    {u"Outbox", u"IPF.Note"},         {u"Calendar", u"IPF.Appointment"}, {u"Contacts", u"IPF.Contact"},
    {u"Tasks", u"IPF.Task"},          {u"Notes", u"IPF.StickyNote"},    {u"Journal", u"IPF.Journal"},
};
// Created directly below the public-folder store's top folder.
constexpr NewFolder kPublicFolderRoots[] = {
    {u"All Public Folders", u"IPF.Note"},
    {u"Favorites", u"IPF.Note"},
};

// A name part that is safe as a file name and tells different accounts apart: letters, digits,
// "-" and "_" stay, everything else becomes %XX of its UTF-8 bytes.
QString FileNamePart(const QString& text) {
  QString part;
  // Works byte by byte on UTF-8, so "j.doe" becomes "j%2Edoe" and "é" (bytes C3 A9) becomes
  // "%C3%A9"; because "%" itself is escaped, two different texts never give the same part.
  for (char byte : text.toUtf8()) {
    auto c = static_cast<unsigned char>(byte);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      part += QLatin1Char(static_cast<char>(c));
    else
      part += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
  }
  return part;
}

QString AccountOf(const directory::MailUser& user) {
  // The account name is preferred, then the mail address, then the legacy DN.
  return !user.accountName.isEmpty() ? user.accountName : !user.mail.isEmpty() ? user.mail : user.legacyExchangeDn;
}

// Built beside its final name and renamed into place, so a crash never leaves a half-made store
// where the next session would find it.
void CreateStoreFile(StoreKind kind, const QString& path, const QString& displayName) {
  QString building = path + QStringLiteral(".new");
  // Any leftover from an interrupted earlier build is removed before building again.
  QFile::remove(building);
  try {
    auto store = pst::messaging::Store::Create(building.toStdString(), pst::ndb::FileFormat::Unicode,
                                               displayName.toStdU16String());
    // The IPM subtree is the folder that is renamed and receives the new folders.
    pst::ndb::Nid top = store->IpmSubtree();
    // Named as a server's stores name their top folder, not as a personal folders file does.
    store->RenameFolder(top, kind == StoreKind::PublicFolders ? u"Public Folders" : u"Top of Information Store");
    // An archive starts with Deleted Items alone, as a new archive mailbox does.
    if (kind == StoreKind::PublicFolders) {
      for (const NewFolder& f : kPublicFolderRoots) store->CreateFolder(top, f.name, f.containerClass);
    } else if (kind == StoreKind::Mailbox) {
      for (const NewFolder& f : kMailboxFolders) store->CreateFolder(top, f.name, f.containerClass);
    }
    // Committed before the rename, so the file is complete before it takes its final name.
    store->Commit();
  } catch (const std::exception& e) {
    // The partial file is dropped and the library's message is carried in the error.
    QFile::remove(building);
    throw ExchangeError(ExchangeFailure::StoreUnwritable,
                        QStringLiteral("The store file %1 could not be created: %2")
                            .arg(ShownValue(path), QString::fromUtf8(e.what())));
  }
  // QFile::rename does not overwrite, so it also fails when a file has appeared at the final path;
  // the built file is then dropped.
  if (!QFile::rename(building, path)) {
    QFile::remove(building);
    throw ExchangeError(ExchangeFailure::StoreUnwritable, QStringLiteral("The store file %1 could not be created.")
        .arg(ShownValue(path)));
  }
}

std::unique_ptr<pst::messaging::Store> OpenStoreFile(const QString& path, const QString& displayName) {
  try {
    // A file that cannot be opened is reported as damaged and is neither deleted nor rebuilt.
    return pst::messaging::Store::Open(path.toStdString(), true);
  } catch (const std::exception& e) {
    throw ExchangeError(ExchangeFailure::StoreDamaged,
                        QStringLiteral("The store file %1 of \"%2\" is not a valid PST file (%3); it was left as it is.")
                            .arg(ShownValue(path), ShownValue(displayName), QString::fromUtf8(e.what())));
  }
}

}  // namespace

OpenStore::OpenStore(StoreKind kind, QString path, QString displayName, common::FileLock lock,
                     std::unique_ptr<pst::messaging::Store> store)
    : kind_(kind), path_(std::move(path)), displayName_(std::move(displayName)), lock_(std::move(lock)),
      store_(std::move(store)) {}

// The store closes before its lock is let go.
OpenStore::~OpenStore() { store_.reset(); }

pst::messaging::Store& OpenStore::store() {
  // Content is set at Open when the file existed; otherwise this first call checks again, creates
  // the file if it is still missing and opens it. Later calls return the same content.
  if (!store_) {
    if (!QFileInfo::exists(path_)) CreateStoreFile(kind_, path_, displayName_);
    store_ = OpenStoreFile(path_, displayName_);
  }
  return *store_;
}

MailboxDatabase::MailboxDatabase(QString folder) : folder_(std::move(folder)) {}

// A user with account name "jdoe" gets "<folder>/mailbox-jdoe.pst" and
// "<folder>/archive-jdoe.pst"; the public-folder path ignores the user.
QString MailboxDatabase::PathOf(StoreKind kind, const directory::MailUser& user) const {
  switch (kind) {
    case StoreKind::Mailbox:
      return folder_ + QStringLiteral("/mailbox-%1.pst").arg(FileNamePart(AccountOf(user)));
    case StoreKind::Archive:
      return folder_ + QStringLiteral("/archive-%1.pst").arg(FileNamePart(AccountOf(user)));
    case StoreKind::PublicFolders:
      return folder_ + QStringLiteral("/public-folders.pst");
  }
  return {};
}

QString MailboxDatabase::DisplayNameOf(StoreKind kind, const directory::MailUser& user) {
  switch (kind) {
    case StoreKind::Mailbox:
      return QStringLiteral("Mailbox - %1").arg(user.displayName);
    case StoreKind::Archive:
      return QStringLiteral("Archive Mailbox - %1").arg(user.displayName);
    case StoreKind::PublicFolders:
      return QStringLiteral("Public Folders");
  }
  return {};
}

std::unique_ptr<OpenStore> MailboxDatabase::OpenMailbox(const directory::MailUser& user) {
  return Open(StoreKind::Mailbox, PathOf(StoreKind::Mailbox, user), DisplayNameOf(StoreKind::Mailbox, user));
}

std::unique_ptr<OpenStore> MailboxDatabase::OpenArchive(const directory::MailUser& user) {
  // Refused before the folder, lock or file is touched.
  if (!user.hasArchive())
    throw ExchangeError(ExchangeFailure::NoArchive,
                        QStringLiteral("%1 has no archive mailbox.").arg(ShownValue(user.displayName)));
  return Open(StoreKind::Archive, PathOf(StoreKind::Archive, user), DisplayNameOf(StoreKind::Archive, user));
}

std::unique_ptr<OpenStore> MailboxDatabase::OpenPublicFolders() {
  return Open(StoreKind::PublicFolders, PathOf(StoreKind::PublicFolders), DisplayNameOf(StoreKind::PublicFolders));
}

std::unique_ptr<OpenStore> MailboxDatabase::Open(StoreKind kind, const QString& path, const QString& displayName) {
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folder_))
    throw ExchangeError(ExchangeFailure::StoreUnwritable,
                        QStringLiteral("The mailbox store folder %1 cannot be created.").arg(ShownValue(folder_)));
  std::optional<common::FileLock> lock;
  try {
    // TryAcquire, so a second session fails at once with StoreInUse instead of waiting; errors
    // opening or locking the lock file become StoreUnwritable.
    lock = common::FileLock::TryAcquire(QFile::encodeName(path + QStringLiteral(".lock")).toStdString());
  } catch (const std::runtime_error& e) {
    throw ExchangeError(ExchangeFailure::StoreUnwritable, QString::fromLocal8Bit(e.what()));
  }
  if (!lock)
    throw ExchangeError(ExchangeFailure::StoreInUse,
                        QStringLiteral("The store \"%1\" is open in another session (%2); close that session and "
                                       "try again.")
                            .arg(ShownValue(displayName), ShownValue(path)));
  // A file that is there is read now, so that a damaged one fails the opening.
  std::unique_ptr<pst::messaging::Store> existing;
  // Read only after the lock is held, so no other session can be writing the file meanwhile.
  if (QFileInfo::exists(path)) existing = OpenStoreFile(path, displayName);
  return std::make_unique<OpenStore>(kind, path, displayName, std::move(*lock), std::move(existing));
}

}  // namespace exchange
