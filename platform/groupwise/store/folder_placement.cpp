#include "platform/groupwise/store/folder_placement.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "common/shown_value.h"
#include "platform/groupwise/store/database.h"

namespace groupwise::store {
namespace {

// Notes per mailbox; the count of the rest stands for them.
constexpr qsizetype kNotedFolders = 20;

struct FolderRow {
  RowId id;
  RowId user;
  std::optional<RowId> parent;
  bool parentRead = true;
};

enum class NoPlace { SecondTop, OwnParent, MissingParent, ForeignParent, Loop, UnreadParent };

QString Why(NoPlace why) {
  switch (why) {
    case NoPlace::SecondTop: return QStringLiteral("it is a second top folder");
    case NoPlace::OwnParent: return QStringLiteral("its parent is itself");
    case NoPlace::MissingParent: return QStringLiteral("its parent folder is missing");
    case NoPlace::ForeignParent: return QStringLiteral("its parent folder is in another mailbox");
    case NoPlace::Loop: return QStringLiteral("its parent folders form a loop");
    case NoPlace::UnreadParent: return QStringLiteral("its parent folder cannot be read");
  }
  return {};
}

// The folders as the readers' queries order sub-folders, and the links between them.
class FolderRows {
 public:
  explicit FolderRows(Database& db) {
    try {
      db.Run("SELECT id, user, parent FROM folders NOT INDEXED ORDER BY position, id", {},
             [&](const Row& row) { rows_.push_back({row.Int(0), row.Int(1), row.OptionalInt(2)}); });
    } catch (const StoreError& e) {
      if (e.passing()) throw;
      rows_.clear();
      ReadEach(db);
    }
    for (size_t i = 0; i < rows_.size(); ++i) order_.emplace(rows_[i].id, i);
  }

  const std::vector<FolderRow>& rows() const { return rows_; }
  const FolderRow& row(RowId id) const { return rows_[order_.at(id)]; }
  size_t order(RowId id) const { return order_.at(id); }

  // Why the folder is no sub-folder of the parent it names, or of any when its parent cannot be
  // read; nothing when it is one, or when it names no parent.
  std::optional<NoPlace> BrokenLink(const FolderRow& folder) const {
    if (!folder.parentRead) return NoPlace::UnreadParent;
    if (!folder.parent) return std::nullopt;
    if (*folder.parent == folder.id) return NoPlace::OwnParent;
    auto parent = order_.find(*folder.parent);
    if (parent == order_.end()) return NoPlace::MissingParent;
    if (rows_[parent->second].user != folder.user) return NoPlace::ForeignParent;
    return std::nullopt;
  }

 private:
  // A row that cannot be read whole is read as far as it can be: a folder whose mailbox cannot be
  // read has no tree to be placed in, and fails the file. Folders whose position cannot be read
  // follow the others.
  void ReadEach(Database& db) {
    std::vector<std::pair<std::optional<int64_t>, FolderRow>> read;
    for (const RowId id : Ids(db, "SELECT id FROM folders NOT INDEXED ORDER BY id")) {
      std::optional<std::pair<std::optional<int64_t>, FolderRow>> folder;
      auto tried = [&](const char* sql, const std::function<void(const Row&)>& visit) {
        try {
          db.Run(sql, {id}, visit);
          return true;
        } catch (const StoreError& e) {
          if (e.passing()) throw;
          return false;
        }
      };
      if (!tried("SELECT id, user, parent, position FROM folders WHERE id = ?1", [&](const Row& row) {
            folder.emplace(row.Int(3), FolderRow{row.Int(0), row.Int(1), row.OptionalInt(2)});
          }) &&
          !tried("SELECT id, user, parent FROM folders WHERE id = ?1", [&](const Row& row) {
            folder.emplace(std::nullopt, FolderRow{row.Int(0), row.Int(1), row.OptionalInt(2)});
          }))
        db.Run("SELECT id, user FROM folders WHERE id = ?1", {id}, [&](const Row& row) {
          folder.emplace(std::nullopt, FolderRow{row.Int(0), row.Int(1), std::nullopt, false});
        });
      if (folder) read.push_back(*folder);
    }
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) {
      if (a.first.has_value() != b.first.has_value()) return a.first.has_value();
      return a.first && *a.first < *b.first;
    });
    for (auto& [position, row] : read) rows_.push_back(row);
  }

