// The folder chain writer: walking a target folder path level by level, opening the
// levels that exist and creating the missing ones.
#include "targets/outlook_target_folder_chain.h"

#include "platform/com/collection_walk.h"
#include "platform/members/outlook.h"
#include "targets/guarded_step.h"

using com::DispatchDriver;
using com::Variant;
using com::VarType;

namespace {

namespace member = outlook::member;

// The same name stands in for a blank level in the lookup (WantedName) and in the creation
// (CreateSubFolder), so a blank level that was created once is found again on the next walk.
const QString kUnknownFolderName = QStringLiteral("Unknown");

// The one form in which a wanted level and an existing folder's name are compared, so that a
// level the existence test finds is also the one that opens: no surrounding blanks, no case.
QString ComparableName(const QString& name) { return name.trimmed().toCaseFolded(); }

// A level made only of blanks stands for "Unknown", in the lookup as in the creation.
QString WantedName(const QString& name) {
  // For example, "  Inbox " gives "inbox" and "   " gives "unknown". The wanted name is therefore
  // never empty.
  const QString comparable = ComparableName(name);
  return comparable.isEmpty() ? ComparableName(kUnknownFolderName) : comparable;
}

// Gives an empty name when the read fails. Because a wanted name is never empty, a folder whose
// name cannot be read never matches.
QString FolderName(DispatchDriver& folder) {
  QString name;
  GuardedStep([&] { name = folder.GetProperty(member::folder::kName, VarType::BStr).ToString(); });
  return name;
}

// An empty driver here means the sub-folders could not be read, and the callers treat that as the
// end of the walk.
DispatchDriver SubFoldersOf(DispatchDriver& folder) {
  DispatchDriver subFolders;
  GuardedStep([&] {
    subFolders.AttachDispatch(folder.GetProperty(member::folder::kFolders, VarType::Dispatch).ToDispatch());
  });
  return subFolders;
}

}  // namespace

// Case is ignored and "IPM." becomes "IPF." before the table is consulted. For example,
// "ipm.contact" gives "IPF.CONTACT", which gives "IPF.Contact". An activity class gives the
// journal class. "IPM.Note.X" becomes "IPF.NOTE.X", which no entry names, so it gets "IPF.Note".
QString GetFolderClass(QString classText) {
  classText = classText.toUpper().replace(QStringLiteral("IPM."), QStringLiteral("IPF."));
  if (classText == u"IPF.ACTIVITY" || classText == u"IPF.JOURNAL") return QStringLiteral("IPF.Journal");
  if (classText == u"IPF.STICKYNOTE") return QStringLiteral("IPF.StickyNote");
  if (classText == u"IPF.CONTACT") return QStringLiteral("IPF.Contact");
  if (classText == u"IPF.APPOINTMENT") return QStringLiteral("IPF.Appointment");
  if (classText == u"IPF.TASK") return QStringLiteral("IPF.Task");
  return QStringLiteral("IPF.Note");
}

