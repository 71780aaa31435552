// The bridge's memory of the folder tree: one record per account and folder node, so that a
// folder record from Wellhead finds its parent node by the parent's numeric ID.
#pragma once

#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/bridge/reader_payloads.h"

class CQvFoldersTree;
class QTreeWidgetItem;

struct ST_GW_FOLDER_DATA {
  QString name;
  QTreeWidgetItem* treeItem = nullptr;
  int kind = 0;
  int displayCode = 0;
  int id = 0;
};

struct ST_GW_ACCOUNT_DATA {
  QString name;  // stays empty: the node's text comes from the record
  QTreeWidgetItem* treeItem = nullptr;
  int id = 0;  // the own ID of the account's root record
  int accountId = 0;
  std::vector<std::unique_ptr<ST_GW_FOLDER_DATA>> folders;  // in arrival order, added by AddFolder

  void AddFolder(std::unique_ptr<ST_GW_FOLDER_DATA> folder);
  // The node below which a record with this parent ID goes.
  QTreeWidgetItem* FindTreeItem(int parentId) const;

 private:
  // The first folder, in arrival order, with each ID.
  std::unordered_map<int, const ST_GW_FOLDER_DATA*> firstWithId_;
};

struct ST_GW_ACCOUNT_LIST {
  QTreeWidgetItem* rootItem = nullptr;
  std::vector<std::unique_ptr<ST_GW_ACCOUNT_DATA>> accounts;  // in arrival order

  void Add(std::unique_ptr<ST_GW_ACCOUNT_DATA> account);
  void RemoveAll();
};

// Turns Wellhead's folder records into tree nodes and records.
class CFolderTreeRecords {
 public:
  // A new tree: the records go, and root becomes the parent of the account nodes.
  void Reset(QTreeWidgetItem* root);
  // One account root or folder record; dropped when its account is unknown.
  void AddFolder(CQvFoldersTree& tree, const ST_GW_FOLDER_MSG& record);
  const ST_GW_ACCOUNT_LIST& accounts() const { return accounts_; }

 private:
  ST_GW_ACCOUNT_LIST accounts_;
  ST_GW_ACCOUNT_DATA* currentAccount_ = nullptr;
};