  static std::vector<RowId> Ids(Database& db, const char* sql) {
    std::vector<RowId> ids;
    db.Run(sql, {}, [&](const Row& row) { ids.push_back(row.Int(0)); });
    return ids;
  }

  std::vector<FolderRow> rows_;
  std::unordered_map<RowId, size_t> order_;
};

// The folder that has no place in the tree at the top of a lost folder's chain of parents.
struct Anchor {
  RowId folder;
  NoPlace why;
};

}  // namespace

QString UnreadNameOf(RowId folder) { return QStringLiteral("Folder %1 (its name cannot be read)").arg(folder); }

FolderPlacement::FolderPlacement(Database& db, int64_t maxDepth) {
  const FolderRows folders(db);
  std::unordered_map<RowId, std::vector<RowId>>& children = children_;
  std::unordered_map<RowId, RowId>& tops = tops_;
  for (const FolderRow& folder : folders.rows()) {
    folders_.insert(folder.id);
    byUser_[folder.user].push_back(folder.id);
    if (folders.BrokenLink(folder)) continue;
    if (!folder.parent)
      tops.try_emplace(folder.user, folder.id);
    else
      children[*folder.parent].push_back(folder.id);
  }

  auto childrenOf = [&](RowId id) -> const std::vector<RowId>& {
    static const std::vector<RowId> kNone;
    auto found = children.find(id);
    return found == children.end() ? kNone : found->second;
  };

  std::unordered_set<RowId> settled;
  std::vector<RowId> queue;
  for (const auto& [user, top] : tops) queue.push_back(top);
  settled.insert(queue.begin(), queue.end());
  while (!queue.empty()) {
    const RowId id = queue.back();
    queue.pop_back();
    for (RowId child : childrenOf(id))
      if (settled.insert(child).second) queue.push_back(child);
  }

  // Up each lost folder's parents to the one that has no place in the tree, or round a loop.
  std::vector<Anchor> anchors;
  for (const FolderRow& lost : folders.rows()) {
    std::vector<RowId> chain;
    std::unordered_set<RowId> onChain;
    for (RowId id = lost.id; !settled.contains(id);) {
      if (onChain.contains(id)) {
        const auto loop = std::find(chain.begin(), chain.end(), id);
        anchors.push_back({*std::min_element(loop, chain.end()), NoPlace::Loop});
        break;
      }
      chain.push_back(id);
      onChain.insert(id);
      const FolderRow& folder = folders.row(id);
      if (std::optional<NoPlace> why = folders.BrokenLink(folder)) {
        anchors.push_back({id, *why});
        break;
      }
      if (!folder.parent) {
        anchors.push_back({id, NoPlace::SecondTop});
        break;
      }
      id = *folder.parent;
    }
    settled.insert(chain.begin(), chain.end());
  }
  std::sort(anchors.begin(), anchors.end(),
            [&](const Anchor& a, const Anchor& b) { return folders.order(a.folder) < folders.order(b.folder); });

  auto nameOf = [&](RowId id) {
    QString name;
    try {
      db.Run("SELECT name FROM folders WHERE id = ?1", {id}, [&](const Row& row) { name = row.Text(0); });
    } catch (const StoreError& e) {
      if (e.passing()) throw;
      return UnreadNameOf(id);
    }
    return ShownValue(name);
  };
  std::unordered_map<RowId, qsizetype> unnoted;  // by user
  for (const Anchor& anchor : anchors) {
    const RowId user = folders.row(anchor.folder).user;
    placed_.insert(anchor.folder);
    QStringList& notes = notes_[user];
    const bool noted = notes.size() < kNotedFolders;
    auto [top, isNewTop] = tops.try_emplace(user, anchor.folder);
    if (isNewTop) {
      notes.append(QStringLiteral("The mailbox had no top folder: the folder \"%1\" (%2) is shown as its top folder.")
                       .arg(nameOf(anchor.folder), Why(anchor.why)));
      continue;
    }
    placedUnder_[top->second].push_back(anchor.folder);
    if (noted)
      notes.append(QStringLiteral("The folder \"%1\" had no place in the folder tree (%2); it is shown under \"%3\".")
                       .arg(nameOf(anchor.folder), Why(anchor.why), nameOf(top->second)));
    else
      ++unnoted[user];
  }
  for (const auto& [user, count] : unnoted)
    notes_[user].append(QStringLiteral("%1 more folders had no place in the folder tree; they are shown under \"%2\".")
                            .arg(count)
                            .arg(nameOf(tops.at(user))));

  // A folder placed as a top has no parent's place to keep.
  for (RowId folder : placed_) {
    const FolderRow& row = folders.row(folder);
    if (!row.parent || folders.BrokenLink(row)) continue;
    std::erase(children[*row.parent], folder);
  }

  // Every folder now hangs from one top, so each is met once on the way down. The sub-folders of a
  // folder maxDepth levels deep are left out of the tree, each named in its mailbox's notes: the
  // rest of the post office stays readable.
  std::unordered_map<RowId, qsizetype> uncounted;  // by user
  std::vector<std::pair<RowId, int64_t>> levels;
  for (const auto& [user, top] : tops) levels.emplace_back(top, 1);
  while (!levels.empty()) {
    const auto [id, depth] = levels.back();
    levels.pop_back();
    if (depth < maxDepth) {
      for (RowId child : SubFolders(id)) levels.emplace_back(child, depth + 1);
      continue;
    }
    for (RowId child : SubFolders(id)) {
      const RowId user = folders.row(child).user;
      QStringList& notes = notes_[user];
      if (notes.size() < kNotedFolders)
        notes.append(QStringLiteral("The folder \"%1\" nests more than %2 levels deep; it is left out with the folders "
                                    "below it.")
                         .arg(nameOf(child))
                         .arg(maxDepth));
      else
        ++uncounted[user];
    }
    children_.erase(id);
    placedUnder_.erase(id);
  }
  for (const auto& [user, count] : uncounted)
    notes_[user].append(QStringLiteral("%1 more folders nest more than %2 levels deep; they are left out with the "
                                       "folders below them.")
                            .arg(count)
                            .arg(maxDepth));
}

std::vector<RowId> FolderPlacement::SubFolders(RowId folder) const {
  std::vector<RowId> folders;
  if (auto found = children_.find(folder); found != children_.end()) folders = found->second;
  const std::vector<RowId>& placed = PlacedUnder(folder);
  folders.insert(folders.end(), placed.begin(), placed.end());
  return folders;
}

std::vector<RowId> FolderPlacement::FoldersOf(RowId user) const {
  auto found = byUser_.find(user);
  return found == byUser_.end() ? std::vector<RowId>() : found->second;
}

std::optional<RowId> FolderPlacement::TopOf(RowId user) const {
  auto found = tops_.find(user);
  if (found == tops_.end()) return std::nullopt;
  return found->second;
}

const std::vector<RowId>& FolderPlacement::PlacedUnder(RowId topFolder) const {
  static const std::vector<RowId> kNone;
  auto found = placedUnder_.find(topFolder);
  return found == placedUnder_.end() ? kNone : found->second;
}

QStringList FolderPlacement::Notes(RowId user) const {
  auto found = notes_.find(user);
  return found == notes_.end() ? QStringList() : found->second;
}

}  // namespace groupwise::store