void COutlookFolderChainWriter::OpenFolderPath(const QString& folderPath, const QString& classChain,
                                               DispatchDriver& subFolders, FolderPositions* positions) {
  // The walk owns the collection from here on. It is released at the end, or inside
  // CreateSubFolder when a level is added.
  DispatchDriver collection = std::move(subFolders);
  const QList<ReaderLevel> levels = SplitTargetPath(folderPath);
  const QList<ReaderLevel> classes = SplitTargetPath(classChain);
  QString collectionPath;
  for (qsizetype level = 0; level < levels.size(); ++level) {
    QString name = levels.at(level).name;
    // An empty level ends the walk, so levels after it are never reached.
    if (name.isEmpty()) break;
    QString levelClass = QStringLiteral("IPM.Note");
    // A class chain shorter than the path leaves "IPM.Note". An "IPF." entry is turned into "IPM."
    // here and back into "IPF." by GetFolderClass.
    if (level < classes.size()) levelClass = QString(classes.at(level).name).replace(QStringLiteral("IPF."), QStringLiteral("IPM."));

    // A level whose parent could not be opened cannot be reached: stopping here keeps items
    // out of a folder higher up the chain.
    if (collection.IsEmpty()) {
      ReleaseCurrentFolder();
      break;
    }
    // The comparable form is what the positions and the collection path use as their keys.
    const QString wanted = WantedName(name);
    bool exists = false;
    if (positions) {
      DispatchDriver found = FindSubFolder(name, collection, collectionPath, *positions);
      exists = !found.IsEmpty();
      if (exists) collection = OpenSubFolder(std::move(found));
    } else if (HasSubFolder(name, collection)) {
      exists = true;
      collection = GetSubFolder(name, collection);
    }
    // When creation is off, the walk ends with no current folder, so items cannot land in an
    // ancestor of the wanted folder.
    if (!exists && !m_createMissingFolders) {
      com::SafeReleaseDispatch(collection);
      ReleaseCurrentFolder();
      break;
    }
    if (!exists) {
      if (levelClass.isEmpty()) levelClass = QStringLiteral("IPM.Note");
      // CreateSubFolder may rewrite the name. That rewrite changes only this loop's copy, not the
      // level list.
      collection = CreateSubFolder(name, collection, Variant::BStr(GetFolderClass(levelClass)));
      // The positions learn of the new folder only when the add actually left a current folder.
      if (positions && HasCurrentFolder()) positions->NoteAdded(collectionPath, wanted);
    }
    // The path of the collection the next level is looked up in, built from comparable names. For
    // example, "Inbox" then "Work" gives ReaderPathLevel("inbox") plus the separator, then
    // ReaderPathLevel("work") plus the separator.
    collectionPath += ReaderPathLevel(wanted) + kFolderPathSeparator;
  }
  // Only the last collection is released. The last level stays current in m_currentFolder.
  com::SafeReleaseDispatch(collection);
}

FolderPositions& COutlookFolderChainWriter::PositionsBelow(const DispatchDriver& root) {
  // The check is by object identity. An expired root locks to null, which also clears the
  // positions.
  if (m_positionsRoot.lock() != root.object()) {
    m_positions.Clear();
    m_positionsRoot = root.object();
  }
  return m_positions;
}

DispatchDriver COutlookFolderChainWriter::FindSubFolder(const QString& name, DispatchDriver& subFolders,
                                                        const QString& collectionPath, FolderPositions& positions) {
  // Each count and item read runs guarded, so one folder that cannot be read does not end the
  // walk.
  const com::CollectionWalk walk(subFolders, member::folders::kCount, com::ItemMethod(member::folders::kItem), GuardedStep);
  return positions.FindChild(
      collectionPath, walk, WantedName(name), 1, true, [](DispatchDriver& folder) { return ComparableName(FolderName(folder)); },
      [] { return true; });
}

DispatchDriver COutlookFolderChainWriter::OpenSubFolder(DispatchDriver folder) {
  // The previous current folder is released before it is replaced.
  ReleaseCurrentFolder();
  m_currentFolder = std::move(folder);
  DispatchDriver subFolders = SubFoldersOf(m_currentFolder);
  // A folder whose sub-folders cannot be read is never left current. The caller then finds an
  // empty collection and stops.
  if (subFolders.IsEmpty()) ReleaseCurrentFolder();
  return subFolders;
}

bool COutlookFolderChainWriter::HasSubFolder(QString name, DispatchDriver& subFolders) {
  if (subFolders.IsEmpty()) return false;
  const QString wanted = WantedName(name);
  const com::CollectionWalk walk(subFolders, member::folders::kCount, com::ItemMethod(member::folders::kItem), GuardedStep);
  for (int32_t index : walk) {
    DispatchDriver folder = walk.ItemAt(index);
    const QString existing = folder.IsEmpty() ? QString() : FolderName(folder);
    // Each candidate is released as soon as its name is read, so only one is held at a time.
    com::SafeReleaseDispatch(folder);
    if (ComparableName(existing) == wanted) return true;
  }
  return false;
}

