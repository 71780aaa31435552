// What the target tests share: the Outlook stand-in registered, a scratch folder that is also the
// private temporary folder (so left-over temporary files show), late-bound call shorthands, and
// the folders and items of a written PST file as our reader sees them.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/mapi/prop_ids.h"
#include "formats/pst/messaging/store.h"
#include "formats/pst/testing/temp_dir.h"
#include "model/helpers/folders.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/testing/late_bound_calls.h"
#include "platform/members/outlook.h"
#include "platform/outlook/register.h"
#include "platform/outlook/testing.h"
#include "platform/ui/scripted_dialog_service.h"

namespace targets::testing {

using com::CallKind;
using com::DispatchDriver;
using com::Variant;
using com::VarType;
namespace fs = std::filesystem;
namespace member = outlook::member;

using com::testing::Call;
using com::testing::Get;
using com::testing::Obj;
using com::testing::Put;
using com::testing::S;

constexpr const char* kSeparator = "<<GWTAG>>";

// A folder path or class chain: each level followed by the separator.
inline QString Chain(const QStringList& levels) {
  QString joined;
  for (const QString& level : levels) joined += level + QString::fromUtf8(kSeparator);
  return joined;
}

// Every folder below the top of the file's folders as "A/B [class]", and every item as
// "A/B: subject", in the order the file keeps them. "Deleted Items", which every file has, is
// left out.
inline void DescribeFolder(pst::messaging::Store& store, pst::ndb::Nid folder, const QString& path,
                           QStringList& lines) {
  for (pst::ndb::Nid id : store.Messages(folder)) {
    const QString subject = QString::fromStdU16String(store.ReadMessage(id).props.GetString(mapi::id::kSubject));
    lines << (path.isEmpty() ? QStringLiteral("/") : path) + QStringLiteral(": ") + subject;
  }
  for (const pst::messaging::FolderInfo& sub : store.SubFolders(folder)) {
    if (sub.id == store.DeletedItems()) continue;
    const QString subPath = (path.isEmpty() ? QString() : path + u'/') + QString::fromStdU16String(sub.name);
    lines << subPath + QStringLiteral(" [") + QString::fromStdU16String(sub.containerClass) + u']';
    DescribeFolder(store, sub.id, subPath, lines);
  }
}

inline QStringList DescribeFile(const std::string& path, const std::u16string& password = {}) {
  auto store = pst::messaging::Store::Open(path, false, password);
  QStringList lines;
  DescribeFolder(*store, store->IpmSubtree(), QString(), lines);
  return lines;
}

inline int RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class TargetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { outlook::Register(); }

  void SetUp() override {
    // The private temporary folder lives inside this test's folder, so every temporary file a
    // placement leaves behind shows in it.
    previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    runtime_ = dir_.path() / "runtime";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime_.string()));
    ASSERT_FALSE(GetTempFolder().isEmpty());
  }

  void TearDown() override {
    outlook::testing::ClearFaults();
    outlook::testing::SetCallLogEnabled(false);
    outlook::testing::ClearCallLog();
    outlook::SetVersionText(QString());
    if (previousRuntime_.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", previousRuntime_);
  }

  // Files left in the private temporary folder.
  QStringList TempFiles() const {
    return QDir(GetTempFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }

  QString File(const char* name) const { return QString::fromStdString(dir_.File(name)); }

  pst::testing::TempDir dir_;
  // Questions for passwords are answered from here; none answered means cancelled.
  ui::ScriptedDialogService dialogs_;
  ui::ScopedDialogService useDialogs_{dialogs_};

 private:
  QByteArray previousRuntime_;
  fs::path runtime_;
};

}  // namespace targets::testing
