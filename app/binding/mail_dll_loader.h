// Tidemark's binding to the builder library Mailwright: loaded by file name from the program
// folder, every export looked up by name at every call, so a missing export only fails the
// calls that need it.
#pragma once

#include <QString>

class CQvGWItem;
namespace com {
class DispatchDriver;
}
namespace mailwright {
template <typename Function>
struct Export;
}

class CMailDllLoader {
 public:
  // Loads Mailwright.Dll from the program folder at once.
  CMailDllLoader();
  // Loads the library at libraryPath, with the scratch PST placed in pstFolder.
  CMailDllLoader(QString libraryPath, QString pstFolder);
  ~CMailDllLoader();
  CMailDllLoader(const CMailDllLoader&) = delete;
  CMailDllLoader& operator=(const CMailDllLoader&) = delete;

  // Loads the library unless it is loaded; a failure is kept as the load error and shown.
  void Load();
  bool IsLoaded() const { return module_ != nullptr; }

  // The library's last error text (which the library then forgets); the load error while
  // the library is not loaded; "" when the export is missing.
  QString GetPSTError();
  // Opens the scratch session on "GroupWise.Pst" in the temporary folder.
  bool OpenPSTSession(QString& errorText);
  bool SaveRDOMailInMHTFormate(com::DispatchDriver& item, const QString& path);
  bool CreateMailInPST(com::DispatchDriver& item, CQvGWItem* record, QString& errorText,
                       bool document);
  // The error text of a failed build as a reason quotes it: empty when the library kept no text
  // of its own ("Success"), which must not read as a reason.
  static QString BuildFailureDetail(const QString& errorText);
  // Ends the scratch session when the library is loaded and exports the call.
  void CloseGWSession();
  // Releases the built item through the library; a missing export is skipped.
  void ReleaseRedemptionPointer(com::DispatchDriver& item);

 private:
  template <typename Function>
  Function Resolve(mailwright::Export<Function> entry) const;

  QString libraryPath_;
  QString pstFolder_;
  void* module_ = nullptr;
  QString loadError_;
};
