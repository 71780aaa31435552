/*
 * Loads the Mailwright library with dlopen and resolves each export with dlsym at the moment it is
 * called, turning a missing library into the kept load error and a missing export into a false or
 * skipped call. OpenPSTSession tries the load again, while the other calls fail at once when the
 * library is absent. The destructor closes the session before unloading the library.
 */
#include "app/binding/mail_dll_loader.h"

#include <QFile>
#include <dlfcn.h>

#include "app/application/app_message_box.h"
#include "builder/mailwright_exports.h"
#include "model/helpers/folders.h"

namespace {

constexpr char kLoadFailureSuffix[] =
    " (Please Verify Mailwright.Dll in Program File Or reinstall the software)";
// What the library reports when it kept no text of its own.
constexpr char kNoLibraryText[] = "Success";

}  // namespace

CMailDllLoader::CMailDllLoader()
    : CMailDllLoader(GetProgramFolder() + "/" + mailwright::kLibraryFileName, GetTempFolder()) {}

CMailDllLoader::CMailDllLoader(QString libraryPath, QString pstFolder)
    : libraryPath_(std::move(libraryPath)), pstFolder_(std::move(pstFolder)) {
  // Loaded at construction, so a failure shows its message box while the object is being built.
  Load();
}

CMailDllLoader::~CMailDllLoader() {
  if (!module_) return;
  CloseGWSession();
  dlclose(module_);
}

void CMailDllLoader::Load() {
  if (module_) return;
  // Clears any earlier error, so that the dlerror after a failed dlopen reports this load.
  dlerror();
  module_ = dlopen(QFile::encodeName(libraryPath_).constData(), RTLD_NOW | RTLD_LOCAL);
  if (module_) return;
  const char* systemText = dlerror();
  // An empty or null system text falls back to a fixed one; the reinstall hint is appended either
  // way.
  loadError_ = systemText && *systemText ? QString::fromLocal8Bit(systemText)
                                         : QStringLiteral("Can not load Mailwright.Dll");
  loadError_ += QLatin1String(kLoadFailureSuffix);
  ShowAppMessage(loadError_);
}

template <typename Function>
Function CMailDllLoader::Resolve(mailwright::Export<Function> entry) const {
  if (!module_) return nullptr;
  // dlsym yields null for a missing name, which every caller tests before calling.
  return reinterpret_cast<Function>(dlsym(module_, entry.name));
}

QString CMailDllLoader::GetPSTError() {
  if (!module_) return loadError_;
  QString text;
  if (auto getError = Resolve(mailwright::kGetPSTError)) getError(text);
  return text;
}

bool CMailDllLoader::OpenPSTSession(QString& errorText) {
  Load();
  if (!module_) {
    errorText = loadError_;
    return false;
  }
  auto open = Resolve(mailwright::kOpenPSTSession);
  // A missing export fails without setting errorText.
  if (!open) return false;
  if (open(pstFolder_ + "/GroupWise.Pst")) return true;
  errorText = GetPSTError();
  // A failure without a text of the library's own must not read as a success.
  if (errorText == QLatin1String(kNoLibraryText)) errorText.clear();
  return false;
}

bool CMailDllLoader::SaveRDOMailInMHTFormate(com::DispatchDriver& item, const QString& path) {
  auto save = Resolve(mailwright::kSaveRDOMailInMHTFormate);
  return save && save(item, path);
}

bool CMailDllLoader::CreateMailInPST(com::DispatchDriver& item, CQvGWItem* record,
                                     QString& errorText, bool document) {
  if (!module_) {
    errorText = loadError_;
    return false;
  }
  auto create = Resolve(mailwright::kCreateMailInPST);
  if (!create) return false;
  if (create(item, record, document)) return true;
  errorText = GetPSTError();
  return false;
}

QString CMailDllLoader::BuildFailureDetail(const QString& errorText) {
  // "Success" maps to empty; any other text, an empty one included, is returned unchanged.
  return errorText == QLatin1String(kNoLibraryText) ? QString() : errorText;
}

void CMailDllLoader::CloseGWSession() {
  if (auto close = Resolve(mailwright::kCloseGWSession)) close();
}

void CMailDllLoader::ReleaseRedemptionPointer(com::DispatchDriver& item) {
  auto release = Resolve(mailwright::kReleaseRedemptionPointer);
  if (release) release(item);
}