DispatchDriver COutlookFolderChainWriter::GetSubFolder(QString name, DispatchDriver& subFolders) {
  const QString wanted = WantedName(name);
  if (subFolders.IsEmpty()) return {};
  ReleaseCurrentFolder();
  GuardedStep([&] {
    // This walk uses the collection's first/next cursor rather than indexes. Each candidate is
    // held in m_currentFolder, so a match is already current when the loop returns.
    m_currentFolder.AttachDispatch(subFolders.Method(member::folders::kFirst, VarType::Dispatch).ToDispatch());
  });
  while (!m_currentFolder.IsEmpty()) {
    if (ComparableName(FolderName(m_currentFolder)) == wanted) {
      DispatchDriver found = SubFoldersOf(m_currentFolder);
      if (found.IsEmpty()) ReleaseCurrentFolder();
      return found;
    }
    ReleaseCurrentFolder();
    GuardedStep([&] {
      // A failing step leaves the folder empty, which ends the loop just as reaching the end of
      // the collection does.
      m_currentFolder.AttachDispatch(subFolders.Method(member::folders::kNext, VarType::Dispatch).ToDispatch());
    });
  }
  ReleaseCurrentFolder();
  return {};
}

DispatchDriver COutlookFolderChainWriter::CreateSubFolder(QString& name, DispatchDriver& subFolders,
                                                          const Variant& folderClass) {
  // A blank name becomes "Unknown". Only leading blanks are removed: "  Work " is added as "Work
  // ".
  if (name.trimmed().isEmpty()) name = kUnknownFolderName;
  qsizetype firstVisible = 0;
  while (firstVisible < name.size() && name.at(firstVisible).isSpace()) ++firstVisible;
  name.remove(0, firstVisible);
  // With no collection there is nothing to release, and no folder is current.
  if (subFolders.IsEmpty()) return {};

  ReleaseCurrentFolder();
  const bool added = GuardedStep([&] {
    m_currentFolder.AttachDispatch(
        subFolders.Method(member::folders::kAdd, VarType::Dispatch, {Variant::BStr(name), folderClass}).ToDispatch());
  });
  // Save runs only when the add both succeeded and returned a folder.
  if (added && !m_currentFolder.IsEmpty()) GuardedStep([&] {
    m_currentFolder.Method(member::folder::kSave, VarType::Empty);
  });
  // The parent collection is released whether or not the add worked.
  com::SafeReleaseDispatch(subFolders);
  if (m_currentFolder.IsEmpty()) return {};
  return SubFoldersOf(m_currentFolder);
}

void OpenFolderBelowRoot(COutlookFolderChainWriter& writer, DispatchDriver& root, const QString& storeName,
                         const QString& folderPath, const QString& classChain, QString& errorText) {
  // This is an exact comparison in which case counts. ReleaseCurrentFolderItems drops the item
  // collection cached for the previous folder, so EnsureFolderItems reads the root's items afresh.
  if (folderPath == ReaderPathLevel(storeName) + kFolderPathSeparator) {
    writer.ReleaseCurrentFolderItems();
    writer.CurrentFolder() = root;
    return;
  }
  // Released first, so a failed read of the root's sub-folders leaves no current folder.
  writer.ReleaseCurrentFolder();
  DispatchDriver subFolders;
  GuardedStep([&] {
    subFolders.AttachDispatch(root.GetProperty(member::folder::kFolders, VarType::Dispatch).ToDispatch());
  }, &errorText);
  if (!subFolders.IsEmpty())
    writer.OpenFolderPath(folderPath, classChain, subFolders, &writer.PositionsBelow(root));
}
