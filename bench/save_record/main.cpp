// Usage: bench_save_record [body MB]. A mail whose plain body is that many MB (200 unless told)
// goes the way a save takes it in Tidemark: its record read from the transfer file, built by
// Mailwright, then written with the item's save-as as .msg and as .eml, or copied into a PST.
// Each in a child process of its own; prints the seconds from the record to the file and the
// peak resident memory from the record on, beside what the record alone held.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/common/process_figures.h"
#include "builder/tests/fixture_records.h"
#include "platform/com/dispatch_driver.h"
#include "platform/members/outlook.h"
#include "platform/outlook/register.h"

namespace {

namespace member = outlook::member;

using com::CallKind;
using com::DispatchDriver;
using com::Variant;

Variant Call(DispatchDriver& object, com::DispId id, std::vector<Variant> args = {}) {
  return object.InvokeHelper(id, CallKind::Method, com::VarType::Variant, args);
}
Variant Get(DispatchDriver& object, com::DispId id) {
  return object.InvokeHelper(id, CallKind::PropertyGet, com::VarType::Variant);
}

template <typename Function>
Function* Export(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) {
    std::fprintf(stderr, "Mailwright has no export %s\n", name);
    std::_Exit(1);
  }
  return reinterpret_cast<Function*>(symbol);
}

// One save in this process: "msg", "eml" or "pst".
int Save(const std::string& how, qsizetype bodyBytes) {
  const std::filesystem::path programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  void* library = dlopen((programFolder / "Mailwright.Dll").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return 1;
  auto open = Export<bool(QString)>(library, "OpenPSTSession");
  auto create = Export<bool(DispatchDriver&, CQvGWItem*, bool)>(library, "CreateMailInPST");
  auto release = Export<void(DispatchDriver&)>(library, "ReleaseRedemptionPointer");
  QTemporaryDir dir;
  if (!open(dir.filePath(QStringLiteral("GroupWise.Pst")))) return 1;
  outlook::Register();
  std::unique_ptr<CQvGWItem> record = fixture::MakePlainMailRecord(bodyBytes, dir.path());
  // The peak from here on is the save's own, the record it starts from held.
  bench::ResetPeak(::getpid());
  const double before = bench::PeakMegabytes(::getpid());
  const auto start = std::chrono::steady_clock::now();
  DispatchDriver item;
  if (!create(item, record.get(), false) || item.IsEmpty()) return 1;
  // As a save does once the item is built.
  record.reset();
  QString file;
  if (how == "pst") {
    file = dir.filePath(QStringLiteral("target.pst"));
    DispatchDriver target;
    if (!target.CreateDispatch(QString::fromUtf8(outlook::kProgId))) return 1;
    DispatchDriver store(Call(target, member::session::kLogonPstStore,
                              {Variant::BStr(file), Variant::I4(2), Variant::BStr("Target"), Variant::BStr({}), Variant::I4(0)})
                             .ToDispatch());
    DispatchDriver root(Get(store, member::store::kIpmRootFolder).ToDispatch());
    DispatchDriver folders(Get(root, member::folder::kFolders).ToDispatch());
    DispatchDriver folder(
        Call(folders, member::folders::kAdd, {Variant::BStr("Saved"), Variant::BStr("IPF.Note")}).ToDispatch());
    Call(item, member::item::kCopyTo, {Variant::Dispatch(folder.object())});
    Call(target, member::session::kLogoff);
  } else {
    file = dir.filePath(QString::fromStdString("item." + how));
    Call(item, member::item::kSaveAs, {Variant::BStr(file), Variant::I4(how == "eml" ? 1024 : 9)});
  }
  release(item);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-4s %5lld MB plain body: %7.2f s  peak %7.1f MB (record %7.1f MB)  file %7.1f MB\n", how.c_str(),
              static_cast<long long>(bodyBytes >> 20), seconds, bench::PeakMegabytes(::getpid()), before,
              std::filesystem::file_size(file.toStdString()) / (1024.0 * 1024.0));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const qsizetype megabytes = argc > 1 ? std::atoi(argv[1]) : 200;
  if (megabytes <= 0) return 2;
  int failed = 0;
  for (const char* how : {"msg", "eml", "pst"}) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) std::_Exit(Save(how, megabytes << 20));
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("%-4s: the save failed\n", how);
      ++failed;
    }
  }
  return failed;
}
