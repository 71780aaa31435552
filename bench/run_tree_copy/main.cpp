// Usage: bench_run_tree_copy [levels...]. For a mailbox whose folders nest one in the other, each
// count of levels (default 1,000 and 10,000), every folder checked: prints the seconds the copy of
// the tree a run walks takes on the window's thread, and the peak memory before and after it.
#include <QApplication>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/common/own_figures.h"
#include "operations/run/run_folder_tree.h"
#include "operations/source/main_window_links.h"

namespace {

// The main window's tree as the bridge fills it: the root, one mailbox, its chain of folders.
class ChainTree : public QTreeWidget, public MainFolderTree {
 public:
  explicit ChainTree(int levels) {
    root_ = Add(nullptr, QStringLiteral("GroupWise Mailbox"), 19);
    QTreeWidgetItem* parent = Add(root_, QStringLiteral("Mailbox"), 16);
    for (int level = 1; level <= levels; ++level) parent = Add(parent, QStringLiteral("Folder %1").arg(level), 18);
    setCurrentItem(root_->child(0)->child(0));
  }
  QTreeWidgetItem* GetRootItem() const override { return root_; }
  QTreeWidgetItem* GetSelectedItem() const override { return currentItem(); }
  int GetFolderKind(const QTreeWidgetItem*) const override { return 3; }
  qintptr GetItemData(const QTreeWidgetItem* item) const override { return item->data(0, Qt::UserRole).value<qintptr>(); }
  int GetNameOccurrence(const QTreeWidgetItem*) const override { return 1; }

 private:
  QTreeWidgetItem* Add(QTreeWidgetItem* parent, const QString& name, qintptr data) {
    auto* item = parent ? new QTreeWidgetItem(parent, {name}) : new QTreeWidgetItem(this, {name});
    item->setData(0, Qt::UserRole, QVariant::fromValue(data));
    return item;
  }
  QTreeWidgetItem* root_ = nullptr;
};

void CheckAll(QTreeWidgetItem* item) {
  for (; item; item = item->childCount() ? item->child(0) : nullptr) item->setCheckState(0, Qt::Checked);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<int> chains;
  for (int i = 1; i < argc; ++i) chains.push_back(std::max(1, std::atoi(argv[i])));
  if (chains.empty()) chains = {1000, 10000};
  for (const int levels : chains) {
    ChainTree main(levels);
    CSourceFolderTree tree;
    tree.SetMainTree(&main);
    tree.FillFromSelectedRoot();
    CheckAll(tree.GetRootItem());
    const double treesMb = bench::PeakRssMb();
    const auto start = std::chrono::steady_clock::now();
    const RunFolderNode copy = CopyRunFolderTree(tree);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int refused = 0;
    for (const RunFolderNode* node = &copy; node; node = node->children.empty() ? nullptr : &node->children.front())
      refused += node->pathRefusal.isEmpty() ? 0 : 1;
    std::printf("chain of %d levels: run tree copied in %.3f s (%d folders past a request's path); peak %.0f MB "
                "with the trees, %.0f MB after the copy\n",
                levels, seconds, refused, treesMb, bench::PeakRssMb());
  }
  return 0;
}
