/*
 * Builds the folder tree from Wellhead's records: an account root record creates an account node
 * under the tree's root, and each later folder record goes under the node of its parent ID within
 * its account. CFolderTreeRecords remembers the last matched account, so consecutive records of
 * one account skip the search.
 */
#include "app/bridge/folder_tree_records.h"

#include "app/bridge/reader_payloads.h"
#include "app/views/folder_view.h"
#include "reader/protocol/folder_kind.h"

void ST_GW_ACCOUNT_DATA::AddFolder(std::unique_ptr<ST_GW_FOLDER_DATA> folder) {
  // emplace keeps the existing entry when an ID repeats, so the first folder with that ID stays
  // the one that is looked up.
  firstWithId_.emplace(folder->id, folder.get());
  folders.push_back(std::move(folder));
}

QTreeWidgetItem* ST_GW_ACCOUNT_DATA::FindTreeItem(int parentId) const {
  // The account's folders are asked first: in a large account one folder's ID equals the
  // account's own ID, and its children belong below that folder, not below the account.
  const auto found = firstWithId_.find(parentId);
  if (found != firstWithId_.end() && found->second->treeItem) return found->second->treeItem;
  // An unknown parent ID, or a matched folder without a node, puts the record directly under the
  // account.
  return treeItem;
}

void ST_GW_ACCOUNT_LIST::Add(std::unique_ptr<ST_GW_ACCOUNT_DATA> account) {
  accounts.push_back(std::move(account));
}

void ST_GW_ACCOUNT_LIST::RemoveAll() { accounts.clear(); }

void CFolderTreeRecords::Reset(QTreeWidgetItem* root) {
  accounts_.RemoveAll();
  currentAccount_ = nullptr;
  accounts_.rootItem = root;
}

void CFolderTreeRecords::AddFolder(CQvFoldersTree& tree, const ST_GW_FOLDER_MSG& record) {
  const QString name = SlotText(record.name);
  if (record.parentId == folder_numbering::kAccountRootParent && record.ownId == record.accountId) {
    auto account = std::make_unique<ST_GW_ACCOUNT_DATA>();
    account->accountId = record.accountId;
    account->id = record.ownId;
    account->treeItem = tree.InsertSorted(accounts_.rootItem, name, record.kind, record.displayCode);
    currentAccount_ = account.get();
    accounts_.Add(std::move(account));
    return;
  }
  if (!currentAccount_ || currentAccount_->accountId != record.accountId) {
    currentAccount_ = nullptr;
    for (const auto& account : accounts_.accounts)
      if (account->accountId == record.accountId) {
        currentAccount_ = account.get();
        break;
      }
  }
  // A record whose account has no root record yet is dropped.
  if (!currentAccount_) return;
  auto folder = std::make_unique<ST_GW_FOLDER_DATA>();
  folder->id = record.ownId;
  folder->kind = record.kind;
  folder->displayCode = record.displayCode;
  folder->name = name;
  folder->treeItem = tree.InsertSorted(currentAccount_->FindTreeItem(record.parentId), name,
                                       record.kind, record.displayCode);
  currentAccount_->AddFolder(std::move(folder));
}
