// Usage: bench_targets [folders] [items per folder]. Creates the folder chains of an export in a
// new PST file (every folder a sibling below one parent, the worst case for finding a level),
// places items into each, then walks every chain again as the next export into the same file
// would; prints the time per chain and per item.
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/com/dispatch_driver.h"
#include "platform/com/testing/late_bound_calls.h"
#include "platform/members/outlook.h"
#include "platform/outlook/register.h"
#include "targets/outlook_target_folder_chain.h"
#include "targets/outlook_target_placement.h"
#include "targets/pst_target_session.h"

namespace {

namespace member = outlook::member;

using com::DispatchDriver;
using com::Variant;
using Clock = std::chrono::steady_clock;

using com::testing::Call;
using com::testing::Get;
using com::testing::Obj;
using com::testing::Put;
using com::testing::S;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

QString ChainOf(int folder) {
  return QStringLiteral("Mailbox") + kFolderPathSeparator + QStringLiteral("Folder %1").arg(folder) + kFolderPathSeparator;
}

}  // namespace

int main(int argc, char** argv) {
  const int folders = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const int itemsPerFolder = argc > 2 ? std::max(0, std::atoi(argv[2])) : 5;
  outlook::Register();
  std::random_device rd;
  const auto dir = std::filesystem::temp_directory_path() / ("bench-targets-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);

  DispatchDriver scratch;
  scratch.CreateDispatch(QString::fromUtf8(outlook::kProgId));
  DispatchDriver store = Obj(Call(scratch, member::session::kLogonPstStore, {S(QString::fromStdString((dir / "scratch.pst").string())),
                                                         Variant::I4(2), S("Temp PST"), S(""), Variant::I4(0)}));
  DispatchDriver inboxItems = Obj(Get(Obj(Call(store, member::store::kDefaultFolder, {Variant::I4(6)})), member::folder::kItems));

  const QString target = QString::fromStdString((dir / "target.pst").string());
  CPstTargetSession session;
  QString error;
  if (!session.Open(target, QStringLiteral("Bench"), error, 0, true, QString(), QString())) {
    std::fprintf(stderr, "open failed: %s\n", qPrintable(error));
    return 1;
  }

  double createSeconds = 0, placeSeconds = 0;
  int placed = 0;
  for (int folder = 0; folder < folders; ++folder) {
    auto start = Clock::now();
    session.CreateFolderPath(ChainOf(folder), QString(), error);
    createSeconds += Since(start);
    for (int i = 0; i < itemsPerFolder; ++i) {
      DispatchDriver item = Obj(Call(inboxItems, member::items::kAdd, {S("IPM.Note")}));
      Put(item, member::item::kSubject, {S(QStringLiteral("Item %1 of folder %2").arg(i).arg(folder))});
      Put(item, member::item::kBody, {S(QString(2000, QChar('x')))});
      start = Clock::now();
      placed += PlaceItemInFolder(error, item, session.FolderWriter()) ? 1 : 0;
      placeSeconds += Since(start);
    }
  }
  session.Close();

  // The next export into the same file finds every chain.
  session.Open(target, QStringLiteral("Bench"), error, 0, true, QString(), QString());
  const auto start = Clock::now();
  for (int folder = 0; folder < folders; ++folder) session.CreateFolderPath(ChainOf(folder), QString(), error);
  const double findSeconds = Since(start);
  session.Close();

  std::printf("%d sibling folders: create %.2f ms/chain, find again %.2f ms/chain\n", folders,
              1000.0 * createSeconds / folders, 1000.0 * findSeconds / folders);
  if (itemsPerFolder > 0) {
    std::printf("%d items placed of %d: %.2f ms/item, %.1f items/s; file %.1f MB\n", placed, folders * itemsPerFolder,
                1000.0 * placeSeconds / (folders * itemsPerFolder), (folders * itemsPerFolder) / placeSeconds,
                std::filesystem::file_size(target.toStdString()) / 1e6);
  }
  Call(scratch, member::session::kLogoff);
  std::filesystem::remove_all(dir);
  return placed == folders * itemsPerFolder ? 0 : 1;
}
