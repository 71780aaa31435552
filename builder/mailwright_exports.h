// Mailwright's exports, resolved by name with dlsym. Strings, holders and records travel as
// the objects both sides build from the same sources. The library defines the functions; the
// program that loads it resolves them through the entries below, whose pointer types are taken
// from the declarations, so that a change on one side that the other misses does not compile.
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

namespace mailwright {

inline constexpr char kLibraryFileName[] = "Mailwright.Dll";

// An export's name with the pointer type it is called through.
template <typename Function>
struct Export {
  const char* name;
};

inline constexpr Export<decltype(&::OpenPSTSession)> kOpenPSTSession{"OpenPSTSession"};
inline constexpr Export<decltype(&::CloseGWSession)> kCloseGWSession{"CloseGWSession"};
inline constexpr Export<decltype(&::GetPSTError)> kGetPSTError{"GetPSTError"};
inline constexpr Export<decltype(&::SaveRDOMailInMHTFormate)> kSaveRDOMailInMHTFormate{"SaveRDOMailInMHTFormate"};
inline constexpr Export<decltype(&::CreateMailInPST)> kCreateMailInPST{"CreateMailInPST"};
inline constexpr Export<decltype(&::ReleaseRedemptionPointer)> kReleaseRedemptionPointer{"ReleaseRedemptionPointer"};

}  // namespace mailwright
