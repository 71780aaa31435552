// Usage: bench_targets [few] [many] [items per folder]. Creates the folder chains of an export
// in a new PST file (every folder a sibling below one parent, the worst case for finding a
// level), places items into each, then walks every chain again as the next export into the
// same file would; does so for `few` (default 30) and for `many` (default 1000) sibling
// folders and prints the time per chain and per item of both and the ratio of the chain costs.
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

struct Figures {
  double createMs = 0, findMs = 0, itemMs = 0, fileMb = 0;
  int placed = 0;
};

// One export of `folders` sibling chains with `itemsPerFolder` items each into a new file, and
// the walk of the next export.
Figures Run(const std::filesystem::path& dir, DispatchDriver& inboxItems, int folders, int itemsPerFolder) {
  const QString target = QString::fromStdString((dir / ("target-" + std::to_string(folders) + ".pst")).string());
  Figures figures;
  CPstTargetSession session;
  QString error;
  if (!session.Open(target, QStringLiteral("Bench"), error, 0, true, QString(), QString())) {
    std::fprintf(stderr, "open failed: %s\n", qPrintable(error));
    std::exit(1);
  }

  double createSeconds = 0, placeSeconds = 0;
  for (int folder = 0; folder < folders; ++folder) {
    auto start = Clock::now();
    session.CreateFolderPath(ChainOf(folder), QString(), error);
    createSeconds += Since(start);
    for (int i = 0; i < itemsPerFolder; ++i) {
      DispatchDriver item = Obj(Call(inboxItems, member::items::kAdd, {S("IPM.Note")}));
      Put(item, member::item::kSubject, {S(QStringLiteral("Item %1 of folder %2").arg(i).arg(folder))});
      Put(item, member::item::kBody, {S(QString(2000, QChar('x')))});
      start = Clock::now();
      figures.placed += PlaceItemInFolder(error, item, session.FolderWriter()) ? 1 : 0;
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

  figures.createMs = 1000.0 * createSeconds / folders;
  figures.findMs = 1000.0 * findSeconds / folders;
  if (itemsPerFolder > 0) figures.itemMs = 1000.0 * placeSeconds / (folders * itemsPerFolder);
  figures.fileMb = std::filesystem::file_size(target.toStdString()) / 1e6;
  return figures;
}

void Print(int folders, int itemsPerFolder, const Figures& figures) {
  std::printf("%d sibling folders: create %.2f ms/chain, find again %.2f ms/chain\n", folders, figures.createMs,
              figures.findMs);
  if (itemsPerFolder > 0) {
    std::printf("  %d items placed of %d: %.2f ms/item, %.1f items/s; file %.1f MB\n", figures.placed,
                folders * itemsPerFolder, figures.itemMs, 1000.0 / figures.itemMs, figures.fileMb);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int few = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  const int many = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
  const int itemsPerFolder = argc > 3 ? std::max(0, std::atoi(argv[3])) : 5;
  outlook::Register();
  std::random_device rd;
  const auto dir = std::filesystem::temp_directory_path() / ("bench-targets-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);

  DispatchDriver scratch;
  scratch.CreateDispatch(QString::fromUtf8(outlook::kProgId));
  DispatchDriver store = Obj(Call(scratch, member::session::kLogonPstStore, {S(QString::fromStdString((dir / "scratch.pst").string())),
                                                         Variant::I4(2), S("Temp PST"), S(""), Variant::I4(0)}));
  DispatchDriver inboxItems = Obj(Get(Obj(Call(store, member::store::kDefaultFolder, {Variant::I4(6)})), member::folder::kItems));

  const Figures fewFigures = Run(dir, inboxItems, few, itemsPerFolder);
  Print(few, itemsPerFolder, fewFigures);
  const Figures manyFigures = Run(dir, inboxItems, many, itemsPerFolder);
  Print(many, itemsPerFolder, manyFigures);
  std::printf("ratio %d to %d siblings: create %.2fx, find again %.2fx\n", many, few,
              manyFigures.createMs / fewFigures.createMs, manyFigures.findMs / fewFigures.findMs);
  Call(scratch, member::session::kLogoff);
  std::filesystem::remove_all(dir);
  const bool allPlaced = fewFigures.placed == few * itemsPerFolder && manyFigures.placed == many * itemsPerFolder;
  return allPlaced ? 0 : 1;
}
