// Usage: bench_mailwright [items]. Builds the items (10,000 unless told) from item records of
// every class in turn through Mailwright's CreateMailInPST, copies each into a folder of a
// target PST opened by this process, and prints the rates and the peak resident memory.
#include <dlfcn.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/common/own_figures.h"
#include "builder/tests/fixture_records.h"
#include "platform/com/dispatch_driver.h"
#include "platform/members/outlook.h"
#include "platform/outlook/register.h"

namespace {

namespace member = outlook::member;

using com::CallKind;
using com::DispatchDriver;
using com::Variant;
using Clock = std::chrono::steady_clock;

// Call and Get invoke a member by its DispId, as a method or as a property read, and ask for the
// result as a Variant.
Variant Call(DispatchDriver& object, com::DispId member, std::vector<Variant> args = {}) {
  return object.InvokeHelper(member, CallKind::Method, com::VarType::Variant, args);
}
Variant Get(DispatchDriver& object, com::DispId member) {
  return object.InvokeHelper(member, CallKind::PropertyGet, com::VarType::Variant);
}

// dlsym returns an untyped pointer, so the caller must supply the function type the library's
// export really has. A missing export ends the process with status 1.
template <typename Function>
Function* Export(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) {
    std::fprintf(stderr, "Mailwright has no export %s\n", name);
    std::exit(1);
  }
  return reinterpret_cast<Function*>(symbol);
}

int Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (count <= 0) return Fail("The number of items must be positive.");
  // The library is loaded from this executable's folder, found through /proc/self/exe. RTLD_NOW
  // resolves every symbol at load, so unresolved ones fail here rather than at the first call.
  const std::filesystem::path programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  void* library = dlopen((programFolder / "Mailwright.Dll").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return Fail(dlerror());
  auto open = Export<bool(QString)>(library, "OpenPSTSession");
  auto create = Export<bool(DispatchDriver&, CQvGWItem*, bool)>(library, "CreateMailInPST");
  auto release = Export<void(DispatchDriver&)>(library, "ReleaseRedemptionPointer");
  auto close = Export<void()>(library, "CloseGWSession");

  QTemporaryDir dir;
  if (!dir.isValid()) return Fail("No temporary folder.");
  // The scratch PST is opened through the library before any item is built.
  if (!open(dir.filePath(QStringLiteral("GroupWise.Pst")))) return Fail("The scratch PST did not open.");

  std::vector<std::unique_ptr<CQvGWItem>> records;
  std::vector<bool> documents;
  // One record is made for each shape, and each shape's document flag is stored at the same index.
  for (const fixture::Shape shape : fixture::kAllShapes) {
    records.push_back(fixture::MakeRecord(shape, dir.path()));
    documents.push_back(fixture::FactsOf(shape).document);
  }

  outlook::Register();
  const QString targetPath = dir.filePath(QStringLiteral("target.pst"));
  {
    DispatchDriver target;
    if (!target.CreateDispatch(QString::fromUtf8(outlook::kProgId))) return Fail("No Outlook session.");
    DispatchDriver store(Call(target, member::session::kLogonPstStore, {Variant::BStr(targetPath), Variant::I4(2), Variant::BStr("Target"),
                                                   Variant::BStr({}), Variant::I4(0)})
                             .ToDispatch());
    DispatchDriver root(Get(store, member::store::kIpmRootFolder).ToDispatch());
    DispatchDriver folders(Get(root, member::folder::kFolders).ToDispatch());
    DispatchDriver folder(Call(folders, member::folders::kAdd, {Variant::BStr("Built"), Variant::BStr("IPF.Note")}).ToDispatch());

    Clock::duration building{};
    Clock::duration placing{};
    for (int i = 0; i < count; ++i) {
      // Shapes are used in turn by i modulo the number of records. With 4 records, item 5 uses
      // record 1.
      const size_t shape = static_cast<size_t>(i) % records.size();
      DispatchDriver item;
      const Clock::time_point start = Clock::now();
      // A failed build or an empty item stops the whole run with status 1.
      if (!create(item, records[shape].get(), documents[shape]) || item.IsEmpty()) return Fail("An item was not built.");
      const Clock::time_point built = Clock::now();
      Call(item, member::item::kCopyTo, {Variant::Dispatch(folder.object())});
      // Each item is released right after its copy, so built items do not build up over the run.
      release(item);
      // Build and placing time are summed separately, so the build rate counts only
      // CreateMailInPST calls.
      building += built - start;
      placing += Clock::now() - built;
    }
    // Logoff is timed as the commit of the target PST and added to the total.
    const auto committing = Clock::now();
    Call(target, member::session::kLogoff);
    const double commitSeconds = std::chrono::duration<double>(Clock::now() - committing).count();
    const double buildSeconds = std::chrono::duration<double>(building).count();
    const double totalSeconds = buildSeconds + std::chrono::duration<double>(placing).count() + commitSeconds;
    std::printf("items              %d (%zu shapes in turn)\n", count, records.size());
    std::printf("built              %.1f items/s\n", count / buildSeconds);
    std::printf("built and placed   %.1f items/s (%.2f ms/item)\n", count / totalSeconds, 1000.0 * totalSeconds / count);
    // The file size is read after Logoff has returned.
    std::printf("target file        %.1f MB\n", std::filesystem::file_size(targetPath.toStdString()) / 1e6);
    std::printf("peak memory        %.1f MB\n", bench::PeakRssMb());
  }
  // Everything obtained through the library is finished before dlclose unloads its code.
  records.clear();
  close();
  dlclose(library);
  return 0;
}
