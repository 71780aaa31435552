/*
 * Binds to the directory-service library at run time with dlopen: the constructor loads it at
 * once, each request looks up its export by name with dlsym just before calling it, and the
 * destructor closes the handle. A failed load becomes a user message that is shown in a message
 * box and kept, so every later request hands that text back as its error instead of calling
 * anything.
 */
#include "targets/adsi_helper.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>

#include "model/helpers/folders.h"
#include "platform/ui/dialog_service.h"
#include "targets/adsi_exports.h"

namespace {

// The placeholder that WithLibraryName swaps for the library's message name in both texts below.
constexpr char kNameTag[] = "<<Dll_NAME>>";
constexpr char kNotFoundText[] = "Failed to load \"<<Dll_NAME>>\" because the specified file could not be found.";
constexpr char kVerifyHint[] = "(Please verify \"<<Dll_NAME>>\" in program file or reinstall the software)";

QString WithLibraryName(const char* text) {
  return QString::fromLatin1(text).replace(QLatin1String(kNameTag), QLatin1String(adsi::kLibraryMessageName));
}

}  // namespace

// An empty system text is replaced by the not-found text; either way one space and the verify hint
// follow, so a system text "x" gives "x (Please verify ...)".
QString AdsiLoadErrorText(const QString& systemText) {
  return (systemText.isEmpty() ? WithLibraryName(kNotFoundText) : systemText) + QLatin1Char(' ') +
         WithLibraryName(kVerifyHint);
}

CAdsiHelper::CAdsiHelper() : CAdsiHelper(GetProgramFolder() + "/" + adsi::kLibraryFileName) {}

CAdsiHelper::CAdsiHelper(QString libraryPath) : m_libraryPath(std::move(libraryPath)) { Load(); }

CAdsiHelper::~CAdsiHelper() {
  if (m_module) dlclose(m_module);
}

void CAdsiHelper::Load() {
  if (m_module) return;
  // Clears any pending error so that the dlerror read after a failed dlopen reports this open's
  // failure and not an older one.
  dlerror();
  // RTLD_NOW resolves every symbol at load, so a library with unresolvable symbols fails here
  // rather than at its first call; RTLD_LOCAL keeps its symbols out of the global namespace.
  m_module = dlopen(QFile::encodeName(m_libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
  if (m_module) return;
  const char* systemText = dlerror();
  m_loadError = AdsiLoadErrorText(systemText ? QString::fromLocal8Bit(systemText) : QString());
  // The message box comes from Load itself, so calling Load again after a failure retries the open
  // and shows the message again.
  ui::Dialogs().MessageBox({nullptr, m_loadError, QCoreApplication::applicationName(), ui::MessageButtons::Ok});
}

template <typename Function>
Function CAdsiHelper::Resolve(const char* name) const {
  // Without a module every export counts as missing; the request methods tell the two cases apart
  // by checking m_module before calling this.
  if (!m_module) return nullptr;
  return reinterpret_cast<Function>(dlsym(m_module, name));
}

int CAdsiHelper::GetExchangeName(QString& errorText, const QString& domain, const QString& userName,
                                 const QString& password, ExchangeList** directory) {
  if (!m_module) {
    errorText = m_loadError;
    return 1;
  }
  auto getExchangeName = Resolve<adsi::GetExchangeNameFn>(adsi::kGetExchangeName);
  if (!getExchangeName) return 1;
  return getExchangeName(domain, userName, password, directory, &errorText);
}

int CAdsiHelper::FillExchangeMailboxsName(QString& errorText, ST_EXCHANGE* server) {
  if (!m_module) {
    errorText = m_loadError;
    return 1;
  }
  auto fill = Resolve<adsi::FillExchangeMailboxsNameFn>(adsi::kFillExchangeMailboxsName);
  if (!fill) return 1;
  return fill(server, &errorText);
}

void CAdsiHelper::ReleasePointer(ExchangeList** directory) {
  if (auto release = Resolve<adsi::ReleasePointerFn>(adsi::kReleasePointer)) release(directory);
}

void CAdsiHelper::CloseConnection() {
  if (auto close = Resolve<adsi::CloseConnectionFn>(adsi::kCloseConnection)) close();
}
