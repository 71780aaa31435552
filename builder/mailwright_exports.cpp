#include "builder/mailwright_exports.h"

#include "builder/pst_mail_creator.h"
#include "platform/com/error_text.h"
#include "platform/outlook/register.h"

namespace {

// The one mail creator and the last export's error text, alive while the library is loaded.
CPstMailCreator& MailCreator() {
  static CPstMailCreator creator;
  return creator;
}

QString g_strPSTError;

}  // namespace

extern "C" {

bool OpenPSTSession(QString pstPath) {
  g_strPSTError.clear();
  // The library carries its own Outlook object model, as its host process has none.
  outlook::Register();
  CPstMailCreator& creator = MailCreator();
  creator.SetPstPath(pstPath);
  return creator.OpenSession(g_strPSTError);
}

void CloseGWSession() { MailCreator().CloseSession(); }

void GetPSTError(QString& text) {
  if (g_strPSTError.isEmpty()) g_strPSTError = QStringLiteral("Success");
  text = g_strPSTError;
  g_strPSTError.clear();
}

bool GetPSTDefultFolder(com::DispatchDriver& folder) {
  g_strPSTError.clear();
  return MailCreator().GetDefaultFolder(folder, g_strPSTError);
}

bool SaveRDOMailInMHTFormate(com::DispatchDriver& item, QString path) {
  g_strPSTError.clear();
  return MailCreator().SaveMailAsMHT(item, path, g_strPSTError);
}

bool CreateMailInPST(com::DispatchDriver& item, CQvGWItem* record, bool document) {
  g_strPSTError.clear();
  return MailCreator().CreateMail(item, record, g_strPSTError, document);
}

void ReleaseRedemptionPointer(com::DispatchDriver& object) {
  g_strPSTError.clear();
  com::SafeReleaseDispatch(object);
}

void ReleaseRecordsetPointer(com::Recordset15Ptr& recordset) {
  g_strPSTError.clear();
  if (!recordset) return;
  // A recordset that will not close is let go all the same: nothing more can be done with it.
  try {
    recordset->Close();
  } catch (...) {
  }
  recordset.reset();
}
}
