// Putting a built item into the folder writer's current folder by the first route that works.
#include "targets/outlook_target_placement.h"

#include <QFile>

#include "model/helpers/folders.h"
#include "model/helpers/guid_text.h"
#include "platform/members/outlook.h"
#include "targets/guarded_step.h"

using com::DispatchDriver;
using com::Variant;
using com::VarType;

namespace {

namespace member = outlook::member;
namespace file_format = outlook::file_format;

// The current folder's item collection, read once per folder and kept for every item placed.
bool EnsureFolderItems(COutlookTargetFolder& folderWriter, QString& errorText) {
  // This is a reference into the writer, so the collection read here is the cached one. Every
  // later placement reuses it until the writer releases it.
  DispatchDriver& items = folderWriter.CurrentFolderItems();
  if (items.IsEmpty()) {
    GuardedStep([&] {
      items.AttachDispatch(folderWriter.CurrentFolder().GetProperty(member::folder::kItems, VarType::Dispatch).ToDispatch());
    }, &errorText);
  }
  return !items.IsEmpty();
}

// This assumes EnsureFolderItems has already succeeded. It returns empty, with the reason in the
// error text, when the add fails.
DispatchDriver AddItem(COutlookTargetFolder& folderWriter, const QString& messageClass, QString& errorText) {
  DispatchDriver item;
  GuardedStep([&] {
    item.AttachDispatch(folderWriter.CurrentFolderItems()
                            .Method(member::items::kAdd, VarType::Dispatch, {Variant::BStr(messageClass)})
                            .ToDispatch());
  }, &errorText);
  return item;
}

Variant AsDestination(const DispatchDriver& destination) { return Variant::Dispatch(destination.object()); }

}  // namespace

bool PlaceItemInFolder(QString& errorText, DispatchDriver& itemDriver, COutlookTargetFolder& folderWriter) {
  // Routes are tried in order, and each one returns true as soon as the item is in the folder.
  if (itemDriver.IsEmpty() || !folderWriter.HasCurrentFolder()) return false;
  if (PlaceItemDirect(folderWriter, itemDriver, errorText)) return true;
  return PlaceItemViaMsgFile(itemDriver, folderWriter, errorText);
}

bool SavePlacedItems(COutlookTargetFolder& folderWriter, QString& errorText) {
  if (!folderWriter.HasCurrentFolder()) return true;
  const bool saved =
      GuardedStep([&] { folderWriter.CurrentFolder().Method(member::folder::kSave, VarType::Empty); }, &errorText);
  // When an earlier step already wrote a message, that message stays and the generic text is not
  // used.
  if (!saved && errorText.isEmpty()) errorText = QStringLiteral("The store could not be saved.");
  return saved;
}

int CountFolderItems(COutlookTargetFolder& folderWriter) {
  QString ignored;
  // Errors are discarded. -1 covers both an unreadable item collection and an unreadable count.
  if (!EnsureFolderItems(folderWriter, ignored)) return -1;
  int count = -1;
  GuardedStep([&] {
    count = folderWriter.CurrentFolderItems().GetProperty(member::items::kCount, VarType::I4).ToI4();
  });
  return count;
}

bool PlaceItemDirect(COutlookTargetFolder& folderWriter, DispatchDriver& itemDriver, QString& errorText) {
  if (itemDriver.IsEmpty() || !folderWriter.HasCurrentFolder()) return false;
  const bool copied = GuardedStep([&] {
    itemDriver.Method(member::item::kCopyTo, VarType::Empty, {AsDestination(folderWriter.CurrentFolder())});
  }, &errorText);
  if (copied) return true;

  // The content goes onto a new post of the folder instead.
  QString ignored;
  // A failure to read the items is not written, so the text still explains why the direct copy
  // failed.
  if (!EnsureFolderItems(folderWriter, ignored)) return false;
  DispatchDriver post = AddItem(folderWriter, QStringLiteral("IPM.Post"), errorText);
  if (post.IsEmpty()) return false;
  // Only a saved post is in the folder: an unsaved one would drop the item while reporting it
  // placed, so a failed save leaves the item to the next route.
  const bool placed =
      GuardedStep([&] {
        itemDriver.Method(member::item::kCopyTo, VarType::Empty, {AsDestination(post)});
      }, &errorText) &&
      GuardedStep([&] { post.Method(member::item::kSave, VarType::Empty); }, &errorText);
  // The post is released whether or not the copy and save worked.
  com::SafeReleaseDispatch(post);
  return placed;
}

