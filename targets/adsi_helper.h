// Tidemark's binding to the directory-service library: loaded by file name from the program
// folder when the multiple-mailbox wizard's target page is built, every export looked up by name
// at every call, freed with the page. A failed load is shown once and then handed back as the
// error text of every request.
#pragma once

#include <QString>

#include "targets/mailbox_directory.h"

// The text of a failed load: the system's text, else the library's not-found text; then the hint
// to verify the library.
QString AdsiLoadErrorText(const QString& systemText);

class CAdsiHelper {
 public:
  // Loads KelvaraAdsiDll.Dll from the program folder at once.
  CAdsiHelper();
  // Loads the library at libraryPath; the messages still name the library by its own name.
  explicit CAdsiHelper(QString libraryPath);
  ~CAdsiHelper();
  CAdsiHelper(const CAdsiHelper&) = delete;
  CAdsiHelper& operator=(const CAdsiHelper&) = delete;

  // Loads the library unless it is loaded; a failure is kept as the load error and shown.
  void Load();
  bool IsLoaded() const { return m_module != nullptr; }
  const QString& LoadError() const { return m_loadError; }

  // The library's result; 1 when it cannot be called: with the load error as the text when the
  // library is not loaded, with the text untouched when the export is missing.
  int GetExchangeName(QString& errorText, const QString& domain, const QString& userName, const QString& password,
                      ExchangeList** directory);
  // The same for one server's mailbox list.
  int FillExchangeMailboxsName(QString& errorText, ST_EXCHANGE* server);
  // Skipped when the library is not loaded or the export is missing.
  void ReleasePointer(ExchangeList** directory);
  void CloseConnection();

 private:
  template <typename Function>
  Function Resolve(const char* name) const;

  QString m_libraryPath;
  void* m_module = nullptr;
  QString m_loadError;
};
