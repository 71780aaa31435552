// Mailwright's exports, resolved by name with dlsym. Strings, holders and records travel as
// the objects both sides build from the same sources.
#pragma once

#include <QString>

#include "model/item/item.h"
#include "platform/com/dispatch_driver.h"
#include "platform/com/recordset.h"

#define MAILWRIGHT_EXPORT __attribute__((visibility("default")))

extern "C" {
MAILWRIGHT_EXPORT bool OpenPSTSession(QString pstPath);
MAILWRIGHT_EXPORT void CloseGWSession();
MAILWRIGHT_EXPORT void GetPSTError(QString& text);
MAILWRIGHT_EXPORT bool GetPSTDefultFolder(com::DispatchDriver& folder);
MAILWRIGHT_EXPORT bool SaveRDOMailInMHTFormate(com::DispatchDriver& item, QString path);
MAILWRIGHT_EXPORT bool CreateMailInPST(com::DispatchDriver& item, CQvGWItem* record, bool document);
MAILWRIGHT_EXPORT void ReleaseRedemptionPointer(com::DispatchDriver& object);
MAILWRIGHT_EXPORT void ReleaseRecordsetPointer(com::Recordset15Ptr& recordset);
}