bool PlaceItemViaMsgFile(DispatchDriver& itemDriver, COutlookTargetFolder& folderWriter, QString& errorText) {
  if (itemDriver.IsEmpty() || !folderWriter.HasCurrentFolder()) return false;
  // Only a starting value. SaveItemToTempFile overwrites it with the format that actually worked.
  int format = file_format::kMsgUnicode;
  QString path;
  if (!SaveItemToTempFile(format, itemDriver, folderWriter, path)) {
    // The path may already be set from a partial save, so it is deleted here too.
    DeleteFileIfExists(path);
    return false;
  }

  DispatchDriver message;
  DispatchDriver session;
  GuardedStep([&] {
    // The message file is opened through the session of the current folder.
    session.AttachDispatch(folderWriter.CurrentFolder().GetProperty(member::folder::kSession, VarType::Dispatch).ToDispatch());
  }, &errorText);
  if (!session.IsEmpty()) {
    GuardedStep([&] {
      message.AttachDispatch(session
                                 .Method(member::session::kOpenMessageFile, VarType::Dispatch,
                                         {Variant::BStr(path), Variant::Bool(false)})
                                 .ToDispatch());
    }, &errorText);
    com::SafeReleaseDispatch(session);
  }
  if (!message.IsEmpty()) {
    const bool copied = GuardedStep([&] {
      message.Method(member::item::kCopyTo, VarType::Empty, {AsDestination(folderWriter.CurrentFolder())});
    }, &errorText);
    // Released before the copy result is checked, so the message is released on both outcomes.
    com::SafeReleaseDispatch(message);
    if (copied) {
      DeleteFileIfExists(path);
      return true;
    }
  }

  // Last: a new item of the folder takes the file's content.
  if (!EnsureFolderItems(folderWriter, errorText)) {
    DeleteFileIfExists(path);
    return false;
  }
  // An empty message class leaves the item's kind to the folder. Import then fills it from the
  // file.
  DispatchDriver item = AddItem(folderWriter, QString(), errorText);
  if (item.IsEmpty()) {
    DeleteFileIfExists(path);
    return false;
  }
  const bool placed =
      GuardedStep([&] {
        // The import uses the format that the save reported, so a ".eml" file is read as RFC 822.
        item.Method(member::item::kImport, VarType::Empty, {Variant::BStr(path), Variant::I4(format)});
      }, &errorText) &&
      GuardedStep([&] { item.Method(member::item::kSave, VarType::Empty); }, &errorText);
  com::SafeReleaseDispatch(item);
  // The temporary file is removed on success and on failure alike.
  DeleteFileIfExists(path);
  return placed;
}

bool SaveItemToTempFile(int& format, DispatchDriver& itemDriver, COutlookTargetFolder& folderWriter, QString& path) {
  if (itemDriver.IsEmpty() || !folderWriter.HasCurrentFolder()) return false;
  const QString tempFolder = GetTempFolder();
  if (tempFolder.isEmpty()) return false;
  // For example, "<temp>/<guid>.msg". If the last attempt is needed, the name becomes
  // "<temp>/<guid>.msg.eml".
  path = tempFolder + u'/' + NewGuidString() + QStringLiteral(".msg");
  const auto saveAs = [&](int tried) {
    return GuardedStep(
        [&] { itemDriver.Method(member::item::kSaveAs, VarType::Empty, {Variant::BStr(path), Variant::I4(tried)}); });
  };
  // Whatever a failed save left behind goes before the next try, so no file outlives the
  // placement.
  for (const int tried : {file_format::kMsgUnicode, file_format::kMsgAnsi}) {
    // The format is set before each attempt, so on success the caller holds the format that was
    // saved.
    format = tried;
    if (saveAs(tried)) return true;
    DeleteFileIfExists(path);
  }
  format = file_format::kRfc822;
  path += QStringLiteral(".eml");
  // On failure, the path still names the ".eml" file, so the caller deletes whatever that save
  // left behind.
  return saveAs(file_format::kRfc822);
}

void DeleteFileIfExists(QString path) {
  // An empty path comes from a save that never began. In that case there is nothing to delete.
  if (path.isEmpty() || !PathExists(path)) return;
  QFile::remove(path);
}
